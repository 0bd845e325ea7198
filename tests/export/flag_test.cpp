// Readings set aside: the history's list keeps them with their flag and
// reason in the last two columns; Nightscout is told nothing of them.
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "export/csv.h"
#include "export/nightscout.h"
#include "reading/flag.h"

static Reading Glucose(int flag, const std::string& reason)
{
    Reading r;
    r.serial = "OT1";
    r.meter = {2026, 3, 14, 8, 5, 0};
    r.hasValue = r.mgdlKnown = true;
    r.value = r.mgdl = 120;
    r.flag = flag;
    r.flagReason = reason;
    return r;
}

// The row's end after the serial: clock, flag, reason; a reason a
// spreadsheet would take for a formula, or that holds a comma, kept as
// one text field; a file's list has no such columns.
TEST(ExportFlags, CsvLastColumns)
{
    struct Case {
        int flag;
        const char* reason;
        const char* end;
    } cases[] = {
        {FlagNone, "", ",OT1,meter,,\r\n"},
        {FlagNotPerson, "her sister's", ",OT1,meter,not-this-person,her sister's\r\n"},
        {FlagControl, "=HYPERLINK(\"x\")",
         ",OT1,meter,control-solution,\"'=HYPERLINK(\"\"x\"\")\"\r\n"},
        {FlagError, "dirty, wet strip", ",OT1,meter,error,\"dirty, wet strip\"\r\n"},
    };
    ExportTime t = ExportTimeOf(Glucose(FlagNone, ""), true);
    for (const Case& c : cases) {
        std::string row;
        CsvRow(Glucose(c.flag, c.reason), t, CsvClock, &row);
        ASSERT_GE(row.size(), strlen(c.end));
        EXPECT_EQ(row.substr(row.size() - strlen(c.end)), c.end) << row;
    }
    EXPECT_EQ(CsvHeader(CsvClock).substr(CsvHeader(CsvClock).find(",serial")),
              ",serial,clock,flag,flag_reason\r\n");
    std::string plain;
    CsvRow(Glucose(FlagTest, "x"), t, 0, &plain);
    EXPECT_EQ(plain.substr(plain.size() - 6), ",OT1\r\n");
}

// A reading set aside keeps its kind, so that the seconds rule still
// counts it (the writers leave its items out), and the text says so.
TEST(ExportFlags, NightscoutKeepsTheirPlace)
{
    for (int f = FlagNone; f < FlagKinds; ++f)
        EXPECT_EQ(NsKindOf(Glucose(f, "")), NsEntry) << FlagName(f);
    int counts[RdCarb + 1] = {};
    counts[RdHigh] = 1;
    EXPECT_EQ(LeftOutText(counts, 2), "1 high, 2 set aside");
    EXPECT_EQ(LeftOutText(counts, 0), "1 high");
}
