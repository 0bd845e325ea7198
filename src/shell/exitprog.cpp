// ExitProg: closes what is open and restores the screen as it was found.
#include "shell/exitprog.h"
#include "dump/menu.h"
#include "graph/screengraph.h"
#include "platform/console.h"
#include "platform/process.h"
#include "serial/port.h"
#include "ui/screen.h"
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// Ends the program along one path: ExitProg closes the port and files, leaves the graph, restores
// the terminal, prints the queued Notes and exits. ExitNote and ExitProgMsg put their text in that
// queue through VNote, and a break joins the same path with status 1.
static std::vector<std::string> Notes;
static bool Exiting = false;

static void VNote(const char* fmt, va_list ap)
{
    char buf[512];
    // A note longer than 511 characters is cut here.
    vsnprintf(buf, sizeof buf, fmt, ap);
    Notes.emplace_back(buf);
}

void ExitNote(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    VNote(fmt, ap);
    va_end(ap);
}

void ExitProgMsg(int status, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    VNote(fmt, ap);
    va_end(ap);
    ExitProg(status);
}

void ExitProg(int status)
{
    // If the clean-up itself leads back here, the second call goes straight to PlatExit instead of
    // starting the clean-up again.
    if (!Exiting) {
        Exiting = true;
        ClosePort();
        CloseDumpFiles();
        GraphLeave();
        if (ConIsOpen()) {
            ConSetMode(SavedScr.mode);
            ConSetAttr(SavedAttr);
            ConCursor(true);
            ConGoto(SavedScr.height, SavedScr.width);
            ConPutc(10);
            ConFlush();
            ConClose();
            ConHostNewline();
        }
        for (const std::string& n : Notes)
            fputs(n.c_str(), stderr);
        Notes.clear();
        Exiting = false;
    }
    PlatExit(status);
}

void BrkHandler() { ExitProg(1); }
