// The start-up, in its fixed order, up to the main menu.
#include "shell/startup.h"
#include "dump/buffer.h"
#include "graph/title.h"
#include "history/open.h"
#include "menus/dumpmenu.h"
#include "meter/detect.h"
#include "meter/status.h"
#include "platform/console/console.h"
#include "platform/idle.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "shell/config.h"
#include "base/exitprog.h"
#include "shell/mainmenu.h"
#include "shell/options.h"
#include "base/progname.h"
#include "base/settings.h"
#include "ui/screen.h"
#include "platform/printable.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

void SetDefaults()
{
    strcpy(Settings.rdumpname, "glytab.dmp");
    strcpy(Settings.qdumpname, "glytab.csv");
    strcpy(Settings.graphname, "glytab.grf");
    Settings.GraphTitle[0] = 0;
    Settings.DumpTitle[0] = 0;
    SetDumpCmd("DMP");
    DumpBuffer.DumpMeter = 0;
    WaitText = WaitTextDefault;
}

void RunProgram(int argc, char** argv)
{
    static std::string name; // the program's file name is outside text too
    name = Printable(DeriveProgName(argc > 0 && argv[0] ? argv[0] : "glytab"));
    ProgName = name.c_str();
    ProcLongOpts(argc, argv); // nothing else is done for --help or --version

    int n = snprintf(nullptr, 0, "Version %s%s, %s", VersionNum, VersionSuffix, ReleaseDate);
    VersionText = (char*)malloc((size_t)n + 1);
    if (!VersionText) {
        fprintf(stderr, "%s: no space for version information\n", ProgName);
        PlatExit(1);
    }
    snprintf(VersionText, (size_t)n + 1, "Version %s%s, %s", VersionNum, VersionSuffix,
             ReleaseDate);

    // the history's place is read once, before anything can change the environment
    HistPlace history =
        HistoryPlace(getenv("GLYTAB_HISTORY"), getenv("XDG_DATA_HOME"), getenv("HOME"));

    InitSettings();
    SetDefaults();
    int cfOk = ReadCf();
    ProcOpts(argc, argv, !cfOk);
    if (ExpandTitle()) {
        fprintf(stderr, "%s: graph title error: %s\n", ProgName, Printable(TitleErr).c_str());
        Usage();
        PlatExit(1);
    }

    // The program's own signal handlers go in before the terminal library
    // looks for them; until BrkHandler is installed a break just restores
    // the terminal and ends with status 1.
    BrkInit();
    PcStart(); // the emulated PC, before anything can touch it
    const char* why = "";
    if (ConOpenTerminal(&why) != 0) {
        fprintf(stderr, "%s: can't use the terminal: %s\n", ProgName, Printable(why).c_str());
        PlatExit(1);
    }
    SaveScr();
    InitScr();
    ChkDisplay();
    ClearStatus();
    BrkInstall(BrkHandler);
    SetVersionCol();
    MainMenuLoop(history);
    ExitProg(0);
}
