// Placeholder entry until the tool lands.
int main() { return 0; }
