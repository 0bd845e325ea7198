// The yardstick of the start-up figure: a trivial curses program that
// draws a menu line and waits for a key, as the program's first screen does.
#include <clocale>
#include <curses.h>

int main()
{
    setlocale(LC_CTYPE, "");
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    if (has_colors())
        start_color();
    mvaddstr(2, 16, "A trivial curses program");
    mvaddstr(15, 18, "Z - Zero the meter datalog");
    refresh();
    getch();
    endwin();
    return 0;
}
