// The download's screens as the menus show them: its messages, the wait
// for the dump to start and the progress row; in debug mode the screen is
// left to the trace of received characters.
#include "dump/dumpask.h"

#include <cstdio>
#include <string>

#include "base/settings.h"
#include "dump/dumpmsg.h"
#include "meter/exchange.h"
#include "platform/console/console.h"
#include "ui/screen.h"

// A message with the line it is about centred on row 14.
static int WithLine(int row, int col, const char* text, int row2, const char* line, int kind)
{
    // The cleaned copy is made before centring and kept in l, because DispMsg is handed a pointer
    // into it.
    std::string l = Showable(line);
    return DispMsg(row, col, text, row2, CenterCol(l.c_str()), l.c_str(), kind);
}

// Each case turns a screen's key into the answer the download acts on: false, from Esc, ends it.
// The length, reformat and bad-line screens return true whatever the key, so they inform without
// offering a way out.
bool DumpScreenSay(const MeterMsg& m)
{
    switch (m.id) {
    case MsgDumpCmdFailed:
        return DispMsg(12, CenterCol(m.text), m.text, 0, 0, nullptr, 1) != KeyEsc;
    case MsgBadHeader: return ShowBadHdr(m.line) != KeyEsc;
    case MsgLength: ShowLenErr(); return true;
    // Uses just the index: ShowCksumErr builds its text again from CksumDetail and the DumpBuffer,
    // so it must run before another check overwrites that detail.
    case MsgChecksum: return ShowCksumErr(1, m.index) != KeyEsc;
    case MsgLineRefused: return WithLine(12, CenterCol(m.text), m.text, 14, m.line, 1) != KeyEsc;
    case MsgReformat: WithLine(12, 30, m.text, 14, m.line, 2); return true;
    case MsgBadLine: WithLine(10, 34, m.text, 12, m.line, 2); return true;
    default: return ScreenSay(m);
    }
}

void DumpScreenStep(MeterStep s, int n)
{
    static const MenuItem waitMenu[] = {
        {12, 27, "Waiting for meter to start dump"},
        {0, 0, nullptr},
    };
    bool debug = Settings.debug == 1;
    switch (s) {
    case StepDumpBegin:
        if (debug)
            TraceChar(TraceRestart);
        break;
    case StepDumpStart:
        if (!debug)
            DispMenu(waitMenu, nullptr);
        break;
    case StepDumpAcked:
        if (!debug)
            ConClear();
        DispPrompt(PromptEsc);
        break;
    case StepDumpHeader: PutAt(12, 31, "Header record read."); break;
    case StepDumpRecord: {
        char num[16];
        snprintf(num, sizeof num, "%3d", n);
        // Record 1 writes the whole phrase over the header message; later records rewrite the
        // number alone. "Record " has 7 characters, so from column 31 the number starts at 38, and
        // %3d lets a longer number cover a shorter one.
        if (n == 1) {
            ClrLine(12, 31);
            char msg[32];
            snprintf(msg, sizeof msg, "Record %s read.", num);
            PutAt(12, 31, msg);
        } else {
            PutAt(12, 38, num);
        }
        break;
    }
    default: ScreenAsk().step(nullptr, s, n); break;
    }
}

static bool Say(void*, const MeterMsg& m) { return DumpScreenSay(m); }
static void Step(void*, MeterStep s, int n) { DumpScreenStep(s, n); }

const MeterAsk& DumpScreenAsk()
{
    const MeterAsk& screen = ScreenAsk();
    // Built once, at the first call. The context is null, so ScreenAsk's stop and ready get a null
    // context here.
    static const MeterAsk a = {nullptr, screen.stop, screen.ready, Say, Step};
    return a;
}
