/*
 * Opens a pty master that does not become the controlling terminal, and closes it again if its
 * slave cannot be granted or unlocked.
 */
#include "support/ptypair.h"
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

PtyPair OpenPtyPair()
{
    PtyPair p;
    int m = posix_openpt(O_RDWR | O_NOCTTY);
    if (m < 0)
        return p;
    if (grantpt(m) != 0 || unlockpt(m) != 0) {
        close(m);
        return p;
    }
    p.master = m;
    p.slave = ptsname(m);
    return p;
}
