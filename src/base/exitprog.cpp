// ExitProg: runs the registered closers, writes the queued notes and stops
// the PC; DupOrDie, the copy of an entered text that ends the program
// without memory.
#include "base/exitprog.h"
#include "platform/pc.h"
#include "platform/printable.h"
#include "platform/process.h"
#include "base/progname.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static std::vector<std::string> Notes;
static bool Exiting = false;
static std::vector<void (*)()> Closers[ExitSteps];

// A note carries outside text (a title, a name): only its line ends reach
// the terminal as they are.
static std::string NoteText(const std::string& n) { return PrintableLines(n); }

void OnExit(ExitStep step, void (*closer)())
{
    std::vector<void (*)()>& held = Closers[step];
    for (void (*c)() : held)
        if (c == closer)
            return;
    held.push_back(closer);
}

static void VNote(const char* fmt, va_list ap)
{
    char buf[512];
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
    if (!Exiting) {
        Exiting = true;
        for (const std::vector<void (*)()>& step : Closers)
            for (void (*closer)() : step)
                closer();
        for (const std::string& n : Notes)
            fputs(NoteText(n).c_str(), stderr);
        Notes.clear();
        PcStop(ProgName); // its host lines let go; a serial line's failure told last
        Exiting = false;
    }
    PlatExit(status);
}

void BrkHandler() { ExitProg(1); }

char* DupOrDie(const char* text, const char* fmt)
{
    size_t n = strlen(text) + 1;
    char* p = static_cast<char*>(malloc(n));
    if (!p)
        ExitProgMsg(1, fmt, ProgName, text);
    memcpy(p, text, n);
    return p;
}
