// Placeholder until this folder has its first unit; delete it then.
