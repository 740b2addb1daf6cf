// The -p action: completes mapisvc.inf with the Microsoft Exchange Server
// service, after a time-stamped backup. Reports every step on standard
// output.
#pragma once

void patchServiceFile();
