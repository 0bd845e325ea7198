// Key reading for the meter screens.
#pragma once

// Waits for a key, emptying the serial input meanwhile. For an extended
// key returns its second code and sets *ext to 1, else *ext is 0.
int MenuKey(int* ext);
