// The meter protocol's pure parts: idle-text recognition, the date and
// time entry, the status replies and the marker.
#include "meter/change.h"
#include "base/convert.h"
#include "meter/clock.h"
#include "meter/detect.h"
#include "meter/exchange.h"
#include "meter/status.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

// Calls the parsing and checking functions directly with literal texts, without a port, screen or
// simulator. Tables pair an input with the expected verdict and, where there is one, the text
// produced. Several functions work through shared state: the status parsers write MeterStatus,
// ParseMarker takes its input from ReplyBuf, and ChkDateTime changes MonthDays. Tests that depend
// on old contents therefore set them before the call.
TEST(MeterIdle, OneTouchWholeLineAnyCase)
{
    // Padding is part of the match: "IN" followed by four spaces is idle text but "IN" alone is
    // not, and "INSERT" with a space added fails too.
    struct {
        const char* line;
        int ok;
    } cases[] = {
        {"INSERT", 1}, {"insert", 1},  {"Insert.", 1}, {"INSER. ", 1}, {"IN    ", 1}, {"einleg", 1},
        {")))   ", 1}, {"INSERT ", 0}, {"INSER.", 0},  {"IN", 0},      {"", 0},       {")))", 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(IsOneTouchIdle(c.line), c.ok) << '"' << c.line << '"';
}

// The text after the third comma must open with a quote but need not close with one. It is
// compared by its start, in either case, and spaces before it are passed over, as in "  IN  ".
TEST(MeterIdle, ProfileLayoutAndPrefixes)
{
    struct {
        const char* line;
        int ok;
    } cases[] = {
        {"1,\"\",3,\"INSERT STRIP", 1},
        {"0,\"\",0,\"insert", 1},
        {"3,\"\",7,\"W<OZYC\"", 1}, // punctuation compared byte for byte
        {"3,\"\",7,\"w<ozyc", 1},
        {"2,\"\",5,\"  IN  \"", 1},
        {"2,\"\",5,\")))", 1},
        {"2,\"\",5,\"BA^TE", 1},
        {"2,\"\",5,\"BA^T", 0},         // shorter than the prefix
        {"4,\"\",3,\"INSERT STRIP", 0}, // first digit 4
        {"1,\"\",8,\"INSERT STRIP", 0}, // 8 in position 6
        {"1,\"\"3,\"INSERT", 0},
        {"1,\"\",3,INSERT", 0},
        {"1,\"\",3,\"STRIP", 0},
        {"INSERT", 0},
        {"1", 0},
        {"", 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(IsProfileIdle(c.line), c.ok) << c.line;
}

// end is left on the first character that is not a digit. With no digits the value is 0 and end
// stays at the start, which lets a time such as ":05" mean hour 0. The value wraps at 65536, so
// 65537 comes back as 1.
TEST(MeterClock, ScanDecIsSixteenBit)
{
    const char* end;
    EXPECT_EQ(ScanDec("123/", &end), 123);
    EXPECT_EQ(*end, '/');
    EXPECT_EQ(ScanDec(":05", &end), 0);
    EXPECT_EQ(*end, ':');
    EXPECT_EQ(ScanDec("65537", &end), 1);
}

TEST(MeterClock, DateTimeEntries)
{
    // Two-digit years 84 to 99 and 00 to 14 are the accepted range, tested at both edges: 83 and
    // 15 fail. 00 counts as a leap year. A missing hour or minute number reads as 0 as long as its
    // colon is there, and a closing colon is allowed while a closing space is not.
    struct {
        const char* text;
        const char* cmd;
    } cases[] = {
        {"2/29/00 12:00", "DMT02/29/00 12:00:00"},
        {"2/29/01 12:00", nullptr},
        {"2/30/96 8:00", nullptr},
        {"4/31/96 8:00", nullptr},
        {"2/29/96 8:00", "DMT02/29/96 08:00:00"},
        {"1/5/96 8:05", "DMT01/05/96 08:05:00"},
        {"12/31/99 23:59:59", "DMT12/31/99 23:59:59"},
        {"1/5/50 8:05", nullptr},
        {"1/5/15 8:05", nullptr},
        {"1/5/83 8:05", nullptr},
        {"1/5/14 8:05", "DMT01/05/14 08:05:00"},
        {"1/5/84 8:05", "DMT01/05/84 08:05:00"},
        {"1/5/1996 8:05", "DMT01/05/1996 08:05:00"},
        {"1/5/96 :05", "DMT01/05/96 00:05:00"},
        {"1/5/96 8:", "DMT01/05/96 08:00:00"},
        {"1/5/96 8:05:", "DMT01/05/96 08:05:00"},
        {"1/5/96  8:05", nullptr}, // two spaces
        {"1/5/96 8:05 ", nullptr},
        {"1/5/96 24:00", nullptr},
        {"1/5/96 8:60", nullptr},
        {"1/5/96 8:05:60", nullptr},
        {"13/5/96 8:05", nullptr},
        {"0/5/96 8:05", nullptr},
        {"1/0/96 8:05", nullptr},
        {"1/32/96 8:05", nullptr},
        {"1-5-96 8:05", nullptr},
        {"1/5/96", nullptr},
        {"", nullptr},
    };
    for (auto& c : cases) {
        char cmd[40] = "";
        int ok = ChkDateTime(c.text, cmd);
        EXPECT_EQ(ok, c.cmd != nullptr) << c.text;
        // The text is compared only when an entry was rightly accepted; a wrong verdict has
        // already been reported above.
        if (c.cmd && ok) {
            EXPECT_STREQ(cmd, c.cmd) << c.text;
        }
    }
}

// MonthDays[1] is shared and is rewritten only by a February date: 2/1/96 makes it 29 and 2/1/97
// makes it 28. A March date leaves it at 28 although 96 is a leap year, so the order of these
// calls matters.
TEST(MeterClock, FebruaryLengthFollowsTheLastFebruaryDate)
{
    char cmd[40];
    ASSERT_TRUE(ChkDateTime("2/1/96 8:00", cmd));
    EXPECT_EQ(MonthDays[1], 29);
    ASSERT_TRUE(ChkDateTime("2/1/97 8:00", cmd));
    EXPECT_EQ(MonthDays[1], 28);
    ASSERT_TRUE(ChkDateTime("3/1/96 8:00", cmd));
    EXPECT_EQ(MonthDays[1], 28);
}

TEST(MeterStatus, AllOptionsReply)
{
    ClearStatus();
    // Each item is a letter and one character of value. S holds the calibration code less one as a
    // hex digit, so S9 is stored as "10" and SF below as "16".
    ASSERT_EQ(ParseAllOptions("?,B0,C1,D1,E1,I0,L7,P1,R3,S9,T1,U0,X0"), 1);
    const MeterStatusRec& s = MeterStatus;
    EXPECT_STREQ(s.Beeper, "BEEP");
    EXPECT_STREQ(s.CommMode, "RS-232");
    EXPECT_STREQ(s.DateFmt, " D.M.Y.  ");
    EXPECT_STREQ(s.EvtAverages, " AVGS ");
    EXPECT_STREQ(s.InsulinPrompt, "NOINSL");
    EXPECT_STREQ(s.Language, "DEUTS. ");
    EXPECT_STREQ(s.Punct, "COMMA ");
    EXPECT_STREQ(s.MeterBaud, "9600");
    EXPECT_STREQ(s.CalCode, "10");
    EXPECT_STREQ(s.TimeFmt, "24:00 ");
    EXPECT_STREQ(s.Units, "MG/DL ");
    EXPECT_STREQ(s.XlatLang, "ENGL.  ");
    EXPECT_STREQ(LangName(s.Language), "German");

    // The record is not cleared in between: this reply has to replace the values left by the
    // first.
    ASSERT_EQ(ParseAllOptions("?,B1,D0,E0,I1,P0,T0,U1,SF,LJ"), 1);
    EXPECT_STREQ(s.Beeper, "NOBEEP");
    EXPECT_STREQ(s.DateFmt, " M.D.Y.  ");
    EXPECT_STREQ(s.EvtAverages, "NOAVGS");
    EXPECT_STREQ(s.InsulinPrompt, " INSL ");
    EXPECT_STREQ(s.Punct, "DEC PT");
    EXPECT_STREQ(s.TimeFmt, "AM/PM ");
    EXPECT_STREQ(s.Units, "MMOL/L");
    EXPECT_STREQ(s.CalCode, "16");
    EXPECT_STREQ(s.Language, "BRIT  ");
}

TEST(MeterStatus, AllOptionsOddValues)
{
    ClearStatus();
    // Planted values show that the refused items leave their fields as they were.
    strcpy(MeterStatus.CalCode, "5");
    strcpy(MeterStatus.Language, "ENGL.  ");
    // Lower-case and unknown values store nothing; a cut-off item is safe.
    ASSERT_EQ(ParseAllOptions("?,Sa,LZ,Q1,B"), 1);
    EXPECT_STREQ(MeterStatus.CalCode, "5");
    EXPECT_STREQ(MeterStatus.Language, "ENGL.  ");
    // B at the end of the reply has no value; anything but B0 is taken as NOBEEP.
    EXPECT_STREQ(MeterStatus.Beeper, "NOBEEP");
    // A reply that does not begin with "?," is refused whole, even for one leading space.
    EXPECT_EQ(ParseAllOptions(" ?,B0"), 0);
    EXPECT_EQ(ParseAllOptions("?B0"), 0);
    EXPECT_EQ(ParseAllOptions(""), 0);
}

TEST(MeterStatus, MarkerReplies)
{
    // The number must follow a space, so "25" at the very start gives an empty marker, though
    // still with result 1. Digits end at the next space, and at most 15 are kept. Another
    // character after the space makes the call fail.
    struct {
        const char* reply;
        int ok;
        const char* marker;
    } cases[] = {
        {"   25", 1, "25"}, {" 2 5", 1, "2"},
        {" 250", 1, "250"}, {"25", 1, ""},
        {"\"25\"", 1, ""},  {"", 1, ""},
        {"  ", 1, ""},      {" 12x", 0, ""},
        {" x", 0, ""},      {" 1234567890123456789", 1, "123456789012345"},
    };
    for (auto& c : cases) {
        // The old marker must go in every case, including the failed ones, so 99 is put back
        // before each call.
        strcpy(MeterStatus.DataMarker, "99");
        strcpy(ReplyBuf, c.reply);
        EXPECT_EQ(ParseMarker(), c.ok) << '"' << c.reply << '"';
        EXPECT_STREQ(MeterStatus.DataMarker, c.marker) << '"' << c.reply << '"';
    }
}

TEST(MeterStatus, LanguageNamesAndQuotedCopies)
{
    // Case is ignored but the padding is not: "ENGL." without its two spaces is unknown. An
    // unknown name gives "" and not a null pointer.
    EXPECT_STREQ(LangName("ENGL.  "), "English");
    EXPECT_STREQ(LangName("engl.  "), "English");
    EXPECT_STREQ(LangName("ENGL."), "");
    EXPECT_STREQ(LangName(""), "");
    EXPECT_STREQ(LangName("E^^/KA"), "Greek");
    EXPECT_STREQ(LangName("BRIT  "), "British");

    char dst[16];
    // Copying ends at the quote, at the end of the text or when the buffer is full; a size of 16
    // leaves room for 15 characters and the terminator.
    CopyQuoted("BEEP\" tail", dst, 16);
    EXPECT_STREQ(dst, "BEEP");
    CopyQuoted("0123456789ABCDEFGH", dst, 16);
    EXPECT_STREQ(dst, "0123456789ABCDE");
    CopyQuoted("", dst, 16);
    EXPECT_STREQ(dst, "");
}

// Reading stops at the first character that does not belong to the number, so "12a" is 12, and
// text without digits is 0. Callers cannot tell that 0 from a typed one.
TEST(MeterChange, AnswerNumbers)
{
    struct {
        const char* text;
        int n;
    } cases[] = {
        {"10", 10}, {" 16", 16}, {"-1", -1}, {"+7", 7}, {"abc", 0}, {"", 0}, {"12a", 12},
    };
    for (auto& c : cases)
        EXPECT_EQ(AnswerNum(c.text), c.n) << c.text;
    EXPECT_GT(AnswerNum("99999999999999"), 250); // no overflow into range
}
