// Waiting for and reading keys, with the serial input emptied meanwhile.
#include "ui/keys.h"
#include "platform/console/console.h"
#include "platform/idle.h"

static void (*Drain)();

void OnKeyWait(void (*drain)()) { Drain = drain; }

// The key that is waiting, both of its codes when it is an extended one.
static KeyPress ReadWaiting()
{
    KeyPress k{ConGetch(), false, 0};
    if (k.code == 0) {
        k.ext = true;
        k.code = ConGetch();
    }
    k.upper = !k.ext && k.code >= 'a' && k.code <= 'z' ? k.code - 'a' + 'A' : k.code;
    return k;
}

KeyPress WaitKey(WaitFor until)
{
    while (!ConKbhit()) {
        if (until == WaitFor::KeyOrResize && ConResizePending())
            return {KeyResized, false, KeyResized};
        if (Drain)
            Drain();
        PlatIdle();
    }
    return ReadWaiting();
}

bool PollKey(KeyPress* key)
{
    if (!ConKbhit())
        return false;
    *key = ReadWaiting();
    return true;
}
