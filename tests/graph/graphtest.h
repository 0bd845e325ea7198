// Helpers of the graph and record-selection tests: dump buffers made from
// record texts, the record-selection choices put back to none, and menus
// run on a key script with a row caught as the user saw it.
#pragma once
#include "dump/buffer.h"
#include "select/events.h"
#include "select/range.h"
#include "select/skip.h"
#include "support/testcon.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A stored record line; the checksum is not looked at by the parser.
inline std::string Rec(const char* date, const char* time, const char* reading, int evt = 0,
                       const char* day = "SAT")
{
    char buf[128];
    snprintf(buf, sizeof buf, "\"%s\",\"%s\",\"%s\",\"%s\", %02d 0000", day, date, time, reading,
             evt);
    return buf;
}

inline void LoadDump(const std::vector<std::string>& recs, int meter = 0)
{
    EraseDump();
    DumpBuffer.Lines[0] =
        strdup(" 001 \"X\",\"E\",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"\",\"\" 0000");
    int n = 1;
    for (const std::string& r : recs)
        DumpBuffer.Lines[n++] = strdup(r.c_str());
    DumpBuffer.Count = static_cast<int16_t>(n);
    DumpBuffer.FirstRec = 1;
    DumpBuffer.DumpMeter = static_cast<int16_t>(meter);
}

inline void NoChoices()
{
    CurEvent = 0;
    CurGroup = -1;
    CurRange = 0;
    SkipAfter = SkipPoint{};
    SkipUntil = SkipPoint{};
}

inline void SetSkip(SkipPoint& p, const char* date, const char* time)
{
    p.active = true;
    snprintf(p.date, sizeof p.date, "%s", date);
    snprintf(p.time, sizeof p.time, "%s", time);
}

// Runs f on the keys; fails when f waits for more keys or leaves some.
inline void RunKeys(const std::function<void()>& f, const char* keys)
{
    TestKeys(keys);
    try {
        f();
    } catch (const ScriptEnd& e) {
        ADD_FAILURE() << e.why << "\n" << TestScreen();
    }
    EXPECT_EQ(TestKeysLeft(), 0) << keys;
}

// Keeps in *out row r as it stood when the screen first showed text (seen
// while the program waits for keys). *out must outlive the run.
inline void CatchRow(std::string* out, int r, const char* text)
{
    out->clear();
    std::string t = text;
    TestOnIdle([out, r, t] {
        if (out->empty() && TestShows(t.c_str()))
            *out = TestRowTrim(r);
    });
}
