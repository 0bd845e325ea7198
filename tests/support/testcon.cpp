// The tests' PC: memory console, key script, fake clock, throwing exit.
#include "support/testcon.h"
#include "graph/screengraph.h"
#include "platform/clock.h"
#include "platform/console/console.h"
#include "platform/idle.h"
#include "platform/console/memconsole.h"
#include "platform/pc.h"
#include "platform/process.h"
#include "base/exitprog.h"
#include "shell/startup.h"
#include "base/settings.h"
#include "support/testvga.h"
#include "ui/screen.h"
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

long long TestStallLimitUs = 600LL * 1000000;

namespace {

struct Key {
    int code;
    // Empty for a key that can be taken at once.
    std::string gate; // released once the screen shows it
};

std::deque<Key> Script;
std::function<void()> IdleFn;
// Fake time idled since the last key was taken: OnIdle adds to it, NextScripted sets it back to 0.
long long IdleSinceKeyUs = 0;

// Hands out the next key, or -1 for none yet. IdleFn runs first, so it can still queue a key for
// this very look. Only the front of the queue is considered: a key waiting for its text holds back
// those behind it.
int NextScripted()
{
    if (IdleFn)
        IdleFn();
    if (Script.empty())
        return -1;
    if (!Script.front().gate.empty()) {
        if (!TestShows(Script.front().gate.c_str()))
            return -1;
        // the whole group is released together
        std::string g = Script.front().gate;
        // Needed because the first key may change the screen and hide the text the rest wait for.
        // Neighbouring keys with the same text form one group, even when queued by separate calls.
        for (auto& k : Script) {
            if (k.gate != g)
                break;
            k.gate.clear();
        }
    }
    int c = Script.front().code;
    Script.pop_front();
    IdleSinceKeyUs = 0;
    return c;
}

// Ends a run that would otherwise idle for ever, also when a queued key waits for text that does
// not appear. With the default limit and idles of 50 ms, 12000 calls make exactly 600 s, which
// still passes; the next one throws.
void OnIdle(int ms)
{
    IdleSinceKeyUs += (long long)ms * 1000;
    bool waitingForGate = !Script.empty();
    if (IdleSinceKeyUs > TestStallLimitUs)
        throw ScriptEnd{waitingForGate ? "the screen never showed \"" + Script.front().gate + "\""
                                       : "the program waits for a key the script does not have"};
}

// 1996-03-30 08:25:00 in the tests' time zone (UTC).
time_t TestEpoch()
{
    // tm_year counts from 1900 and tm_mon from 0, so 96 and 2 mean March 1996. timegm takes the
    // fields as UTC, matching the TZ that TestStart sets.
    struct tm t = {};
    t.tm_year = 96;
    t.tm_mon = 2;
    t.tm_mday = 30;
    t.tm_hour = 8;
    t.tm_min = 25;
    return timegm(&t);
}

} // namespace

void TestStop()
{
    // a run that ended inside the graph leaves the graphics mode on
    GraphLeave();
    TestVgaNone();
    ConClose();
    Script.clear();
    IdleFn = nullptr;
    BrkInstall(nullptr);
}

void TestStart(int rows, int cols)
{
    // Empties the key script and drops the idle function too, so keys and TestOnIdle must be set
    // after TestStart.
    TestStop();
    setenv("TZ", "UTC0", 1);
    tzset();
    ClkUseFake(TestEpoch());
    PlatExitThrows(true);
    PcReset();
    IdleSinceKeyUs = 0;
    // Undoes a limit that an earlier test changed.
    TestStallLimitUs = 600LL * 1000000;
    MemConKeys(NextScripted);
    MemConOnIdle(OnIdle);
    ConUseMemory(rows, cols);
    InitSettings();
    SetDefaults();
    // Has to follow SetDefaults, which could overwrite it, and precede ChkDisplay.
    Settings.warn = 0;
    SaveScr();
    InitScr();
    ChkDisplay();
}

void TestKeys(const char* keys)
{
    // The cast keeps bytes above 127 positive: 0x84 is queued as 132, not as -124.
    for (const char* p = keys; *p; p++)
        Script.push_back({(unsigned char)*p, ""});
}

void TestKey(int code) { Script.push_back({code, ""}); }

void TestExt(int scan)
{
    Script.push_back({0, ""});
    Script.push_back({scan, ""});
}

void TestKeysWhenShown(const char* text, const char* keys)
{
    for (const char* p = keys; *p; p++)
        Script.push_back({(unsigned char)*p, text});
}

int TestKeysLeft() { return (int)Script.size(); }

bool TestRunUntilStall(const std::function<void()>& f)
{
    try {
        // Only ScriptEnd is caught; any other exception, such as the one for the program's end,
        // passes through to the test.
        f();
    } catch (const ScriptEnd&) {
        return true;
    }
    return false;
}

std::string TestRow(int row)
{
    ConState st;
    ConGetState(&st);
    std::string s;
    for (int c = 1; c <= st.width; c++) {
        unsigned char ch = ConCellChar(row, c);
        // A cell holding 0 reads as a blank, so it neither cuts the text nor spoils a comparison.
        s += ch ? (char)ch : ' ';
    }
    return s;
}

std::string TestRowTrim(int row)
{
    std::string s = TestRow(row);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string TestScreen()
{
    ConState st;
    ConGetState(&st);
    std::string s;
    for (int r = 1; r <= st.height; r++) {
        if (r > 1)
            s += '\n';
        s += TestRowTrim(r);
    }
    return s;
}

// Searches one row at a time, so text that wraps onto the next row is not found.
bool TestShows(const char* text)
{
    ConState st;
    ConGetState(&st);
    for (int r = 1; r <= st.height; r++)
        if (TestRow(r).find(text) != std::string::npos)
            return true;
    return false;
}

int TestAttr(int row, int col) { return ConCellAttr(row, col); }
unsigned char TestChar(int row, int col) { return ConCellChar(row, col); }
int TestBells() { return MemConBells(); }
void TestOnIdle(std::function<void()> f) { IdleFn = std::move(f); }
