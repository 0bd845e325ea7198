// The console on the user's terminal, through ncurses: the top-left 80x25
// cells are the PC's screen, attributes become colour pairs, bytes become
// their code page 437 glyphs, terminal keys become PC key codes.
#include "platform/conbackend.h"
#include "platform/cp437.h"
#include <clocale>
#include <cstdio>
#include <curses.h>
#include <unistd.h>

namespace {

// PC colour number (0-7) to curses colour.
const short PcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                             COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Start has to succeed before the other calls, since they all work on the curses screen it
// creates. Cell and Cursor only change curses' picture of the screen; the terminal follows at the
// next refresh.
struct TermBackend : ConBackend {
    SCREEN* scr = nullptr;
    bool colour = false;
    bool brightFg = false;      // 16 foreground colours available
    int pending = -1;           // second code of an extended key

    bool Start(const char** why)
    {
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
            *why = "the standard input and output must be a terminal";
            return false;
        }
        // Must come before newterm: curses takes the character encoding from the locale, and the
        // code page 437 glyphs are wide characters.
        setlocale(LC_CTYPE, "");
        // Unlike initscr, newterm returns null on failure instead of ending the program, so the
        // reason can go back to the caller.
        scr = newterm(nullptr, stdout, stdin);
        if (!scr) {
            *why = "the terminal type is unknown (check TERM)";
            return false;
        }
        set_term(scr);
        cbreak();               // Ctrl-C stays a signal
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        // get_wch then returns ERR at once when no key waits, which ReadKey passes on as -1.
        nodelay(stdscr, TRUE);
        set_escdelay(25);
        if (has_colors() && start_color() == OK) {
            // Pair 0 is curses' own, so 16 foregrounds by 8 backgrounds need 128 + 1 pairs, and 8
            // by 8 need 64 + 1.
            brightFg = COLORS >= 16 && COLOR_PAIRS >= 129;
            colour = brightFg || COLOR_PAIRS >= 65;
            if (colour)
                for (int bg = 0; bg < 8; bg++)
                    for (int fg = 0; fg < (brightFg ? 16 : 8); fg++)
                        init_pair(Pair(fg, bg), (short)(PcToCurses[fg & 7] + (fg & 8)),
                                  PcToCurses[bg]);
        }
        return true;
    }

    // Numbers start at 1 to keep off pair 0. Foreground 15 on background 1 gives 1*16+15+1 = 32,
    // or 1*8+7+1 = 16 with eight colours, where Cell adds the brightness as bold.
    short Pair(int fg, int bg) const
    {
        return brightFg ? (short)(bg * 16 + fg + 1) : (short)(bg * 8 + (fg & 7) + 1);
    }

    int Rows() override { return LINES; }
    int Cols() override { return COLS; }

    void Cell(int row, int col, unsigned char ch, int attr) override
    {
        // Attribute 0x1F splits into foreground 15 and background 1; bit 7 is dropped.
        int fg = attr & 15, bg = (attr >> 4) & 7;
        attr_t a = A_NORMAL;
        short pair = 0;
        if (colour) {
            pair = Pair(fg, bg);
            if (!brightFg && (fg & 8))
                a |= A_BOLD;
        } else if (bg != 0) {
            // Without colour a non-black background shows as reverse video, and brightness is then
            // lost.
            a |= A_REVERSE;
        } else if (fg & 8) {
            a |= A_BOLD;
        }
        wchar_t w[2] = {Cp437Glyph[ch], 0};
        cchar_t cc;
        setcchar(&cc, w, a, pair, nullptr);
        mvadd_wch(row, col, &cc);
    }

    void Cursor(int row, int col, bool visible) override
    {
        curs_set(visible ? 1 : 0);
        move(row, col);
    }

    void Bell() override { beep(); }
    void Flush() override { refresh(); }

    // Returns -1 when no key waits. An extended key takes two calls: cursor up gives 0, then 72.
    int ReadKey() override
    {
        if (pending >= 0) {
            int k = pending;
            pending = -1;
            return k;
        }
        for (;;) {
            wint_t w;
            int r = get_wch(&w);
            if (r == ERR)
                return -1;
            if (r == KEY_CODE_YES) {
                if (w == KEY_RESIZE) {
                    clearok(curscr, TRUE);      // repaint what the resize disturbed
                    continue;
                }
                int scan = Scan((int)w);
                if (scan == -2)
                    return 8;
                if (scan == -3)
                    return 13;
                if (scan < 0)
                    continue;           // resize and keys the PC has not
                pending = scan;
                return 0;
            }
            if (w == '\r' || w == '\n')
                return 13;
            // Terminals differ in which of the two codes Backspace sends.
            if (w == 127 || w == 8)
                return 8;
            if (w < 128)
                return (int)w;
            // A character with no code page 437 byte is skipped and the next one is read.
            int b = Cp437FromWide((wchar_t)w);
            if (b >= 0)
                return b;
        }
    }

    // Returns the second code of an extended key, -1 for a key to ignore, or -2 and -3 for
    // Backspace and Enter, which ReadKey turns into the plain codes 8 and 13.
    static int Scan(int key)
    {
        switch (key) {
        case KEY_UP: return 72;
        case KEY_DOWN: return 80;
        case KEY_LEFT: return 75;
        case KEY_RIGHT: return 77;
        case KEY_PPAGE: return 73;
        case KEY_NPAGE: return 81;
        case KEY_DC: return 83;
        case KEY_HOME: return 71;
        case KEY_END: return 79;
        case KEY_BACKSPACE: return -2;
        case KEY_ENTER: return -3;
        default:
            // F1 gives 59 and F10 gives 68.
            if (key >= KEY_F(1) && key <= KEY_F(10))
                return 59 + (key - KEY_F(1));
            return -1;
        }
    }

    int PollFd() override { return STDIN_FILENO; }
    void Idle(int) override {}

    void Close() override
    {
        // Attributes and cursor are reset and flushed while curses still runs; delscreen may free
        // the screen only after endwin.
        attrset(A_NORMAL);
        curs_set(1);
        refresh();
        endwin();
        delscreen(scr);
        scr = nullptr;
    }
};

} // namespace

// The caller owns the result. On failure it is null and *why points to a fixed text that needs no
// freeing.
ConBackend* NewTermBackend(const char** why)
{
    auto* b = new TermBackend;
    if (!b->Start(why)) {
        delete b;
        return nullptr;
    }
    return b;
}
