// Key reading for the meter screens.
#include "meter/keys.h"
#include "platform/console.h"
#include "platform/idle.h"
#include "serial/port.h"

// Discards serial input for as long as no key waits, then folds a two-code extended key into one
// result.
int MenuKey(int* ext)
{
    while (!ConKbhit()) {
        DropInput();
        PlatIdle();
    }
    int k = ConGetch();
    *ext = 0;
    if (k == 0) {
        *ext = 1;
        k = ConGetch();
    }
    return k;
}
