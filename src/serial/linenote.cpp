// The lost-line notice of the waits.
#include "serial/linenote.h"
#include "platform/uart/hoststate.h"
#include "serial/comdrv.h"
#include "base/settings.h"
#include "ui/screen.h"
#include <cstdio>
#include <cstring>
#include <string>

// Keeps one screen row in step with the state of the host's line. LineNotice compares that state
// with Shown and paints or clears only when they differ, so polls can call it freely. ShownRow
// remembers which row to clear, and Losses counts each change to lost.
static bool Shown = false;
static int ShownRow = 0;
static unsigned Losses = 0;

void LineNoticeText(char* buf, int size, int width)
{
    static const char tail[] = " was disconnected; waiting for it to come back. ESC stops.";
    std::string name = "COM" + std::to_string(Settings.comport + 1);
    std::string dev = HostDevice(ComPort.Base);
    // With "COM1" and 80 columns room is 80 - (4 + 3 + 58) = 15; a longer name keeps its last 12
    // characters after the dots.
    if (!dev.empty()) {
        // a long by-id name keeps its end, which tells adapters apart
        int room = width - (int)(name.size() + 3 + strlen(tail));
        if ((int)dev.size() > room && room > 3)
            dev = "..." + dev.substr(dev.size() - (room - 3));
        name += " (" + dev + ")";
    }
    snprintf(buf, size, "%s%s", name.c_str(), tail);
}

void LineNotice()
{
    bool lost = ComPort.IsOpen && HostLineLost(ComPort.Base);
    if (lost == Shown)
        return;
    if (lost) {
        ++Losses;
        char text[160];
        LineNoticeText(text, sizeof text, ScrInfo.width);
        int len = (int)strlen(text);
        // LineNoticeText leaves the name whole when room is 3 or less, so the text can still be
        // too wide.
        if (len > ScrInfo.width)
            text[len = ScrInfo.width] = 0;
        ShownRow = ScrInfo.height - 1;
        ClrLine(ShownRow, 1);
        PutAt(ShownRow, CenterCol(text), text);
    } else {
        ClrLine(ShownRow, 1);
    }
    Shown = lost;
}

void LineNoticeReset() { Shown = false; }

unsigned LineLosses() { return Losses; }
