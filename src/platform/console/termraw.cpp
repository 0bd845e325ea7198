// The user's terminal beside ncurses, while the terminal console is open.
#include "platform/console/termraw.h"
#include <cerrno>
#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool Active = false;  // the terminal console is open
// Not reset by TermRawOpen, so a loss shows as a difference from a count read earlier.
unsigned Losses = 0;  // screens lost to a resize
int SavedCursor = -1; // curs_set state before TermRawCursor(true)

} // namespace

void TermRawOpen(bool open)
{
    Active = open;
    // A state saved in an earlier session must not be put back in this one.
    SavedCursor = -1;
}

void TermRawLost() { Losses++; }

bool TermRawActive() { return Active; }

int TermRawWrite(const void* p, size_t n)
{
    if (!Active)
        return -1;
    // The write below bypasses stdio, so bytes still buffered there must leave first or the order
    // on the terminal would change.
    fflush(stdout); // ncurses empties its own buffer at each refresh
    auto* b = static_cast<const char*>(p);
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, b, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            // The terminal has no room just now: wait up to 100 ms for it instead of spinning,
            // then try the same bytes again.
            if (errno == EAGAIN) {
                struct pollfd fd = {STDOUT_FILENO, POLLOUT, 0};
                poll(&fd, 1, 100);
                continue;
            }
            return -1;
        }
        // write may take only part of the bytes; the loop goes on with the rest.
        b += w;
        n -= (size_t)w;
    }
    return 0;
}

int TermRawRead(void* p, size_t n, int ms)
{
    if (!Active)
        return 0;
    struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
    int r = poll(&fd, 1, ms);
    // A signal during the wait counts as no input, not as a hang-up.
    if (r < 0)
        return errno == EINTR ? 0 : -1;
    if (r == 0)
        return 0;
    if (!(fd.revents & POLLIN))
        return -1; // hung up: nothing will come
    ssize_t got = read(STDIN_FILENO, p, n);
    // Being readable yet giving 0 bytes means end of input, hence -1; an interrupted or empty read
    // is 0, and the caller may ask again.
    return got > 0 ? (int)got : got == 0 ? -1 : errno == EINTR || errno == EAGAIN ? 0 : -1;
}

void TermRawSize(int* pxW, int* pxH, int* rows, int* cols)
{
    *pxW = *pxH = 0;
    *rows = Active ? LINES : 0;
    *cols = Active ? COLS : 0;
    struct winsize ws = {};
    if (Active && ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
        *pxW = ws.ws_xpixel;
        *pxH = ws.ws_ypixel;
        // A terminal that reports 0 rows or columns keeps the curses size set above.
        if (ws.ws_row > 0 && ws.ws_col > 0) {
            *rows = ws.ws_row;
            *cols = ws.ws_col;
        }
    }
}

void TermRawCursor(bool hidden)
{
    if (!Active)
        return;
    if (hidden) {
        int was = curs_set(0);
        // Only the first hide saves the state; a second one would read back 0 and the cursor would
        // stay hidden afterwards. Where curs_set fails, 1 (visible) is assumed.
        if (SavedCursor < 0)
            SavedCursor = was == ERR ? 1 : was;
    } else if (SavedCursor >= 0) {
        curs_set(SavedCursor);
        SavedCursor = -1;
    }
    fflush(stdout);
}

void TermRepaint()
{
    if (!Active)
        return;
    // Without this, refresh would send only the cells curses believes have changed.
    clearok(curscr, TRUE);
    refresh();
}

unsigned TermScreenLosses() { return Losses; }
