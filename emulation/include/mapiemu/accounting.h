// What a test asks the emulated workstation after a session is gone: every
// MAPI object and buffer it handed out must be back.
#pragma once

#ifdef PELMORA_PRODUCT
#error "the emulation's accounting is for tests; the product never asks for it"
#endif

extern "C" {

// MAPI objects alive in this process (created and not yet released to zero).
long MapiEmuLiveObjects(void);

// Buffers from MAPIAllocateBuffer not yet freed with MAPIFreeBuffer (the
// MAPIAllocateMore pieces go with their parent).
long MapiEmuOutstandingBuffers(void);

}

extern "C" {

// How often this process has entered the named emulated call since it
// started ("MAPIInitialize", "IMessage::SubmitMessage", "SetCurrentDirectoryA"
// ...), so a test can tell that a call was or was not made.
long MapiEmuCallCount(const char* call);

}
