// glytab-meter's answers to the meter operations' questions, and the port
// opened without a screen.
#include "session.h"

#include "cmds.h"
#include "run.h"

#include "base/exitprog.h"
#include "base/settings.h"
#include "dump/buffer.h"
#include "meter/detect.h"
#include "platform/clock.h"
#include "platform/console/console.h"
#include "platform/idle.h"
#include "platform/pc.h"
#include "platform/printable.h"
#include "platform/uart/hostfactory.h"
#include "platform/uart/hoststate.h"
#include "serial/comdrv.h"
#include "serial/port.h"
#include "ui/screen.h"

#include <vector>

namespace {

// Moves off the progress line, if one is showing, so that the next text starts on a line of its
// own. With shown back at 0 a second call prints nothing, and a later record can start a new
// progress line.
void EndProgress(MeterSession& s)
{
    if (s.progress && s.shown > 0)
        fputc('\n', s.err);
    s.shown = 0;
}

// Once the limit has passed, timedOut stays set for the rest of the run: a later SessionTouch
// moves the deadline but this still answers true.
bool Stop(void* ctx)
{
    MeterSession& s = *static_cast<MeterSession*>(ctx);
    if (!s.timedOut && ClkNowUs() >= s.deadline) {
        EndProgress(s);
        s.timedOut = true;
    }
    return s.timedOut;
}

// OpenPort's open, told on stderr instead of a screen: the failure's line
// and the device's reason (PcStop tells a failure the run noted before),
// and the run ends with status 3.
void OpenOrEnd(MeterSession& s)
{
    int st = OpenPortStatus();
    if (st == ComOk)
        return;
    // Set before ExitProg, which does not return here; RunMeterCmd reads it to choose the status.
    s.openFailed = true;
    if (st == ComNoPort) {
        Say(s, "%s is not available.", SessionPort(s).c_str());
        // the device's reason, as the screen gives it under that line
        if (*HostRefusal(Settings.comport) && !*HostErrorText())
            Say(s, "%s", Printable(HostRefusal(Settings.comport)).c_str());
    } else
        Say(s, "Can't open %s: error %d", SessionPort(s).c_str(), st);
    ExitProg(MeterNoPort);
}

bool Ready(void* ctx, int onlyKnown)
{
    MeterSession& s = *static_cast<MeterSession*>(ctx);
    // After one success, later operations of the run neither open nor sync again. A failed sync
    // leaves synced false, so the next call tries both once more.
    if (s.synced)
        return true;
    OpenOrEnd(s);
    // Restarted after the open, so the time the open took is not counted against the meter.
    SessionTouch(s);
    MeterAsk a = SessionAsk(s);
    s.synced = SyncMeter(a, onlyKnown) != 0;
    return s.synced;
}

bool Tell(void* ctx, const MeterMsg& m)
{
    MeterSession& s = *static_cast<MeterSession*>(ctx);
    // Without this the message would run on from the end of "Record 12 of 250".
    EndProgress(s);
    // a command the time limit ended is told once, by the command
    bool failed = m.id == MsgCmdFailed || m.id == MsgClockFailed || m.id == MsgZeroFailed ||
                  m.id == MsgDumpCmdFailed;
    if (!(failed && s.timedOut)) {
        if (m.id == MsgPort)
            Say(s, "%s (%s)", Printable(m.text).c_str(), SessionPort(s).c_str());
        else if (*m.text)
            Say(s, "%s", Printable(m.text).c_str());
        if (m.line && m.id == MsgClockFailed)
            Say(s, "Command response: %s", Printable(m.line).c_str());
        else if (m.line && *m.line)
            Say(s, "%s", Printable(m.line).c_str());
    }
    // True lets the operation go on after a message that only reports; any other message gives up.
    switch (m.id) {
    case MsgPort:
    case MsgLength:
    case MsgReformat:
    case MsgBadLine: return true;
    default: return false;
    }
}

void Step(void* ctx, MeterStep st, int n)
{
    MeterSession& s = *static_cast<MeterSession*>(ctx);
    SessionTouch(s);
    // Each record restarts the time limit, but the line is redrawn only when the count grows, and
    // the carriage return writes over the old count.
    if (st == StepDumpRecord && s.progress && n > s.shown) {
        s.shown = n;
        fprintf(s.err, "\rRecord %d of %d", n, DumpBuffer.Expected);
        fflush(s.err);
    }
}

} // namespace

// The callbacks get the session's address as ctx, so s must outlive the MeterAsk.
MeterAsk SessionAsk(MeterSession& s) { return {&s, Stop, Ready, Tell, Step}; }

void SessionTouch(MeterSession& s)
{
    // At clock 5000000 with a limit of 30000000 the deadline is 35000000. The idle wake is moved
    // along with it, so the two stay in step.
    s.deadline = ClkNowUs() + s.timeoutUs;
    PlatIdleWakeBy(s.deadline);
}

std::string SessionPort(const MeterSession& s)
{
    if (!s.portPath.empty())
        return Printable(s.portPath); // as the user typed it
    std::string com = "COM" + std::to_string(Settings.comport + 1);
    std::string dev = HostDevicePath(Settings.comport);
    return Printable(dev.empty() ? com : com + " (" + dev + ")");
}

// Ports with a device are listed in the first pass; the others are gathered and joined in the
// second. With devices on COM1 and COM2 only, none holds COM3 and COM4, which adds ", COM3 and
// COM4" and then "have no device".
std::string SessionPortMap()
{
    std::string text;
    std::vector<std::string> none;
    for (int i = 0; i < 4; ++i) {
        std::string com = "COM" + std::to_string(i + 1);
        std::string dev = HostDevicePath(i);
        if (dev.empty())
            none.push_back(com);
        else
            text += (text.empty() ? "" : ", ") + com + " is " + dev;
    }
    for (size_t i = 0; i < none.size(); ++i)
        text += (i == 0                 ? (text.empty() ? "" : ", ")
                 : i + 1 == none.size() ? " and "
                                        : ", ") +
                none[i];
    if (!none.empty())
        text += none.size() == 1 ? " has no device" : " have no device";
    return Printable(text + " (--port picks another)");
}

void SessionBegin(MeterSession& s)
{
    PcStart();
    // A console already open is kept as it is, so a second run in the same process does not set it
    // up again.
    if (!ConIsOpen()) {
        ConUseMemory(25, 80);
        InitScr();
    }
    SessionTouch(s);
}

void SessionEnd(MeterSession& s)
{
    EndProgress(s);
    PlatIdleWakeBy(-1);
}
