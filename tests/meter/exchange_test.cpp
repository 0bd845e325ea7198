// The command exchange and meter detection against a scripted peer: reply
// letters, line framing and cuts, ESC, receive and send errors, the debug
// trace and the idle-text wait.
#include "fixture.h"
#include "meter/detect.h"
#include "meter/exchange.h"
#include "platform/clock.h"
#include "platform/console/console.h"
#include "serial/port.h"
#include "base/settings.h"
#include <cstring>
#include <string>

using Exchange = PeerTest;

// SendCmd passes over the idle text and consumes the reply letter itself, so RdLine starts right
// behind the F. The 17 characters are the space, the 5 of "SAT" with its quotes, the comma and the
// 10 of the quoted date.
TEST_F(Exchange, SkipsIdleLinesUntilTheReplyLetter)
{
    peer->replies["DMF"] = "INSERT\r\nINSERT\r\nF \"SAT\",\"03/30/96\"\r\n";
    ASSERT_EQ(OpenPort(), 1);
    ASSERT_EQ(SendCmd("DMF", 'F'), 1);
    EXPECT_EQ(peer->cmds.back(), "DMF");
    EXPECT_EQ(RdLine(ReplyBuf, ReplySize), 17);
    EXPECT_STREQ(ReplyBuf, " \"SAT\",\"03/30/96\"");
}

TEST_F(Exchange, LineFraming)
{
    std::string a255(255, 'a');
    // Without idle text the port carries only the scripted reply, so each count below is exact.
    peer->idle = "";
    // Traced through RdLine: the X goes to SendCmd, 255 a's fill the first line, the b is dropped,
    // and "cdef" up to the CR is the next line. The rest yields " one", "two" and an empty line.
    peer->replies["DMX"] = "X" + a255 + "bcdef\r\n one\r\ntwo\r\r";
    ASSERT_EQ(OpenPort(), 1);
    ASSERT_EQ(SendCmd("DMX", 'X'), 1);
    EXPECT_EQ(RdLine(ReplyBuf, ReplySize), 255);
    EXPECT_EQ(std::string(ReplyBuf), a255);
    EXPECT_EQ(RdLine(ReplyBuf, ReplySize), 4); // the 256th character is lost
    EXPECT_STREQ(ReplyBuf, "cdef");
    EXPECT_EQ(RdLine(ReplyBuf, ReplySize), 4); // CR LF ends one line
    EXPECT_STREQ(ReplyBuf, " one");
    EXPECT_EQ(RdLine(ReplyBuf, ReplySize), 3);
    EXPECT_EQ(RdLine(ReplyBuf, ReplySize), 0); // CR CR: an empty line
    EXPECT_STREQ(ReplyBuf, "");
}

TEST_F(Exchange, FullLinesOnlyUpToSizeMinusOne)
{
    peer->idle = "";
    // A 64-byte buffer holds 63 characters and the terminator. The line of 63 b's is therefore
    // full length and accepted, while that of 64 c's returns 0 with its first 63 characters kept.
    peer->replies["DMX"] = "X" + std::string(63, 'b') + "\r" + std::string(64, 'c') + "\r";
    ASSERT_EQ(OpenPort(), 1);
    ASSERT_EQ(SendCmd("DMX", 'X'), 1);
    char line[64];
    EXPECT_EQ(RdFullLine(line, 64), 1);
    EXPECT_EQ(std::string(line), std::string(63, 'b'));
    EXPECT_EQ(RdFullLine(line, 64), 0);
    EXPECT_EQ(std::string(line), std::string(63, 'c'));
}

TEST_F(Exchange, EscDuringReplyWaitIsSilent)
{
    ASSERT_EQ(OpenPort(), 1);
    strcpy(ReplyBuf, "kept");
    // ESC gives up without a message and leaves ReplyBuf alone, unlike the send and receive errors
    // below, which write their text into it.
    EscAfterUs(2000000);
    std::string before = TestScreen();
    EXPECT_EQ(SendCmd("DMF", 'F'), 0); // the peer never answers DMF
    EXPECT_EQ(TestScreen(), before);
    EXPECT_STREQ(ReplyBuf, "kept");
}

TEST_F(Exchange, EscDuringLineGivesEmptyText)
{
    peer->idle = "";
    // No CR follows, so RdLine keeps waiting until the ESC; the characters already received are
    // then discarded rather than returned as a line.
    peer->replies["DMX"] = "X part";
    ASSERT_EQ(OpenPort(), 1);
    ASSERT_EQ(SendCmd("DMX", 'X'), 1);
    EscAfterUs(1000000);
    EXPECT_EQ(RdLine(ReplyBuf, ReplySize), 0);
    EXPECT_STREQ(ReplyBuf, "");
}

TEST(CheckEsc, OtherKeysRingTheBell)
{
    MeterTestStart();
    // Each CheckEsc call takes one waiting key. The letter and the cursor key ring once each and
    // return 0, the third call finds the ESC, and the fourth finds nothing and stays quiet.
    TestKeys("q");
    TestExt(KeyUp);
    TestKey(27);
    EXPECT_EQ(CheckEsc(), 0);
    EXPECT_EQ(CheckEsc(), 0);
    EXPECT_EQ(TestBells(), 2);
    EXPECT_EQ(CheckEsc(), 1);
    EXPECT_EQ(CheckEsc(), 0); // nothing waiting
    EXPECT_EQ(TestBells(), 2);
    MeterTestStop();
}

TEST_F(Exchange, SendErrorsAreShownCentred)
{
    ASSERT_EQ(OpenPort(), 1);
    // The port is open but the peer accepts nothing, so the send runs into its time-out. The
    // queued space dismisses the message.
    peer->takesBytes = false;
    TestKeys(" ");
    EXPECT_EQ(SendCmd("DMF", 'F'), 0);
    EXPECT_STREQ(ReplyBuf, "COM1 send time out error");

    ClosePort(); // a port that is not open
    TestKeysWhenShown("not initialized", " ");
    bool stalled = RunUntilStall([] { SendCmd("DMF", 'F'); });
    EXPECT_FALSE(stalled);
    EXPECT_STREQ(ReplyBuf, "COM1 send port is not initialized.");
    // The text has 34 characters, so centring it in 80 columns leaves (80 - 34) / 2 = 23 spaces
    // before it.
    EXPECT_EQ(TestRowTrim(12), std::string(23, ' ') + "COM1 send port is not initialized.");
    EXPECT_EQ(TestRowTrim(25), "Press any key to continue.");
}

TEST_F(Exchange, ReceiveErrors)
{
    peer->idle = "";
    // No F among these characters, so SendCmd cannot finish on a reply letter before the receive
    // error is met.
    peer->replies["DMF"] = std::string(100, 'z');
    ASSERT_EQ(OpenPort(), 1);
    // An overflow mark set while bytes are waiting, as the driver sets it
    // when 257 characters are held.
    TestOnIdle([] {
        if (ComPort.RxCount > 0)
            ComPort.Overrun = 1;
    });
    TestKeysWhenShown("Error reading", " ");
    EXPECT_EQ(SendCmd("DMF", 'F'), 0);
    EXPECT_STREQ(ReplyBuf, "Error reading command reply: 7");

    // The hook is still installed and unread characters remain, so RdLine meets the overflow as
    // well. It reports it and leaves an empty line, not a partial one.
    TestKeysWhenShown("overflow", " ");
    EXPECT_EQ(RdLine(ReplyBuf, ReplySize), 0);
    EXPECT_STREQ(ReplyBuf, "");
    TestOnIdle(nullptr);

    ClosePort();
    // Unlike the send case above, no key is queued here, so the call is expected to stall with its
    // message on the screen.
    bool stalled = RunUntilStall([] { RdLine(ReplyBuf, ReplySize); });
    EXPECT_TRUE(stalled);
    EXPECT_TRUE(TestShows("COM1 receive port is not initialized."));
}

TEST_F(Exchange, DebugTraceForms)
{
    Settings.debug = 1;
    peer->idle = "";
    // One character of each form: printable ones are traced as they are, control characters as ^
    // and a letter, 0x7f and above as hex. Only what is received appears; the DMX sent does not.
    peer->replies["DMX"] = "X\x7f\xe9\r\nQ\r";
    TraceChar(TraceRestart);
    ASSERT_EQ(OpenPort(), 1);
    ASSERT_EQ(SendCmd("DMX", 'X'), 1);
    RdLine(ReplyBuf, ReplySize);
    RdLine(ReplyBuf, ReplySize);
    EXPECT_STREQ(ReplyBuf, "Q");
    EXPECT_EQ(TestRowTrim(1), "X0x7f0xe9^M^JQ^M");
}

TEST(Trace, WrapsAtTheEdgeAndAboveThePromptLine)
{
    MeterTestStart();
    TraceChar(TraceRestart);
    TraceChar(TraceRestart); // either way: a fresh row 1 next
    // Leaves columns 79 and 80 free. A form that does not fit is moved whole to the next row,
    // never split.
    for (int i = 0; i < 78; i++)
        TraceChar('a');
    TraceChar(0x7f); // 4 wide: does not fit in 79-80
    EXPECT_EQ(TestRowTrim(1), std::string(78, 'a'));
    EXPECT_EQ(TestRowTrim(2), "0x7f");
    // Row 2 already holds the 4 characters of "0x7f", so 76 fill it, and 22 * 80 more fill rows 3
    // to 24.
    for (int i = 0; i < 76 + 22 * 80; i++) // rows 2 to 24 full
        TraceChar('b');
    EXPECT_EQ(TestRowTrim(24), std::string(80, 'b'));
    // Row 25 belongs to the prompt, so the trace must go from row 24 back to row 1 without
    // touching it.
    std::string prompt = TestRow(25);
    TraceChar(1);
    EXPECT_EQ(TestRowTrim(1), "^A"); // back to the top, row cleared
    EXPECT_EQ(TestRow(25), prompt);
    MeterTestStop();
}

// One idle text with the model set before the wait, and what WaitMeter must return and leave in
// Settings.meter. Models are 0 for none yet, 1 for One Touch and 2 for Profile. With flag 1 a
// model already set is the only one accepted; with flag 0 either is, and the setting follows the
// meter found.
struct WaitCase {
    const char* name;
    const char* idle;
    int flag, meterBefore;
    int result, meterAfter;
};

class WaitMeterCases : public PeerTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitMeterCases, RecognisesTheIdleText)
{
    const WaitCase& c = GetParam();
    peer->idle = c.idle;
    Settings.meter = c.meterBefore;
    // Ends the cases whose text is never accepted, which would otherwise wait on. A refused text
    // must leave the model as it was.
    EscAfterUs(3000000);
    EXPECT_EQ(WaitMeter(c.flag), c.result);
    EXPECT_EQ(Settings.meter, c.meterAfter);
}

// A Profile's idle line is told by its digits as well as its text: a 4 in the first position or an
// 8 in the sixth, where this line has 1 and 3, makes it refused.
static const char ProfLine[] = "1,\"\",3,\"INSERT STRIP\r\n";

// The case names become part of the test names, so they must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, WaitMeterCases,
    ::testing::Values(WaitCase{"LowerCaseInsert", "insert\r\n", 1, 0, 1, 1},
                      WaitCase{"InsertSpaceRefused", "INSERT \r\n", 1, 0, 0, 0},
                      WaitCase{"ProfileLine", ProfLine, 1, 0, 1, 2},
                      WaitCase{"ProfileFirstDigit4", "4,\"\",3,\"INSERT STRIP\r\n", 1, 0, 0, 0},
                      WaitCase{"ProfileEightAt6", "1,\"\",8,\"INSERT STRIP\r\n", 1, 0, 0, 0},
                      WaitCase{"OnlyProfileSkipsOneTouch", "INSERT\r\n", 1, 2, 0, 2},
                      WaitCase{"OnlyOneTouchSkipsProfile", ProfLine, 1, 1, 0, 1},
                      WaitCase{"AnyModelWithFlag0", "INSERT\r\n", 0, 2, 1, 1},
                      WaitCase{"ProfileWithFlag0", ProfLine, 0, 1, 1, 2},
                      WaitCase{"NoiseIsSkipped", "x\r\n\r\nINSERT\r\n", 1, 0, 1, 1},
                      WaitCase{
                          "OverlongLineEndsTheWait",
                          "INSERT                                                            \r\n",
                          1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Exchange, WaitScreenAndEscAfterRecognition)
{
    peer->idle = "INSERT\r\nINS"; // the next line never completes
    // An interval of 1000 seconds keeps further idle text away until the ESC at 3 seconds.
    peer->idleEveryUs = 1000000000;
    EscAfterUs(3000000);
    // The first INSERT has already set the model when the ESC arrives, yet the result is 0. A
    // caller must go by the result, not by Settings.meter.
    EXPECT_EQ(WaitMeter(1), 0);
    EXPECT_EQ(Settings.meter, 1);
    EXPECT_EQ(TestRowTrim(12), std::string(30, ' ') + "Waiting on meter");
    EXPECT_EQ(TestRowTrim(25), "Press ESC to exit.");
}

TEST_F(Exchange, SilentMeterWaitsIdlyUntilEsc)
{
    peer->idle = "";
    long long t0 = ClkNowUs();
    // Two minutes on the test clock, in microseconds.
    EscAfterUs(120000000);
    EXPECT_EQ(WaitMeter(1), 0);
    EXPECT_GE(ClkNowUs() - t0, 120000000); // time moved: the wait idled
}

TEST_F(Exchange, LinkLostDuringTheWait)
{
    peer->idle = "INS";
    // The link goes after 1 second and the ESC follows 5 seconds later. In between the wait must
    // neither fail nor show an error. The hook runs many times, so escQueued keeps it to one ESC.
    long long at = ClkNowUs() + 1000000;
    bool escQueued = false;
    TestOnIdle([&] {
        if (ClkNowUs() >= at)
            peer->gone = true;
        if (!escQueued && ClkNowUs() >= at + 5000000) {
            escQueued = true;
            TestKey(27);
        }
    });
    EXPECT_EQ(WaitMeter(1), 0);
    EXPECT_TRUE(TestShows("Waiting on meter"));

    // A command on the lost line: the send times out with its message.
    TestOnIdle(nullptr);
    // The hook is gone but peer->gone is still set, so the line stays dead for this command.
    TestKeysWhenShown("send time out", " ");
    EXPECT_EQ(SendCmd("DMF", 'F'), 0);
    EXPECT_STREQ(ReplyBuf, "COM1 send time out error");
}
