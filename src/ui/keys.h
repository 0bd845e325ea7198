// Waiting for and reading keys. Every wait for a key empties the serial
// input meanwhile, through the drain the driver registers when it opens.
#pragma once
#include "platform/console/console.h" // the key codes: KeyEsc, KeyUp, ...

// Sets what a key wait runs before each idle call (the serial driver's
// DropInput once the port is open).
void OnKeyWait(void (*drain)());

// One key, read whole: an extended key (0, then a code) as its second code.
struct KeyPress {
    int code;  // the character as typed, or the extended key's second code
    bool ext;  // an extended key
    int upper; // code, an ordinary key's letter a-z in upper case: what menus pick by
    // The code alone, for the waits that take any key or look for ESC; an
    // extended key then reads as the character of its code (the up arrow
    // as 'H').
    operator int() const { return code; }
};

enum class WaitFor { Key, KeyOrResize };
// What WaitKey(WaitFor::KeyOrResize) hands back, with no key read, once the
// window has changed size while no key is waiting: the screen is drawn
// again in the new size.
enum { KeyResized = -1 };

// Waits for a key and reads it.
KeyPress WaitKey(WaitFor until = WaitFor::Key);
// Reads a key if one is waiting (false if none); never waits, never drains.
bool PollKey(KeyPress* key);
