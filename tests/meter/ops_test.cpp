// The meter's operations against the simulated meter, both models, with a
// policy that answers their questions as a script would: one wait for the
// idle text per run, a time limit, each message recorded and answered by
// the test. No screen and no key is involved.
#include "fixture.h"
#include "base/settings.h"
#include "dump/buffer.h"
#include "dump/getdump.h"
#include "meter/detect.h"
#include "meter/exchange.h"
#include "meter/ops.h"
#include "meter/status.h"
#include "platform/clock.h"
#include "serial/port.h"
#include "support/simline.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Policy {
    int64_t deadline = 0;
    bool synced = false;
    int syncs = 0;                 // waits for the idle text
    std::vector<MeterMsg> said;    // copies; text and line kept below
    std::vector<std::string> text; // each message's text, then its line
    bool (*answer)(const MeterMsg&) = [](const MeterMsg&) { return false; };
    int records = 0; // the last StepDumpRecord

    MeterAsk Ask() { return {this, Stop, Ready, Say, Step}; }

    static Policy& Of(void* ctx) { return *static_cast<Policy*>(ctx); }
    static bool Stop(void* ctx) { return ClkNowUs() >= Of(ctx).deadline; }
    static bool Ready(void* ctx, int onlyKnown)
    {
        Policy& p = Of(ctx);
        if (!p.synced) {
            OpenPort();
            ++p.syncs;
            p.synced = SyncMeter(p.Ask(), onlyKnown) != 0;
        }
        return p.synced;
    }
    static bool Say(void* ctx, const MeterMsg& m)
    {
        Policy& p = Of(ctx);
        p.said.push_back(m);
        p.text.push_back(std::string(m.text) + "|" + (m.line ? m.line : ""));
        return p.answer(m);
    }
    static void Step(void* ctx, MeterStep s, int n)
    {
        if (s == StepDumpRecord)
            Of(ctx).records = n;
    }
};

struct OpsTest : ::testing::TestWithParam<int> {
    MeterSim* sim = nullptr;
    Policy policy;
    void SetUp() override
    {
        MeterTestStart();
        EraseDump();
        sim = SimAttach(0, GetParam());
        policy = Policy{};
        policy.deadline = ClkNowUs() + 10000000; // 10 s
    }
    void TearDown() override
    {
        EraseDump();
        SimDetachAll();
        MeterTestStop();
    }
    int Sent(const std::string& prefix) const
    {
        return int(std::count_if(sim->cmdLog.begin(), sim->cmdLog.end(),
                                 [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    bool Profile() const { return GetParam() == SimProfile; }
};

// Every reading and change one after the other on one wait for the idle
// text, each sending the Inspect or Change screen's command and keeping
// what the meter reports.
TEST_P(OpsTest, OperationsShareOneWaitForTheMeter)
{
    MeterAsk a = policy.Ask();
    char clock[ReplySize + 1];
    ASSERT_EQ(ReadClock(a, clock, sizeof clock), OpOk);
    EXPECT_EQ(std::string(clock).substr(0, 25), "F \"SAT\",\"03/30/96\",\" 8:30");
    EXPECT_EQ(Settings.meter, GetParam());

    const struct {
        int key;
        const char* cmd;
        const char* field; // MeterStatus text afterwards
        bool profileOnly;
    } reads[] = {
        {'B', "DMSB?", MeterStatus.Beeper, false},  {'C', "DMSS?", MeterStatus.CalCode, false},
        {'D', "DMSD?", MeterStatus.DateFmt, false}, {'L', "DMSL?", MeterStatus.Language, false},
        {'U', "DMSU?", MeterStatus.Units, false},   {'K', "DM^?", MeterStatus.DataMarker, true},
        {'S', "DM@", MeterStatus.SerialNo, true},   {'V', "DM?", MeterStatus.SwVersion, true},
    };
    const char* want[] = {"BEEP", "10", " M.D.Y.  ", "ENGL.  ", "MG/DL ", "0", "", "V2.11"};
    for (size_t i = 0; i < std::size(reads); ++i) {
        if (reads[i].profileOnly && !Profile())
            continue;
        EXPECT_EQ(ReadSetting(a, reads[i].key), OpOk) << reads[i].cmd;
        EXPECT_EQ(Sent(reads[i].cmd), 1) << reads[i].cmd;
        EXPECT_EQ(std::string(reads[i].field).substr(0, strlen(want[i])), want[i]) << reads[i].cmd;
    }
    if (Profile()) {
        EXPECT_EQ(ReadSetting(a, 'A'), OpOk);
        EXPECT_EQ(Sent("DMS?"), 1);
        EXPECT_STREQ(MeterStatus.InsulinPrompt, "NOINSL");
    }

    const struct {
        int key, value;
        const char* cmd;
        const char* field;
        const char* text;
    } changes[] = {
        {'B', '1', "DMSB1", MeterStatus.Beeper, "NOBEEP"},
        {'U', '1', "DMSU1", MeterStatus.Units, "MMOL/L"},
        {'C', 'F', "DMSSF", MeterStatus.CalCode, "16"},
        {'L', '7', "DMSL7", MeterStatus.Language, "DEUTS. "},
    };
    for (const auto& c : changes) {
        EXPECT_EQ(ChangeSetting(a, c.key, c.value), OpOk) << c.cmd;
        EXPECT_EQ(Sent(c.cmd), 1) << c.cmd;
        EXPECT_STREQ(c.field, c.text) << c.cmd;
    }
    EXPECT_STREQ(MeterStatus.Punct, "") << "a new language empties the punctuation";
    if (Profile()) {
        EXPECT_EQ(ChangeSetting(a, 'K', 250), OpOk);
        EXPECT_STREQ(MeterStatus.DataMarker, "250");
    }
    EXPECT_EQ(ChangeSetting(a, 'M', '1'), OpRefused) << "the mode is not changed";

    EXPECT_EQ(SetClock(a, "DMT12/25/99 17:05:00"), OpOk);
    ASSERT_EQ(ReadClock(a, clock, sizeof clock), OpOk);
    EXPECT_NE(std::string(clock).find("12/25/99"), std::string::npos) << clock;
    EXPECT_FALSE(sim->readings.empty());
    EXPECT_EQ(ZeroMeter(a), OpOk);
    EXPECT_TRUE(sim->readings.empty());

    EXPECT_EQ(policy.syncs, 1);
    EXPECT_TRUE(policy.said.empty()) << policy.text[0];
}

// A reply the meter refuses is told with its line; the answer decides
// between another try (sent again) and giving up with the reply kept.
TEST_P(OpsTest, RefusedReplyIsToldAndRetriedAsAnswered)
{
    MeterAsk a = policy.Ask();
    static int tries;
    tries = 0;
    policy.answer = [](const MeterMsg&) { return ++tries < 2; };
    EXPECT_EQ(SetClock(a, "DMT13/45/96 10:00:00"), OpRefused);
    EXPECT_EQ(Sent("DMT13/45/96"), 2);
    ASSERT_EQ(policy.said.size(), 2u);
    EXPECT_EQ(policy.said[0].id, MsgClockFailed);
    EXPECT_EQ(policy.text[0], "Date read/set error|?");
    EXPECT_STREQ(ReplyBuf, "?");

    // a refused value has no quoted text: refused without a question
    policy.said.clear();
    EXPECT_EQ(ChangeSetting(a, 'B', '7'), OpRefused);
    EXPECT_TRUE(policy.said.empty());
    EXPECT_EQ(policy.syncs, 1);
}

// A silent meter: the policy's time limit ends the wait for the idle
// text; nothing is sent and nothing said.
TEST_P(OpsTest, SilentMeterStopsAtTheTimeLimit)
{
    sim->faults.silent = true;
    MeterAsk a = policy.Ask();
    int64_t t0 = ClkNowUs();
    char clock[ReplySize + 1];
    EXPECT_EQ(ReadClock(a, clock, sizeof clock), OpStopped);
    EXPECT_EQ(ZeroMeter(a), OpStopped);
    EXPECT_EQ(DownloadDump(a), OpStopped);
    EXPECT_GE(ClkNowUs() - t0, 10000000);
    EXPECT_LT(ClkNowUs() - t0, 11000000);
    EXPECT_TRUE(sim->cmdLog.empty());
    EXPECT_TRUE(policy.said.empty());
    EXPECT_EQ(DumpBuffer.Count, 0);
}

// The download: verified with every record, the clock read right after it
// without another wait; a Profile dump in other formats is rewritten with
// the formats read through the same policy.
TEST_P(OpsTest, DownloadIsVerifiedAndReformatted)
{
    if (Profile()) {
        sim->dumpFmt.units = 1;
        sim->dumpFmt.dateFmt = 1;
    }
    MeterAsk a = policy.Ask();
    ASSERT_EQ(DownloadDump(a), OpOk);
    int records = int(sim->readings.size());
    EXPECT_EQ(DumpBuffer.Count, records + 1);
    EXPECT_EQ(policy.records, records);
    EXPECT_TRUE(DumpBuffer.Verified);
    EXPECT_FALSE(DumpBuffer.Incomplete);
    EXPECT_EQ(DumpBuffer.LineLetter, Profile() ? 'I' : 'P');
    EXPECT_EQ(Sent("DMS?"), Profile() ? 1 : 0);
    if (Profile()) {
        EXPECT_NE(std::string(DumpBuffer.Lines[0]).find("MG/DL"), std::string::npos)
            << DumpBuffer.Lines[0];
    }
    char clock[ReplySize + 1];
    EXPECT_EQ(ReadClock(a, clock, sizeof clock), OpOk);
    EXPECT_EQ(policy.syncs, 1);
    EXPECT_TRUE(policy.said.empty()) << policy.text[0];
}

// The download's faults: each is told with its message; the answer keeps
// or discards the dump, and what it found stays with the buffer.
TEST_P(OpsTest, DownloadFaultsAreToldAndAnswered)
{
    enum { Cksum, Count, Cut };
    const struct {
        const char* name;
        int fault;
        bool goOn;
        MeterMsgId id;
        bool kept, incomplete;
    } cases[] = {
        {"cksum, kept", Cksum, true, MsgChecksum, true, false},
        {"cksum, discarded", Cksum, false, MsgChecksum, false, false},
        {"count", Count, false, MsgLength, true, true},
        {"cut", Cut, true, MsgLength, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        int n = int(sim->readings.size());
        std::string text;
        int count = n + 1;
        if (c.fault == Cksum) {
            sim->faults.badCksumLine = 3;
            text = "Checksum doesn't match for dump record 3.  Computed ";
        } else if (c.fault == Count) {
            sim->faults.countDelta = 2;
            text = "Dump length incorrect: " + std::to_string(n + 2) + " records expected, " +
                   std::to_string(n) + " received.";
        } else {
            sim->faults.cutAfter = 10;
            text =
                "Dump length incorrect: " + std::to_string(n) + " records expected, 10 received.";
            count = 11;
        }
        policy.answer =
            c.goOn ? [](const MeterMsg&) { return true; } : [](const MeterMsg&) { return false; };
        MeterAsk a = policy.Ask();
        EXPECT_EQ(DownloadDump(a), c.kept ? OpOk : OpStopped);
        ASSERT_GE(policy.said.size(), 1u);
        EXPECT_EQ(policy.said[0].id, c.id);
        EXPECT_EQ(policy.text[0].rfind(text, 0), 0u) << policy.text[0];
        EXPECT_EQ(DumpBuffer.Count, c.kept ? count : 0);
        EXPECT_EQ(DumpBuffer.Incomplete, c.incomplete);
        EXPECT_FALSE(DumpBuffer.Verified);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, OpsTest, ::testing::Values(SimOneTouch, SimProfile),
                         [](const auto& i) {
                             return i.param == SimOneTouch ? "OneTouch" : "Profile";
                         });

} // namespace
