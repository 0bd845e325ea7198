// People, the dated assignments of meters to them, and the readings of
// one person (or of no one) streamed back by those periods.
#include "histtest.h"

#include "history/open.h"
#include "history/people.h"
#include "history/readings.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

namespace {

// 00:00:00 of day d of March 1996, and 23:59:59 of it.
int64_t From(int d) { return WallSeconds({1996, 3, d, 0, 0, 0}); }
// Periods include both ends, so To stops a second short of midnight: To(10) and From(11) adjoin
// without overlapping, which is how a meter passes from one person to the next.
int64_t To(int d) { return WallSeconds({1996, 3, d, 23, 59, 59}); }

// Not a gtest fixture class: each test makes one and calls SetUp itself before using ann or bob.
// db is declared after t, so it is destroyed first, while the folder of its file still exists.
struct Fixture {
    TempDir t{"glytab-history"};
    Db db;
    // Numbers the history gave out, filled by SetUp. Until then they are 0, which in a
    // ReadingQuery means everyone's readings.
    int64_t ann = 0, bob = 0;
    void SetUp()
    {
        ASSERT_TRUE(OpenHistory(db, (t.path / "h.sqlite").string()).ok());
        std::string refused;
        ASSERT_TRUE(AddPerson(db, {0, "Ann", "1950-02-01", "P-1", ""}, &ann, &refused).ok());
        ASSERT_TRUE(AddPerson(db, {0, "Bob", "", "", ""}, &bob, &refused).ok());
        ASSERT_TRUE(refused.empty()) << refused;
    }
    // Writes each assignment as a line such as "OTA Ann 1-8", with days of the month only, so the
    // expected periods have to stay within one month. A person who isn't Ann is printed as Bob.
    std::string Assignments()
    {
        std::vector<HistAssignment> rows;
        EXPECT_TRUE(ListAssignments(db, &rows).ok());
        std::string s;
        for (const HistAssignment& a : rows) {
            // The open end is tested before the conversion, so INT64_MIN and INT64_MAX become "*"
            // and are not turned into a calendar date.
            auto day = [](int64_t v, int64_t open) {
                return v == open ? std::string("*") : std::to_string(WallFromSeconds(v).d);
            };
            s += a.serial + " " + (a.person == ann ? "Ann" : "Bob") + " " +
                 day(a.since, INT64_MIN) + "-" + day(a.until, INT64_MAX) + "\n";
        }
        return s;
    }
};

TEST(People, NamesAndIdentifiersUnique)
{
    Fixture f;
    f.SetUp();
    // The cases run in order on one history. Cleo is refused for P-1 and then added without it, so
    // a refused add must leave nothing behind that holds the name.
    struct Case {
        HistPerson p;
        const char* refused; // "" when added
    } cases[] = {
        {{0, "Ann", "", "", ""}, "a person named Ann is already in the history"},
        {{0, "Cleo", "", "P-1", ""}, "the identifier P-1 is already Ann's"},
        {{0, "", "", "", ""}, "a person needs a name"},
        {{0, "Cleo", "", "", ""}, ""}, // two without an identifier are fine
        {{0, "Dan", "2001-05-06", "", "2026-01-01T00:00:00Z"}, ""},
    };
    for (const Case& c : cases) {
        int64_t id = 0;
        std::string refused;
        // A refusal is not a database failure: the result is still ok, and the reason comes back
        // in refused while id stays 0.
        ASSERT_TRUE(AddPerson(f.db, c.p, &id, &refused).ok());
        EXPECT_EQ(refused, c.refused) << c.p.name;
        EXPECT_EQ(id != 0, !*c.refused) << c.p.name;
    }
    std::vector<HistPerson> all;
    ASSERT_TRUE(ListPeople(f.db, &all).ok());
    std::string names;
    for (const HistPerson& p : all)
        names += p.name + "/" + p.born + "/" + p.ident + " ";
    EXPECT_EQ(names, "Ann/1950-02-01/P-1 Bob// Cleo// Dan/2001-05-06/ ");
    EXPECT_EQ(all[3].added, "2026-01-01T00:00:00Z");
    // 20 is the length of a time written like 2026-01-01T00:00:00Z; the moment itself changes with
    // each run.
    EXPECT_EQ(all[0].added.size(), 20u); // set by the history when not given

    // found and refused answer different questions: a known person with a taken name gives found
    // and a reason, an unknown number such as 99 gives found false.
    bool found = false;
    std::string refused;
    ASSERT_TRUE(RenamePerson(f.db, f.bob, "Ann", &found, &refused).ok());
    EXPECT_TRUE(found);
    EXPECT_EQ(refused, "a person named Ann is already in the history");
    ASSERT_TRUE(RenamePerson(f.db, f.bob, "Bob", &found, &refused).ok()); // its own name
    EXPECT_EQ(refused, "");
    ASSERT_TRUE(RenamePerson(f.db, f.bob, "Robert", &found, &refused).ok());
    EXPECT_EQ(refused, "");
    ASSERT_TRUE(RenamePerson(f.db, 99, "Zed", &found, &refused).ok());
    EXPECT_FALSE(found);

    // by name, then identifier, then number
    for (auto [text, want] :
         std::vector<std::pair<std::string, std::string>>{{"Robert", "Robert"},
                                                          {"P-1", "Ann"},
                                                          {std::to_string(f.bob), "Robert"},
                                                          {"Bob", ""},
                                                          {"77", ""},
                                                          {"", ""}}) {
        // An empty text finds no one, although three people have an empty identifier, and Bob
        // finds no one since the rename to Robert.
        HistPerson p;
        ASSERT_TRUE(FindPerson(f.db, text, &p, &found).ok());
        EXPECT_EQ(found ? p.name : "", want) << text;
    }
}

// Each step in turn over one history: what it refuses, and the
// assignments after them all.
TEST(Assign, PeriodsOverlapsAndMovedMeters)
{
    Fixture f;
    f.SetUp();
    // Both ends are inclusive, and INT64_MIN or INT64_MAX leaves one open. The order matters, as
    // each step meets what the earlier ones stored: Bob's 5-12 is refused because Ann still has
    // 1-10 then.
    struct Step {
        const char* serial;
        bool bob;
        int64_t since, until;
        const char* refused;
    } steps[] = {
        {"OTA", false, From(1), To(10), ""},
        {"OTA", true, From(11), INT64_MAX, ""}, // passed on to Bob the next day
        {"OTA", true, From(5), To(12), "OTA is Ann's from 1996-03-01 to 1996-03-10"},
        {"OTA", false, From(10), To(11), "OTA is Bob's from 1996-03-11 on"},
        {"OTA", false, From(1), To(8), ""}, // Ann's period again: replaced
        {"OTB", false, INT64_MIN, To(3), ""},
        {"OTB", true, From(3), To(3), "OTB is Ann's up to 1996-03-03"},
        {"OTB", true, From(4), To(2), "the period ends before it begins"},
        {"OTC", true, INT64_MIN, INT64_MAX, ""}, // a meter not downloaded yet
        {"OTC", false, From(20), To(20), "OTC is Bob's at any time"},
        {"", false, From(1), To(2), "an assignment needs a meter's serial number"},
    };
    for (const Step& s : steps) {
        HistAssignment a;
        a.serial = s.serial;
        a.person = s.bob ? f.bob : f.ann;
        a.since = s.since;
        a.until = s.until;
        int64_t id = 0;
        std::string refused;
        ASSERT_TRUE(Assign(f.db, a, &id, &refused).ok());
        EXPECT_EQ(refused, s.refused) << s.serial << " " << s.since;
    }
    // Ann's OTA period ends on the 8th, not the 10th, so the fifth step replaced the first instead
    // of adding a second row. The refused steps left no rows.
    EXPECT_EQ(f.Assignments(), "OTA Ann 1-8\n"
                               "OTA Bob 11-*\n"
                               "OTB Ann *-3\n"
                               "OTC Bob *-*\n");
    // OTD is in no other assignment, so the unknown person is the reason left for refusing it.
    HistAssignment ghost;
    ghost.serial = "OTD";
    ghost.person = 99;
    int64_t id = 0;
    std::string refused;
    ASSERT_TRUE(Assign(f.db, ghost, &id, &refused).ok());
    EXPECT_EQ(refused, "there is no person 99");

    // The times sit on the edges of the periods: the last second of the 8th is still Ann's, the
    // 9th and 10th belong to no one, and Bob begins with the first second of the 11th.
    struct Who {
        const char* serial;
        int64_t at;
        const char* name;
    } who[] = {{"OTA", From(1), "Ann"},   {"OTA", To(8), "Ann"},    {"OTA", From(9), ""},
               {"OTA", To(10), ""},       {"OTA", From(11), "Bob"}, {"OTA", INT64_MAX, "Bob"},
               {"OTB", INT64_MIN, "Ann"}, {"OTB", From(4), ""},     {"OTX", From(1), ""}};
    for (const Who& w : who) {
        HistPerson p;
        bool found = false;
        ASSERT_TRUE(PersonOfMeter(f.db, w.serial, w.at, &p, &found).ok());
        EXPECT_EQ(found ? p.name : "", w.name) << w.serial << " " << w.at;
    }
}

// Lists the readings as serial/day in the cursor's order. The day is the one on the meter's clock,
// while periods go by true time, so a reading can appear under a day outside the person's period.
// Person 0 takes everyone's, PersonNobody those that fall in no one's period.
std::string Days(Db& db, int64_t person)
{
    ReadingQuery q;
    q.person = person;
    ReadingCursor c;
    EXPECT_TRUE(OpenReadings(db, q, &c).ok());
    std::string s;
    Reading r;
    bool got = false;
    while (NextReading(&c, &r, &got).ok() && got)
        s += r.serial + "/" + std::to_string(r.meter.d) + " ";
    return s;
}

// A meter moved from Ann to Bob on the 28th, with a day no one had it;
// another meter no one's; the periods by the readings' true time.
TEST(Assign, ReadingsOfAPersonByThePeriods)
{
    Fixture f;
    f.SetUp();
    EXPECT_EQ(Days(f.db, f.ann), "");
    HistDownload a =
        FormDownload(MgUs,
                     {FormLine(MgUs, 29, 8, 0, "  120 "), FormLine(MgUs, 28, 0, 30, "  110 "),
                      FormLine(MgUs, 27, 12, 0, "  100 "), FormLine(MgUs, 26, 23, 50, "   90 ")},
                     "OTA");
    a.hasClock = true;
    a.clockOffset = -3600; // the meter an hour ahead: 28 00:30 is the 27th
    ASSERT_TRUE(AddDownload(f.db, a).result.ok());
    ASSERT_TRUE(AddDownload(f.db, FormDownload(MgUs, {FormLine(MgUs, 27, 9, 0, "  130 ")}, "OTB"))
                    .result.ok());
    // Readings alone give Ann nothing; until a period is assigned they are all no one's.
    EXPECT_EQ(Days(f.db, f.ann), "");
    // In true time these are 26 22:50, 27 09:00, 27 11:00, 27 23:30 and 29 07:00. OTB has no clock
    // offset, so its 09:00 stands and comes before OTA's noon.
    EXPECT_EQ(Days(f.db, PersonNobody), "OTA/26 OTB/27 OTA/27 OTA/28 OTA/29 ");
    int64_t id = 0;
    std::string refused;
    ASSERT_TRUE(Assign(f.db, {0, "OTA", f.ann, From(1), To(26), ""}, &id, &refused).ok());
    ASSERT_TRUE(Assign(f.db, {0, "OTA", f.bob, From(28), INT64_MAX, ""}, &id, &refused).ok());
    ASSERT_TRUE(refused.empty()) << refused;
    EXPECT_EQ(Days(f.db, f.ann), "OTA/26 ");                      // 26 23:50 meter is 22:50 true
    // OTA/28 is missing here because its true time, 27 23:30, is half an hour before Bob's period;
    // by the meter's clock it would be his.
    EXPECT_EQ(Days(f.db, f.bob), "OTA/29 ");                      // 29 08:00 meter, 07:00 true
    EXPECT_EQ(Days(f.db, PersonNobody), "OTB/27 OTA/27 OTA/28 "); // the 27th no one's
    // Person 0 gives the three lists above merged, each reading once.
    EXPECT_EQ(Days(f.db, 0), "OTA/26 OTB/27 OTA/27 OTA/28 OTA/29 ");
}

} // namespace
