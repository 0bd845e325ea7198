// How single replies are taken apart on the screens and in the status
// record: the clock line, the version, the serial number and quoted items.
#include "fixture.h"
#include "meter/clock.h"
#include "meter/status.h"
#include "base/settings.h"
#include <cstring>
#include <functional>
#include <string>

using Replies = PeerTest;

// Sends scripted replies through the port and the real readers, then checks what reaches the
// screen or the status record. The peer looks up its answer by command, so a case stores the reply
// first and calls the reader afterwards. ReadMeterTime ends by waiting for a key, which is why one
// is tied to its prompt before each call.
TEST_F(Replies, ClockLineShown)
{
    struct {
        const char* reply;
        const char* shown;
    } cases[] = {
        {"F \"SAT\",\"03/30/96\",\"08:30:00\"\r", " SAT,03/30/96,08:30:00"},
        {"FF \"SAT\"\r", "SAT"}, // a second F and its space go
        {"FFSAT\r", "SAT"},
        {"F\"A\"B\"\r", "AB"},
        {"F\r", ""},
    };
    for (auto& c : cases) {
        peer->replies["DMF"] = c.reply;
        TestKeysWhenShown("Press any key to exit.", " ");
        ReadMeterTime();
        std::string want = std::string(21, ' ') + c.shown;
        // TestRowTrim drops spaces at the end, so the expected text must lose them too; for the
        // reply "F" all 21 go and an empty row is expected.
        while (!want.empty() && want.back() == ' ')
            want.pop_back();
        EXPECT_EQ(TestRowTrim(12), want) << c.reply;
    }
}

TEST_F(Replies, ClockShownAtMost63Characters)
{
    // Quotes are left out without counting; the text runs on to row 13.
    peer->replies["DMF"] = "FF" + std::string(70, '"') + std::string(70, 'x') + "\r";
    TestKeysWhenShown("Press any key to exit.", " ");
    ReadMeterTime();
    // The text starts in column 22, which leaves 59 columns in the row; the other 4 of the 63
    // characters go to the next one.
    EXPECT_EQ(TestRowTrim(12), std::string(21, ' ') + std::string(59, 'x'));
    EXPECT_EQ(TestRowTrim(13), "xxxx");
}

TEST_F(Replies, StatusReplies)
{
    Settings.meter = 2;
    // The peer's idle line has the layout that IsProfileIdle accepts.
    peer->idle = "1,\"\",3,\"INSERT STRIP\r\n";
    // The version is kept up to its second space and to 22 characters at most, so a space right
    // after the question mark costs it the date. The serial number is kept to 14 characters.
    // Without an opening quote both quoted readers fail, but GetSerial leaves the field alone
    // while GetStatusItem empties it.
    struct {
        const char* cmd;
        const char* reply;
        std::function<int()> read;
        int ok;
        char* field;
        const char* want;
    } cases[] = {
        {"DM?", "? V2.11 03/15/95\r", GetVersion, 1, MeterStatus.SwVersion, " V2.11"},
        {"DM?", "?V2.11 03/15/95 X\r", GetVersion, 1, MeterStatus.SwVersion, "V2.11 03/15/95"},
        {"DM?", "?0123456789012345678901234\r", GetVersion, 1, MeterStatus.SwVersion,
         "0123456789012345678901"},
        {"DM@", "@ \"ABC123\"\r", GetSerial, 1, MeterStatus.SerialNo, "ABC123"},
        {"DM@", "@ \"ABCDEFGHIJKLMNOPQ\r", GetSerial, 1, MeterStatus.SerialNo, "ABCDEFGHIJKLMN"},
        {"DM@", "@ ABC\r", GetSerial, 0, MeterStatus.SerialNo, "old"},
        {"DMSB?", "B \"NOBEEP\"\r", [] { return GetStatusItem('B', MeterStatus.Beeper); }, 1,
         MeterStatus.Beeper, "NOBEEP"},
        {"DMSB?", "B NOBEEP\r", [] { return GetStatusItem('B', MeterStatus.Beeper); }, 0,
         MeterStatus.Beeper, ""},
        {"DMSS?", "S \"10\"\r", [] { return GetStatusItem('S', MeterStatus.CalCode); }, 1,
         MeterStatus.CalCode, "10"},
    };
    for (auto& c : cases) {
        // A known old value tells a field that was left alone from one that was emptied.
        strcpy(c.field, "old");
        peer->replies[c.cmd] = c.reply;
        EXPECT_EQ(c.read(), c.ok) << c.reply;
        EXPECT_STREQ(c.field, c.want) << c.reply;
        EXPECT_EQ(peer->cmds.back(), c.cmd);
    }
}
