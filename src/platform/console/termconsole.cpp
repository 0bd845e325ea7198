// The console on the user's terminal, through ncurses: the top-left 80x25
// cells are the PC's screen, attributes become what the terminal can show
// (termattr.h), bytes become their code page 437 glyphs (ASCII stand-ins
// outside a UTF-8 locale), typed keys become PC key codes. Terminals that
// cannot place the cursor are refused; leaving puts the terminal back.
#include "platform/console/conbackend.h"
#include "platform/console/cp437.h"
#include "platform/console/termattr.h"
#include "platform/keybuf.h"
#include "platform/console/termconsole.h"
#include "platform/console/termkeys.h"
#include "platform/console/termraw.h"
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <deque>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

namespace {

// curses' key codes as PC keys (KbdPutWord's form).
struct CursesKey {
    int curses, pc;
};
const CursesKey CursesKeys[] = {
    {KEY_UP, KeyExt(KeyUp)},       {KEY_DOWN, KeyExt(KeyDown)},  {KEY_LEFT, KeyExt(KeyLeft)},
    {KEY_RIGHT, KeyExt(KeyRight)}, {KEY_PPAGE, KeyExt(KeyPgUp)}, {KEY_NPAGE, KeyExt(KeyPgDn)},
    {KEY_DC, KeyExt(KeyDel)},      {KEY_HOME, KeyExt(KeyHome)},  {KEY_END, KeyExt(KeyEnd)},
    {KEY_BACKSPACE, KeyBksp},      {KEY_ENTER, KeyEnter},
};

// -1 for a key the PC has not.
int PcKeyOfCurses(int key)
{
    for (const CursesKey& k : CursesKeys)
        if (k.curses == key)
            return k.pc;
    if (key >= KEY_F(1) && key <= KEY_F(10))
        return KeyExt(KeyF1 + (key - KEY_F(1)));
    return -1;
}

// PC colour number (0-7) to curses colour.
const short PcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What the crash path writes to put the terminal back: the saved tty modes
// and the terminal's own exit strings, prepared while nothing is wrong.
struct termios EmTio;
char EmBuf[512];
volatile sig_atomic_t EmLen = 0; // 0 while EmBuf is not ready

// Appends a terminfo string without its padding ("$<5>"), which only
// curses knows how to send; a string that does not fit is left out whole.
void EmAdd(const char* cap, int* n)
{
    if (!cap || cap == (const char*)-1)
        return;
    int k = *n;
    for (const char* p = cap; *p; p++) {
        if (p[0] == '$' && p[1] == '<' && strchr(p, '>')) {
            p = strchr(p, '>');
            continue;
        }
        if (k == (int)sizeof EmBuf)
            return;
        EmBuf[k++] = *p;
    }
    *n = k;
}

void PutCap(const char* cap)
{
    if (cap && cap != (const char*)-1)
        putp(cap);
}

bool HasCap(const char* name)
{
    const char* s = tigetstr(name);
    return s && s != (const char*)-1 && *s;
}

// Refuses what curses would only pretend to drive: no terminal type, an
// unknown or generic one, one that cannot place the cursor.
bool TermUsable(const char** why)
{
    static char msg[160];
    const char* term = getenv("TERM");
    if (!term || !*term) {
        *why = "TERM is not set";
        return false;
    }
    int err = 0;
    if (setupterm(term, STDOUT_FILENO, &err) != OK) {
        if (err == -1)
            snprintf(msg, sizeof msg, "no terminal description database was found");
        else
            snprintf(msg, sizeof msg, "the terminal type \"%.100s\" is unknown", term);
        *why = msg;
        return false;
    }
    bool ok = true;
    if (tigetflag("hc") > 0) {
        snprintf(msg, sizeof msg, "\"%.100s\" is a hard-copy terminal", term);
        ok = false;
    } else if (tigetflag("gn") > 0 || !HasCap("cup")) {
        snprintf(msg, sizeof msg, "the terminal \"%.100s\" cannot move the cursor", term);
        ok = false;
    }
    del_curterm(cur_term);
    if (!ok)
        *why = msg;
    return ok;
}

struct TermBackend : ConBackend {
    SCREEN* scr = nullptr;
    bool utf8 = false;      // the locale can show the glyphs themselves
    bool altScreen = false; // leaving gives the shell's screen back
    TermPalette pal;
    int plain = 7;       // the attribute the screen was cleared in
    int pending = -1;    // second code of an extended key
    std::deque<int> raw; // input read ahead while decoding a character
    bool drawn = true;   // something changed since the last refresh

    bool Start(const char** why)
    {
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
            *why = "the standard input and output must be a terminal";
            return false;
        }
        setlocale(LC_CTYPE, "");
        utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        if (!TermUsable(why))
            return false;
        tcgetattr(STDOUT_FILENO, &EmTio);
        scr = newterm(nullptr, stdout, stdin);
        if (!scr) {
            *why = "the terminal type is unknown (check TERM)";
            return false;
        }
        set_term(scr);
        cbreak(); // Ctrl-C stays a signal
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        typeahead(-1); // a refresh need not look for keys first
        set_escdelay(25);
        altScreen = HasCap("smcup") && HasCap("rmcup");
        // NO_COLOR: the way of a terminal without colours, start_color untouched
        if (TermColourWanted(getenv("NO_COLOR")) && has_colors() && start_color() == OK) {
            pal.colours = COLORS;
            pal.pairs = COLOR_PAIRS;
        }
        PrepareEmergency();
        return true;
    }

    // Exit strings for the crash path: plain attributes, keypad off, the
    // shell's screen back (or, without one, a cleared screen with the cursor
    // bottom-left), cursor shown. Redone when the size changes.
    void PrepareEmergency()
    {
        EmLen = 0;
        int n = 0;
        EmAdd(tigetstr("op"), &n);
        EmAdd(tigetstr("sgr0"), &n);
        EmAdd(tigetstr("rmkx"), &n);
        if (altScreen) {
            EmAdd(tigetstr("rmcup"), &n);
        } else {
            EmAdd(tigetstr("clear"), &n);
            const char* cup = tigetstr("cup");
            if (cup && cup != (const char*)-1)
                EmAdd(tiparm(cup, LINES - 1, 0), &n);
        }
        EmAdd(tigetstr("cnorm"), &n);
        EmLen = n;
    }

    int Rows() override { return LINES; }
    int Cols() override { return COLS; }

    void Cell(int row, int col, unsigned char ch, int attr) override
    {
        TermLook k = TermLookOf(&pal, attr, plain);
        if (k.fresh)
            init_pair(k.pair, (short)(PcToCurses[k.fg & 7] + (k.fg & 8)), PcToCurses[k.bg]);
        attr_t a = A_NORMAL;
        if (k.bold)
            a |= A_BOLD;
        if (k.reverse)
            a |= A_REVERSE;
        wchar_t w[2] = {utf8 ? Cp437Glyph[ch] : (wchar_t)Cp437Ascii(ch), 0};
        cchar_t cc;
        setcchar(&cc, w, a, k.pair, nullptr);
        mvadd_wch(row, col, &cc);
        drawn = true;
    }

    void Plain(int attr) override { plain = attr; }

    void Cursor(int row, int col, bool visible) override
    {
        curs_set(visible ? 1 : 0);
        move(row, col);
        drawn = true;
    }

    void Bell() override { beep(); }
    // a refresh costs system calls even when nothing changed
    void Flush() override
    {
        if (drawn)
            refresh();
        drawn = false;
    }

    // The next input item: a byte or a curses key code, ERR when none
    // arrives within ms (0: none waiting).
    int Raw(int ms)
    {
        if (!raw.empty()) {
            int c = raw.front();
            raw.pop_front();
            return c;
        }
        if (ms == 0)
            return wgetch(stdscr);
        wtimeout(stdscr, ms);
        int c = wgetch(stdscr);
        nodelay(stdscr, TRUE);
        return c;
    }

    // A typed character beyond ASCII, from its first byte on: its code
    // page 437 byte, or -1 after the bell for a character without one.
    // Whatever follows the character is kept for the next key.
    int Typed(int first)
    {
        unsigned char b[4] = {(unsigned char)first};
        int n = 1, used = 1, r;
        int next = ERR; // what came where the sequence's rest should be
        bool stop = false;
        while ((r = Cp437FromTyped(b, n, n == 4 || stop, &used)) == Cp437NeedMore) {
            int c = Raw(30); // the rest of a sequence comes with it
            if (c != ERR && c <= 0xff && (c & 0xC0) == 0x80) {
                b[n++] = (unsigned char)c;
            } else {
                next = c;
                stop = true;
            }
        }
        if (next != ERR)
            raw.push_front(next);
        for (int i = n - 1; i >= used; i--)
            raw.push_front(b[i]);
        if (r == Cp437NoForm) {
            beep();
            return -1;
        }
        return r;
    }

    int HostKey() override
    {
        if (pending >= 0) {
            int k = pending;
            pending = -1;
            return k;
        }
        for (;;) {
            int c = Raw(0);
            if (c == ERR)
                return -1;
            if (c >= KEY_MIN) {
                if (c == KEY_RESIZE) {
                    clearok(curscr, TRUE); // repaint what the resize disturbed
                    refresh();             // now, before a picture is put back on it
                    TermRawLost();
                    PrepareEmergency();
                    drawn = true;
                    continue;
                }
                int k = PcKeyOfCurses(c);
                if (k < 0)
                    continue; // keys the PC has not
                if (k <= 0xff)
                    return k;
                pending = k >> 8; // KeyExt's scan code
                return 0;
            }
            if (c < 0x80)
                return TermKeyOfByte(c);
            int b = Typed(c);
            if (b >= 0)
                return b;
        }
    }

    int PollFd() override { return STDIN_FILENO; }
    void Idle(int) override {}

    void Close() override
    {
        EmLen = 0;
        TermRawOpen(false);
        bkgdset(' ');
        attrset(A_NORMAL);
        curs_set(1);
        refresh();
        endwin();
        if (!altScreen) {
            // No screen of the shell's to go back to: leave a clean one, in
            // the colours plain text has (op alone may name explicit ones).
            PutCap(tigetstr("op"));
            PutCap(tigetstr("sgr0"));
            PutCap(tigetstr("clear"));
            PutCap(tiparm(tigetstr("cup"), LINES - 1, 0));
            fflush(stdout);
        }
        delscreen(scr);
        scr = nullptr;
    }
};

} // namespace

ConBackend* NewTermBackend(const char** why)
{
    auto* b = new TermBackend;
    if (!b->Start(why)) {
        delete b;
        return nullptr;
    }
    TermRawOpen(true);
    return b;
}

void TermEmergencyRestore()
{
    int n = EmLen;
    if (n == 0)
        return;
    EmLen = 0;
    ssize_t w = write(STDOUT_FILENO, EmBuf, (size_t)n);
    (void)w;
    tcsetattr(STDOUT_FILENO, TCSANOW, &EmTio);
}
