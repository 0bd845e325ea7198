// Waiting for and reading keys, with the serial input emptied meanwhile.
#include "ui/keys.h"
#include "platform/console/console.h"
#include "platform/idle.h"

static void (*Drain)();

void OnKeyWait(void (*drain)()) { Drain = drain; }

// The one wait: idle until a key is waiting, emptying the line meanwhile;
// false instead when a resize ends it.
static bool AwaitKey(bool resize = false)
{
    while (!ConKbhit()) {
        if (resize && ConResizePending())
            return false;
        if (Drain)
            Drain();
        PlatIdle();
    }
    return true;
}

int NextKeyCode()
{
    AwaitKey();
    return ConGetch();
}

int ReadKey(int* ext)
{
    int k = ConGetch();
    *ext = 0;
    if (k == 0) {
        *ext = 1;
        k = ConGetch();
    }
    return k;
}

int MenuKey(int* ext)
{
    AwaitKey();
    return ReadKey(ext);
}

int MenuKeyOrResize(int* ext)
{
    if (!AwaitKey(true)) {
        *ext = 0;
        return -1;
    }
    return ReadKey(ext);
}

int WaitKey()
{
    int ext;
    return MenuKey(&ext);
}
