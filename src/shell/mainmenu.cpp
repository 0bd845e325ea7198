// The main menu loop: one key, one command, the menu drawn again; drawn
// again too when the window changes size while it waits.
#include "shell/mainmenu.h"
#include "menus/dumpmenu.h"
#include "meter/clock.h"
#include "meter/status.h"
#include "meter/zero.h"
#include "serial/commmenu.h"
#include "serial/port.h"
#include "base/exitprog.h"
#include "base/progname.h"
#include "base/settings.h"
#include "ui/screen.h"
#include <cstring>

static MenuItem MainMenu[] = {
    {2, 16, "GLYTAB: LifeScan One Touch(R) II and Profile(TM)"},
    {3, 26, "Meter Communications Interface"},
    {4, 26, nullptr}, // VersionText, filled in at start-up
    {9, 18, "C - inspect/change Communications parameters"},
    {10, 18, "D - Dump memory"},
    {11, 18, "M - change Meter type"},
    {12, 18, "S - inspect/display meter Status"},
    {13, 18, "T - read/set date and Time"},
    {14, 18, "X - eXit"},
    {15, 18, "Z - Zero the meter datalog"},
    {0, 0, nullptr},
};

void SetVersionCol()
{
    MainMenu[2].text = VersionText ? VersionText : "";
    MainMenu[2].col = (int16_t)CenterCol(MainMenu[2].text);
}

int NextMeterType(int current)
{
    switch (current) {
    case 0: return 1;
    case 1: return ChkProfile(0) == 0 ? 2 : 0;
    case 2: return 0;
    default: return current;
    }
}

void MainMenuLoop(const HistPlace& history)
{
    for (;;) {
        TakeWindowSize(); // the version line is centred in the window's width
        SetVersionCol();
        DispMenu(MainMenu, nullptr);
        KeyPress k = WaitKey(WaitFor::KeyOrResize);
        if (k.code == KeyResized)
            continue; // the menu in the window's new size
        switch (k.ext ? 0 : k.upper) {
        case KeyEsc:
        case 'X': ExitProg(0);
        case 'C': CommMenu(); break;
        case 'D': DumpMenu(history); break;
        case 'M': Settings.meter = (int16_t)NextMeterType(Settings.meter); break;
        case 'S': StatusMenu(); break;
        case 'T': DateTimeMenu(); break;
        case 'Z': ZeroDatalog(); break;
        default: Bell(); break;
        }
        // what came in while the command ran is nobody's
        DropInput();
    }
}
