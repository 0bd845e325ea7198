// The meter's clock read with no screen of its own: the "DMF" exchange for
// callers that keep the answer rather than show it.
#pragma once

// Sends "DMF" and reads the reply line into buf (as the meter sent it,
// "F" and all). 1 when a reply came; 0 after ESC, a receive error or a
// failed command (buf then empty).
int ReadClockReply(char* buf, int size);
