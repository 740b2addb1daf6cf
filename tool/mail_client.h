// The -c and -f actions: the machine's default mail client, the default
// value of HKEY_LOCAL_MACHINE\Software\Clients\Mail.
#pragma once

// Prints the current default mail client.
void checkMailClient();
// Makes "Microsoft Outlook" the default mail client unless it already is.
void forceMailClient();
