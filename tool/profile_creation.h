// The three ways the tool creates a MAPI profile with the Microsoft Exchange
// Server service. Each prints a failed MAPI step through reportMapiError and
// returns false; the caller prints the verdict.
#pragma once

// MAPI's own logon dialog, in which the user makes the profile (-x).
bool createProfileWithLogon();
// MAPI's profile wizard, asked to add the Exchange service (-w).
bool createProfileWithWizard();
// The profile administration interfaces, fed with a profile, mailbox and
// server name typed at the console (-i).
bool createProfileWithProfAdmin();
