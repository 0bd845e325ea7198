// Waiting for and reading keys. Every wait for a key empties the serial
// input meanwhile, through the drain the driver registers when it opens.
#pragma once
#include "platform/console/console.h" // the key codes: KeyEsc, KeyUp, ...

// Sets what a key wait runs before each idle call (the serial driver's
// DropInput once the port is open).
void OnKeyWait(void (*drain)());

// Waits for a key and returns its first code (0 for an extended key, whose
// second code the caller reads).
int NextKeyCode();
// Reads a waiting key: for an extended key (0, then a code) the second code
// with *ext 1, else the key with *ext 0.
int ReadKey(int* ext);
// Waits for a key and reads it as ReadKey does.
int MenuKey(int* ext);
// MenuKey for a screen that is drawn again when the window changes size:
// -1 without a key once the window has changed (while no key is waiting).
int MenuKeyOrResize(int* ext);
// MenuKey without the flag: the code, or an extended key's second code.
int WaitKey();
