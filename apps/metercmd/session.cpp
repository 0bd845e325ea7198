// The key source of a run without a user: it answers message screens
// (telling them on stderr), types the keys a command asked for when their
// screen comes, and presses ESC once a wait has outlasted the time limit.
#include "session.h"

#include "dump/buffer.h"
#include "platform/clock.h"
#include "platform/console/console.h"
#include "platform/console/memconsole.h"
#include "platform/idle.h"
#include "platform/pc.h"
#include "base/progname.h"
#include "serial/port.h"
#include "ui/screen.h"

#include <cstring>

MeterSession* Session = nullptr;

namespace {

struct Answer {
    std::string text, keys;
};
std::vector<Answer> Answers;
std::string Typed; // keys still to be typed
int64_t Deadline = 0;
int SeenCount = 0;

std::string Row(int row)
{
    std::string s;
    for (int c = 1; c <= ScrInfo.width; ++c)
        s += char(ConCellChar(row, c));
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool Shows(const std::string& text)
{
    for (int r = 1; r <= ScrInfo.height; ++r) {
        std::string s;
        for (int c = 1; c <= ScrInfo.width; ++c)
            s += char(ConCellChar(r, c));
        if (s.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// The prompts of the screens that wait for an answer to a message, and
// the key a script gives: ESC where it ends the attempt, else any key.
int MessageKey(const std::string& prompt)
{
    if (prompt == PromptEscCont || prompt == PromptRetry)
        return KeyEsc;
    if (prompt == PromptContinue || prompt == PromptAbort || prompt == "Press any key to exit.")
        return ' ';
    return -1;
}

void Tell(const std::string& line) { fprintf(Session->err, "%s: %s\n", ProgName, line.c_str()); }

void EndProgress()
{
    if (Session->progress && SeenCount > 0)
        fputc('\n', Session->err);
    SeenCount = 0;
}

// The message screen's rows between the top and the prompt; a failed open
// keeps only its first (the device's reason follows whole from PcStop).
void Capture()
{
    EndProgress();
    std::string text;
    for (int r = 2; r < ScrInfo.height; ++r) {
        std::string s = Row(r);
        if (s.empty())
            continue;
        if (!text.empty())
            text += '\n';
        text += s;
        Tell(s);
        if (Session->openFailed)
            break;
    }
    Session->messages.push_back(text);
}

void Progress()
{
    int n = DumpBuffer.Count - 1;
    if (DumpBuffer.Count == SeenCount || n < 1)
        return;
    SeenCount = DumpBuffer.Count;
    SessionTouch();
    if (Session->progress) {
        fprintf(Session->err, "\rRecord %d of %d", n, DumpBuffer.Expected);
        fflush(Session->err);
    }
}

int Key()
{
    if (!Session)
        return -1;
    if (!Typed.empty()) {
        int k = (unsigned char)Typed[0];
        Typed.erase(0, 1);
        return k;
    }
    std::string prompt = Row(ScrInfo.height);
    int k = MessageKey(prompt);
    if (k >= 0) {
        if (prompt == "Press any key to exit." && !PortOpened)
            Session->openFailed = true;
        Capture();
        return k;
    }
    for (size_t i = 0; i < Answers.size(); ++i)
        if (Shows(Answers[i].text)) {
            Typed = Answers[i].keys;
            Answers.erase(Answers.begin() + long(i));
            return Key();
        }
    Progress();
    if (Session->timedOut || ClkNowUs() >= Deadline) {
        if (!Session->timedOut)
            EndProgress();
        Session->timedOut = true;
        return KeyEsc;
    }
    return -1;
}

} // namespace

void SessionTouch()
{
    Deadline = ClkNowUs() + Session->timeoutUs;
    PlatIdleWakeBy(Deadline);
}

void SessionAnswer(const std::string& text, const std::string& keys)
{
    Answers.push_back({text, keys});
}

void SessionBegin(MeterSession* s)
{
    Session = s;
    Answers.clear();
    Typed.clear();
    SeenCount = 0;
    PcStart();
    if (!ConIsOpen()) {
        ConUseMemory(25, 80);
        InitScr();
    }
    MemConKeys(Key);
    SessionTouch();
}

void SessionEnd()
{
    if (Session)
        EndProgress();
    MemConKeys(nullptr);
    PlatIdleWakeBy(-1);
    Session = nullptr;
}

std::string LastMessage()
{
    return Session && !Session->messages.empty() ? Session->messages.back() : "";
}
