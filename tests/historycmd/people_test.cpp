// glytab-history person, assign, flag and unflag run in turn over one
// history, and meters with each meter's person, last download and clock.
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "history/open.h"
#include "historycmd/pctime.h"
#include "reading/reading.h"
#include "histfill.h"

namespace {

// A fixed time keeps the expected text constant: "1996-12-25T16:15:09Z" appears in the person and
// flag listings, and meters picks the person of "now" by it. Changing the number means changing
// those strings, and perhaps which assignment is current.
int64_t FixedNow() { return 851530509; } // 1996-12-25 16:15:09 UTC

// Holds the fixed time for the life of a test. The destructor takes it away again even when an
// ASSERT leaves the test early, so a later test doesn't inherit it.
struct Clock {
    Clock() { SetHistoryClock(FixedNow); }
    ~Clock() { SetHistoryClock(nullptr); }
};

// A reading of OT77 in March 1996 at hh:mm of the meter's clock.
std::string Rec(int d, int h, int mi, int mgdl)
{
    // The formatted line takes about 45 characters with the arguments used here, and snprintf
    // would cut a longer one rather than write past the end.
    char t[80];
    // The weekday is MON whatever the date, so it need not agree with the day given. The value is
    // padded to three places: 100 gives "  100 ". Seconds are fixed at 00, so two calls with the
    // same day, hour and minute make readings at an equal time.
    snprintf(t, sizeof t, "\"MON\",\"03/%02d/96\",\"%02d:%02d:00   \",\"  %3d \", 00", d, h, mi,
             mgdl);
    return t;
}

// One command line and what it must give. The output is compared whole, while the error text need
// only contain err; an empty err, though, demands that nothing at all was written to stderr.
struct Step {
    std::vector<std::string> args;
    int status;
    std::string out, err; // err: a part of it
};

// Runs the steps in order over one database file, so a step sees what the earlier ones stored. The
// checks are EXPECTs: a failed step doesn't stop the rest, and one early failure can bring a row
// of later ones, since ids and assignments then differ.
void RunSteps(const std::string& db, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        // The arguments joined by spaces go into the failure messages, as the steps otherwise look
        // alike in a loop.
        std::string line;
        for (const std::string& a : s.args)
            line += a + " ";
        RunOut r = RunHist(db, s.args);
        EXPECT_EQ(r.status, s.status) << line << "\n" << r.err;
        EXPECT_EQ(r.out, s.out) << line;
        if (s.err.empty())
            EXPECT_EQ(r.err, "") << line;
        else
            EXPECT_NE(r.err.find(s.err), std::string::npos) << line << "\n" << r.err;
    }
}

// The hint expected after a usage error; the step for "person add" without a name checks that it
// follows on the next line.
const std::string Try = "Try 'glytab-history --help'";

// One long script rather than separate cases, since the later answers rest on the earlier ones: a
// rename must be seen by assign, and unflag must change the next listing.
TEST(HistoryPeople, PeopleAssignmentsAndFlagsInTurn)
{
    Clock clock;
    ScratchDir dir;
    std::string db = dir.path + "/h.sqlite";
    {
        // The inner block ends the life of this Db before the commands open the same file by its
        // path.
        Db h;
        // ASSERT, not EXPECT: without an open history neither the download nor the steps after it
        // would mean anything.
        ASSERT_TRUE(OpenHistory(h, db).ok());
        // the newest line first, as a meter lists them; two readings at 07:40 of the 12th
        AddTestDownload(h,
                        MakeDump("OT77", " M.D.Y.  ",
                                 {Rec(20, 8, 0, 150), Rec(14, 7, 40, 110), Rec(12, 7, 40, 130),
                                  Rec(12, 7, 40, 120), Rec(10, 9, 15, 100)}),
                        "1996-03-21T09:00:00+00:00");
    }
    // The order matters. Ann's period includes its last day, so Bob from 03-12 is refused and from
    // 03-13 is taken. Refused flags use up no number: after flag 1 come two refusals, then flag 2.
    // The two readings at 07:40 on the 12th make --at ambiguous, while a period from 07:40 to
    // 07:40 takes both. A bare date widens to the whole day: 03-20 to 03-21 becomes 00:00 to
    // 23:59. After unflag 2 the ids 1 and 3 stay as they were.
    RunSteps(
        db,
        {
            {{"person", "add", "Ann Lee", "--born", "1950-02-01", "--id", "P-1"},
             0,
             "added person 1 Ann Lee\n",
             ""},
            {{"person", "add", "Bob"}, 0, "added person 2 Bob\n", ""},
            {{"person", "add", "Bob"},
             2,
             "",
             "person add: a person named Bob is already in the history"},
            {{"person", "add", "Cleo", "--id", "P-1"},
             2,
             "",
             "the identifier P-1 is already Ann Lee's"},
            {{"person", "add", "Cleo", "--born", "1950-02-30"},
             2,
             "",
             "--born needs a date YYYY-MM-DD"},
            {{"person", "add"}, 2, "", "person add needs a NAME\n" + Try},
            {{"person", "list"},
             0,
             "1\tAnn "
             "Lee\t1950-02-01\tP-1\t1996-12-25T16:15:09Z\n2\tBob\t-\t-\t1996-12-25T16:15:09Z\n",
             ""},
            {{"person", "list", "--json"},
             0,
             "[\n{\"id\":1,\"name\":\"Ann Lee\",\"born\":\"1950-02-01\",\"ident\":\"P-1\","
             "\"added\":\"1996-12-25T16:15:09Z\"},\n{\"id\":2,\"name\":\"Bob\",\"born\":null,"
             "\"ident\":null,\"added\":\"1996-12-25T16:15:09Z\"}\n]\n",
             ""},
            {{"person", "rename", "P-1", "Ann"}, 0, "renamed person 1 Ann Lee to Ann\n", ""},
            {{"person", "rename", "Zed", "Ann"}, 2, "", "person rename: no person Zed"},
            {{"person", "rename", "2", "Ann"},
             2,
             "",
             "a person named Ann is already in the history"},
            {{"person"}, 2, "", "person needs add, list or rename"},

            // the meter passed from Ann to Bob on the 13th
            {{"assign", "OT77", "Ann", "--until", "1996-03-12"},
             0,
             "OT77 is Ann's up to 1996-03-12\n",
             ""},
            {{"assign", "OT77", "Bob", "--from", "1996-03-12"},
             2,
             "",
             "assign: OT77 is Ann's up to 1996-03-12\n"},
            {{"assign", "OT77", "Bob", "--from", "1996-03-13", "--until", "1996-03-19"},
             0,
             "OT77 is Bob's from 1996-03-13 to 1996-03-19\n",
             ""},
            {{"assign", "OT77", "Bob", "--from", "1996-03-13"},
             0,
             "OT77 is Bob's from 1996-03-13 on\n",
             ""}, // Bob's again: the period changes
            {{"assign", "OT99", "Zed"}, 2, "", "assign: no person Zed"},
            {{"assign", "OT99", "Bob"},
             0,
             "OT99 is Bob's at any time\n",
             "note: the history holds no meter OT99 yet"},
            {{"assign", "OT77", "Bob", "--from", "1996-03-1"},
             2,
             "",
             "--from needs a date YYYY-MM-DD"},
            {{"assign", "OT77", "Bob", "--from", "1996-03-20", "--until", "1996-03-19"},
             2,
             "",
             "assign: --from is after --until"},
            {{"assign", "OT77"}, 2, "", "assign needs SERIAL PERSON (or --list)"},
            {{"assign", "--list"},
             0,
             "OT77\tAnn\t-\t1996-03-12\nOT77\tBob\t1996-03-13\t-\nOT99\tBob\t-\t-\n",
             ""},

            // one reading by its time as the export shows it, with or without seconds
            {{"flag", "OT77", "--at", "1996-03-14 07:40:00", "--why", "control-solution",
              "--reason", "red cap"},
             0,
             "flag 1: OT77's reading at 1996-03-14 07:40 set aside as control-solution\n",
             ""},
            {{"flag", "OT77", "--at", "1996-03-12 07:40", "--why", "test"},
             2,
             "",
             "flag: 2 readings of OT77 at 1996-03-12 07:40 (glucose, glucose): --from and --until"},
            {{"flag", "OT77", "--at", "1996-03-12 07:41", "--why", "test"},
             2,
             "",
             "flag: no reading of OT77 at 1996-03-12 07:41"},
            {{"flag", "OT77", "--from", "1996-03-12 07:40", "--until", "1996-03-12 07:40", "--why",
              "test"},
             0,
             "flag 2: OT77's readings from 1996-03-12 07:40 to 1996-03-12 07:40 set aside as "
             "test\n",
             ""},
            {{"flag", "OT77", "--from", "1996-03-20", "--until", "1996-03-21", "--why",
              "not-this-person", "--reason", "grandson"},
             0,
             "flag 3: OT77's readings from 1996-03-20 00:00 to 1996-03-21 23:59 set aside as "
             "not-this-person\n",
             ""},
            {{"flag", "OT99", "--from", "1996-03-20", "--until", "1996-03-21", "--why", "test"},
             2,
             "",
             "flag: the history holds no meter OT99"},
            {{"flag", "OT77", "--at", "1996-03-12 07:40", "--why", "lost"},
             2,
             "",
             "flag needs --why not-this-person, control-solution, test or error"},
            {{"flag", "OT77", "--at", "1996-03-12", "--why", "test"}, 2, "", "--at needs a time"},
            {{"flag", "OT77", "--at", "1996-03-12 07:40", "--from", "1996-03-12", "--why", "test"},
             2,
             "",
             "flag needs --at DATETIME, or --from and --until"},
            {{"flag", "OT77", "--from", "1996-03-12", "--why", "test"},
             2,
             "",
             "flag needs --at DATETIME, or --from and --until"},
            {{"flag", "OT77", "--from", "1996-03-13", "--until", "1996-03-12", "--why", "test"},
             2,
             "",
             "flag: --from is after --until"},
            {{"flag", "--list"},
             0,
             "1\tOT77\treading 1996-03-14 07:40\tcontrol-solution\tred cap\t1996-12-25T16:15:09Z\n"
             "2\tOT77\t1996-03-12 07:40 to 1996-03-12 07:40\ttest\t\t1996-12-25T16:15:09Z\n"
             "3\tOT77\t1996-03-20 00:00 to 1996-03-21 23:59\tnot-this-person\tgrandson\t"
             "1996-12-25T16:15:09Z\n",
             ""},
            {{"unflag", "2"}, 0, "removed flag 2\n", ""},
            {{"unflag", "2"}, 2, "", "unflag: no flag 2"},
            {{"unflag", "x2"}, 2, "", "unflag needs a flag's ID"},
            {{"flag", "--list", "--json"},
             0,
             "[\n{\"id\":1,\"serial\":\"OT77\",\"record\":2,\"at\":\"1996-03-14 "
             "07:40\",\"from\":null,"
             "\"until\":null,\"why\":\"control-solution\",\"reason\":\"red cap\","
             "\"set\":\"1996-12-25T16:15:09Z\"},\n{\"id\":3,\"serial\":\"OT77\",\"record\":null,"
             "\"at\":null,\"from\":\"1996-03-20 00:00\",\"until\":\"1996-03-21 23:59\","
             "\"why\":\"not-this-person\",\"reason\":\"grandson\",\"set\":\"1996-12-25T16:15:09Z\"}"
             "\n]\n",
             ""},
        });
    // the history is sound after them all
    EXPECT_EQ(RunHist(db, {"check"}).out,
              "ok, schema version " + std::to_string(HistorySchema) + "\n");
}

// People may come before the first download: person add makes the
// history; a command that adds nothing leaves none behind.
TEST(HistoryPeople, PersonAddMakesTheHistory)
{
    Clock clock;
    ScratchDir dir;
    std::string db = dir.path + "/new.sqlite";
    // Nobody is in the history yet, so Ann can't be found; the command has to refuse without
    // creating the file while looking.
    RunOut r = RunHist(db, {"assign", "OT1", "Ann"});
    EXPECT_EQ(r.status, 2);
    // access gives -1 when the path doesn't exist. Even an empty database file left behind would
    // fail this.
    EXPECT_EQ(access(db.c_str(), F_OK), -1);
    r = RunHist(db, {"flag", "OT1", "--at", "1996-03-01 07:00", "--why", "test"});
    // Status 3 here, with no history file at all, against the 2 that flag gives in the test above
    // for an unknown meter in an existing history.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(access(db.c_str(), F_OK), -1);
    r = RunHist(db, {"person", "add", "Ann"});
    EXPECT_EQ(r.status, 0) << r.err;
    // OT1 has had no download, yet the assignment is accepted: a person can be given a meter ahead
    // of its first readings.
    EXPECT_EQ(RunHist(db, {"assign", "OT1", "Ann"}).status, 0);
    EXPECT_EQ(RunHist(db, {"assign", "--list"}).out, "OT1\tAnn\t-\t-\n");
}

// meters: the person of each meter now, its last download, the offset of
// its last clock read and the drift from its first, per 30 days; a
// warning beyond 5 minutes.
TEST(HistoryPeople, MetersPersonClockAndDrift)
{
    Clock clock;
    ScratchDir dir;
    std::string db = dir.path + "/h.sqlite";
    {
        Db h;
        ASSERT_TRUE(OpenHistory(h, db).ok());
        // Offsets are in seconds, PC time less meter time, so plus means the meter is slow: 420 is
        // 7 minutes behind, -200 is 3:20 ahead and within the 5 minutes allowed.
        int64_t none = 0, late = 420, fine = -200;
        AddTestDownload(h, MakeDump("OT77", " M.D.Y.  ", {Rec(1, 8, 0, 100)}),
                        "1996-03-01T09:00:00+01:00", &none);
        AddTestDownload(h, MakeDump("OT77", " M.D.Y.  ", {Rec(30, 8, 0, 110)}),
                        "1996-03-31T09:00:00+02:00", &late); // 30 days less an hour
        AddTestDownload(h, MakeDump("OT88", " M.D.Y.  ", {Rec(2, 8, 0, 120)}),
                        "1996-03-02T10:00:00+00:00", &fine);
        // No offset is passed, as for a download without a clock read; meters must then show "-"
        // for both offset and drift.
        AddTestDownload(h, MakeDump("OT99", " M.D.Y.  ", {Rec(3, 8, 0, 130)}),
                        "1996-03-03T10:00:00+00:00");
        // set to 2010 for 2027 on purpose: 7 minutes slow (OT55), right (OT66)
        WallTime pc, slow, right;
        // The three times start as copies of one, so the differences below come just from the
        // fields changed afterwards.
        pc.y = 2027, pc.mo = 1, pc.d = 3, pc.h = 17;
        slow = right = pc;
        slow.y = right.y = 2010;
        slow.h = 16, slow.mi = 53;
        // From 2010-01-03 to 2027-01-03 is 17 * 365 + 4 leap days = 6209 days; 16:53 against 17:00
        // adds the 7 minutes, hence "+6209d 00:07:00".
        int64_t years7 = WallSeconds(pc) - WallSeconds(slow);
        // Thirty seconds on top of the same 6209 days: a small error beside the set-back year,
        // which must bring no warning.
        int64_t years0 = WallSeconds(pc) - WallSeconds(right) + 30;
        AddTestDownload(h, MakeDump("OT55", " M.D.Y.  ", {Rec(4, 8, 0, 140)}),
                        "2027-01-03T17:00:00+00:00", &years7);
        AddTestDownload(h, MakeDump("OT66", " M.D.Y.  ", {Rec(5, 8, 0, 150)}),
                        "2027-01-03T17:00:00+00:00", &years0);
    }
    // now is 1996-12-25: OT77 is Bob's, OT88 was Ann's
    RunSteps(db, {{{"person", "add", "Ann"}, 0, "added person 1 Ann\n", ""},
                  {{"person", "add", "Bob"}, 0, "added person 2 Bob\n", ""},
                  {{"assign", "OT77", "Ann", "--until", "1996-06-30"},
                   0,
                   "OT77 is Ann's up to 1996-06-30\n",
                   ""},
                  {{"assign", "OT77", "Bob", "--from", "1996-07-01"},
                   0,
                   "OT77 is Bob's from 1996-07-01 on\n",
                   ""},
                  {{"assign", "OT88", "Ann", "--until", "1996-06-30"},
                   0,
                   "OT88 is Ann's up to 1996-06-30\n",
                   ""}});
    // This run depends on the fixed clock: on 1996-12-25 Bob's open period covers OT77, while
    // Ann's on OT88 ended on 06-30 and leaves it unassigned.
    RunOut r = RunHist(db, {"meters"});
    EXPECT_EQ(r.status, 0);
    // Rows follow the order of the downloads above, not the serials. OT77's drift is 420 seconds
    // over 719 hours, scaled to 720: 420 * 720 / 719 = 420.6, rounded to 421, or +00:07:01. The
    // hour is missing because the two downloads have different UTC offsets. Meters with a single
    // clock read have no drift.
    EXPECT_EQ(r.out, "OT77\tonetouch\tmg/dL\t2\t1996-03-01\t1996-03-30\tBob\t"
                     "1996-03-31T09:00:00+02:00\t+00:07:00\t+00:07:01\n"
                     "OT88\tonetouch\tmg/dL\t1\t1996-03-02\t1996-03-02\tunassigned\t"
                     "1996-03-02T10:00:00+00:00\t-00:03:20\t-\n"
                     "OT99\tonetouch\tmg/dL\t1\t1996-03-03\t1996-03-03\tunassigned\t"
                     "1996-03-03T10:00:00+00:00\t-\t-\n"
                     "OT55\tonetouch\tmg/dL\t1\t1996-03-04\t1996-03-04\tunassigned\t"
                     "2027-01-03T17:00:00+00:00\t+6209d 00:07:00\t-\n"
                     "OT66\tonetouch\tmg/dL\t1\t1996-03-05\t1996-03-05\tunassigned\t"
                     "2027-01-03T17:00:00+00:00\t+6209d 00:00:30\t-\n");
    // Compared whole, so this also proves that OT88, OT99 and OT66 give no warning. For OT55 the
    // 17 years are told apart from the 7 minutes, and the advice keeps the set-back year.
    EXPECT_EQ(r.err,
              "glytab-history: warning: meter OT77's clock was +00:07:00 off the PC's at its "
              "last download; 'glytab-meter clock --set now' sets it\n"
              "glytab-history: warning: meter OT55's clock was +00:07:00 off the PC's at its "
              "last download, beside its year set 17 back; 'glytab-meter clock --set now "
              "--equivalent-year' sets it\n");
    RunOut j = RunHist(db, {"meters", "--json"});
    EXPECT_EQ(j.status, 0);
    // A run of neighbouring fields is searched for, so their order counts too. Offset, error and
    // drift are plain seconds here, not the signed clock form of the table.
    EXPECT_NE(j.out.find("\"serial\":\"OT77\",\"model\":\"onetouch\",\"units\":\"mg/dL\","
                         "\"readings\":2,\"first\":\"1996-03-01\",\"last\":\"1996-03-30\","
                         "\"person\":\"Bob\",\"last_download\":\"1996-03-31T09:00:00+02:00\","
                         "\"clock_offset\":420,\"clock_error\":420,\"drift_per_30_days\":421,"
                         "\"clock_warning\":true}"),
              std::string::npos)
        << j.out;
    // The download time singles out OT88. What the table shows as "unassigned" and "-" is null in
    // JSON.
    EXPECT_NE(j.out.find("\"person\":null,\"last_download\":\"1996-03-02T10:00:00+00:00\","
                         "\"clock_offset\":-200,\"clock_error\":-200,\"drift_per_30_days\":null,"
                         "\"clock_warning\":false"),
              std::string::npos)
        << j.out;
    // The warnings go to stderr in the same words with --json, which keeps stdout free for the
    // JSON.
    EXPECT_EQ(j.err, r.err);
}

} // namespace
