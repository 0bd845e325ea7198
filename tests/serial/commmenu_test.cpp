// The communications menu and the port's opening, on the test console.
#include "serialfix.h"
#include "serial/commmenu.h"
#include "serial/linenote.h"
#include "platform/uart/hostfactory.h"
#include "platform/console/console.h"
#include "platform/process.h"
#include "platform/pc.h"
#include "base/progname.h"
#include "base/settings.h"
#include <cstring>
#include "ui/screen.h"

namespace {

// CommMenu() keeps control until an exit key, so a test queues its keys first, runs the menu, and
// then reads the settings and the screen, which still shows the last drawing.
class CommMenuTest : public SerialTest {
  protected:
    // One visit of the menu: the keys, then X.
    void Visit(const char* keys)
    {
        TestKeys(keys);
        TestKeys("x");
        CommMenu();
        // A key left over means the menu closed before it had read the whole script.
        EXPECT_EQ(TestKeysLeft(), 0);
    }
    // The text of a row from column 20, the columns before it blank.
    static std::string At20(int row)
    {
        std::string r = TestRowTrim(row);
        // Column 20 is index 19, so the first 19 characters must be blank. A row that is too short
        // or starts further left comes back whole in angle brackets, which matches no expected
        // text and shows the real row in the failure; an empty row gives "<>".
        if (r.size() < 20 || r.substr(0, 19) != std::string(19, ' '))
            return "<" + r + ">";
        return r.substr(19);
    }
};

TEST_F(CommMenuTest, DefaultScreen)
{
    Visit("");
    const struct {
        int row;
        const char* text;
    } rows[] = {
        {2, "Communications parameters:"},
        {4, "A - Port Address: 0x03f8"},
        {6, "B - Baud rate: 9600"},
        {8, "C - COM port: 1"},
        {10, "D - stop waiting for DSR (currently waiting)"},
        {12, "F - Frame size: 8"},
        {14, "I - IRQ: 4"},
        {16, "P - Parity: none"},
        {18, "S - Start/stop bits: 1"},
        {20, "X - eXit"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(At20(r.row), r.text) << "row " << r.row;
    // The device line is a continuation of the address item and is indented to column 24, so At20
    // would return it with four leading blanks.
    EXPECT_EQ(TestRowTrim(5), std::string(23, ' ') + "device: /dev/fake0");
    for (int row : {1, 3, 21, 22, 23, 24})
        EXPECT_EQ(TestRowTrim(row), "") << "row " << row;
    EXPECT_EQ(TestRowTrim(25), "Press ESC to exit.");
}

// Each key redraws its row in place: the next key is only pressed once the
// screen shows the row's new text.
TEST_F(CommMenuTest, KeysCycleTheSettings)
{
    // The texts in shown are what the row must read after the first press, the second and so on.
    // The last "c" cases follow one key through the address, IRQ and device rows, which change
    // along with the port.
    const struct {
        const char* key;
        int row;
        std::vector<std::string> shown;
    } cases[] = {
        {"i", 14, {"I - IRQ: 3", "I - IRQ: 4", "I - IRQ: 5", "I - IRQ: 7", "I - IRQ: 3"}},
        {"B",
         6,
         {"B - Baud rate: 2400", "B - Baud rate: 1200", "B - Baud rate: 300",
          "B - Baud rate: 9600"}},
        {"d",
         10,
         {"D - start waiting for DSR (currently not waiting)",
          "D - stop waiting for DSR (currently waiting)"}},
        {"F", 12, {"F - Frame size: 7", "F - Frame size: 8"}},
        {"p", 16, {"P - Parity: even", "P - Parity: odd", "P - Parity: none"}},
        {"s", 18, {"S - Start/stop bits: 2", "S - Start/stop bits: 1"}},
        {"c", 8, {"C - COM port: 2", "C - COM port: 3", "C - COM port: 4", "C - COM port: 1"}},
        {"c",
         4,
         {"A - Port Address: 0x02f8", "A - Port Address: (none)", "A - Port Address: (none)",
          "A - Port Address: 0x03f8"}},
        {"c", 14, {"I - IRQ: 3", "I - IRQ: 4", "I - IRQ: 3", "I - IRQ: 4"}},
        {"c",
         5,
         {"    device: /dev/fake1", "    device: none", "    device: none",
          "    device: /dev/fake0"}},
    };
    for (const auto& c : cases) {
        // The other settings come full circle within their case, but the "i" case ends on an
        // explicit IRQ 3. Without this reset the later "c" case would keep that 3 instead of
        // following the port through 3, 4, 3, 4.
        Settings.irq = 0;
        TestKeys(c.key);
        // A shown text releases the same key again, and the last one releases x. For "s": the
        // first press gives 2 bits, that text presses s again, which gives 1 bit, and that text
        // leaves the menu.
        for (size_t i = 0; i < c.shown.size(); i++)
            TestKeysWhenShown(c.shown[i].c_str(), i + 1 < c.shown.size() ? c.key : "x");
        CommMenu();
        EXPECT_EQ(TestKeysLeft(), 0) << c.key;
        EXPECT_EQ(At20(c.row), c.shown.back()) << c.key;
    }
    EXPECT_EQ(TestBells(), 0);
}

TEST_F(CommMenuTest, ExplicitIrqAndAddressStayWithThePort)
{
    // With both values left at 0, COM2 would show IRQ 3 and 0x02f8; values set by the user must
    // survive the change of port.
    Settings.irq = 5;
    Settings.portaddr = 0x2e8;
    Visit("c");
    EXPECT_EQ(At20(8), "C - COM port: 2");
    EXPECT_EQ(At20(14), "I - IRQ: 5");
    EXPECT_EQ(At20(4), "A - Port Address: 0x02e8");
}

TEST_F(CommMenuTest, LeavingAndStrayKeys)
{
    for (const char* k : {"\x1b", "X", "x"}) {
        TestKeys(k);
        CommMenu();
        EXPECT_EQ(TestKeysLeft(), 0);
    }
    TestKeys("q7");
    TestExt(KeyPgUp); // 73, the code of 'I', is thrown away
    TestKeys("x");
    CommMenu();
    // One bell each for q, 7 and PgUp. Had the second half of PgUp been read as I, there would be
    // fewer bells and the IRQ would have moved from 0 to 3.
    EXPECT_EQ(TestBells(), 3);
    EXPECT_EQ(Settings.irq, 0);
}

TEST_F(CommMenuTest, ProfileLocksTheLineSettings)
{
    // With a meter that has a profile, the four line settings lose their key letters, and row 1
    // carries the profile's title.
    Settings.meter = 2;
    Visit("");
    EXPECT_EQ(At20(6), "Baud rate: 9600");
    EXPECT_EQ(At20(12), "Frame size: 8");
    EXPECT_EQ(At20(16), "Parity: none");
    EXPECT_EQ(At20(18), "Start/stop bits: 1");
    EXPECT_EQ(TestRowTrim(1), " Profile");

    const struct {
        const char* key;
        const char* item;
    } locked[] = {
        {"b", "baud rate."},
        {"F", "frame size."},
        {"p", "parity."},
        {"S", "start/stop bits."},
    };
    for (const auto& [key, item] : locked) {
        std::string shown = std::string("Can't change Profile ") + item;
        std::string row11;
        TestKeys(key);
        TestKeysWhenShown(shown.c_str(), " ");
        // The message is gone again by the time CommMenu() returns, so row 11 has to be copied
        // from the idle callback while the text is up.
        TestOnIdle([&] {
            if (TestShows(shown.c_str()))
                row11 = TestRowTrim(11);
        });
        TestKeys("x");
        CommMenu();
        // The callback holds references to shown and row11, which end with this pass of the loop,
        // so it must be removed before then.
        TestOnIdle(nullptr);
        EXPECT_EQ(row11, std::string(19, ' ') + shown);
        EXPECT_EQ(At20(20), "X - eXit"); // the whole menu again
    }
    EXPECT_EQ(Settings.baudrate, 0);
    EXPECT_EQ(Settings.framesize, 8);
    EXPECT_EQ(Settings.parity, 0);
    EXPECT_EQ(Settings.startstop, 1);

    // Port, DSR and IRQ are not part of the profile and still answer their keys.
    Visit("cdi");
    EXPECT_EQ(At20(8), "C - COM port: 2");
    EXPECT_EQ(At20(10), "D - start waiting for DSR (currently not waiting)");
    EXPECT_EQ(At20(14), "I - IRQ: 3");
}

TEST_F(CommMenuTest, AddressEntry)
{
    Settings.comport = 2; // COM3: the BIOS lists none
    // The cases build on one another: the address 3f8 entered first must outlast the empty, the
    // bad and the cancelled answer, until "0" clears it.
    const struct {
        const char* answer;
        unsigned addr;
        const char* row4;
        bool bad;
    } cases[] = {
        {"3f8\r", 0x3f8, "A - Port Address: 0x03f8", false},
        {"\r", 0x3f8, "A - Port Address: 0x03f8", false}, // empty: nothing changes
        {"3g8\r", 0x3f8, "A - Port Address: 0x03f8", true},
        {"2E8\x1b", 0x3f8, "A - Port Address: 0x03f8", false},  // ESC
        {"0\r", 0, "A - Port Address: (none)", false},          // back to the BIOS's
        {"12345\r", 0x1234, "A - Port Address: 0x1234", false}, // at most 4 characters
        {"FFFF\r", 0xffff, "A - Port Address: 0xffff", false},
    };
    for (const auto& c : cases) {
        bool badShown = false;
        TestKeys("a");
        TestKeysWhenShown("Hexadecimal Port Address?", c.answer);
        // The error text and its prompt must be on the screen at the same moment, which can only
        // be seen from the idle callback before the dismissing key is taken.
        TestOnIdle([&] {
            if (TestRowTrim(11) == std::string(19, ' ') + "Please enter 1 to 4 hex characters." &&
                TestRowTrim(25) == "Press any key to continue.")
                badShown = true;
        });
        // Only a bad answer brings up this message, so only then is there a key to queue for
        // dismissing it.
        if (c.bad)
            TestKeysWhenShown("Please enter 1 to 4 hex characters.", " ");
        TestKeys("x");
        CommMenu();
        TestOnIdle(nullptr);
        EXPECT_EQ(Settings.portaddr, c.addr) << c.answer;
        EXPECT_EQ(At20(4), c.row4) << c.answer;
        EXPECT_EQ(badShown, c.bad) << c.answer;
        EXPECT_EQ(TestKeysLeft(), 0) << c.answer;
    }
}

// These tests cover a failed open that ends the program. The exit arrives as a ProgExit exception,
// so FailScreen can catch it and check the status and the screen that came before it.
class OpenPortTest : public SerialTest {
  protected:
    // Runs f, which must end the program after a screen; returns row 12
    // (and row 14, the host's reason, in *why).
    std::string FailScreen(void (*f)(), const char* text, std::string* why = nullptr)
    {
        std::string row12, row14, prompt;
        TestKeysWhenShown(text, " ");
        TestOnIdle([&] {
            if (TestShows(text)) {
                row12 = TestRowTrim(12);
                row14 = TestRowTrim(14);
                prompt = TestRowTrim(25);
            }
        });
        // No expected exit has status -1, so an f that simply returns fails the check for 1 below.
        int status = -1;
        try {
            f();
        } catch (const ProgExit& e) {
            status = e.status;
        }
        TestOnIdle(nullptr);
        EXPECT_EQ(status, 1) << text;
        EXPECT_EQ(prompt, "Press any key to exit.") << text;
        if (why)
            *why = row14;
        return row12;
    }
};

TEST_F(OpenPortTest, FailureScreens)
{
    // The set functions put in place the values the messages quote. Several are indexes: comport 2
    // prints as COM3, baudrate 1 as 2400 and parity 2 as "odd".
    const struct {
        int status;
        void (*set)();
        const char* text;
    } cases[] = {
        {-1, [] {}, "No space available for COM input buffer."},
        {1, [] { Settings.comport = 2; }, "COM3 is not available."},
        {2, [] { Settings.baudrate = 1; }, "2400 baud is not supported."},
        {3, [] { Settings.parity = 2; }, "Can't set parity to \"odd\"."},
        {4, [] { Settings.startstop = 3; }, "Can't set start/stop bit size to 3."},
        {5, [] { Settings.framesize = 6; }, "Can't set frame size to 6 bits."},
        {9, [] { Settings.irq = 6; }, "Illegal IRQ number: 6"},
        {6, [] {}, "Can't open COM1 port: error 6"},
        {8, [] { Settings.comport = 3; }, "Can't open COM4 port: error 8"},
    };
    // FailScreen takes a plain function pointer, which a lambda with captures can't become; a
    // static is reachable without a capture.
    static int status;
    for (const auto& c : cases) {
        TestStart();
        c.set();
        status = c.status;
        EXPECT_EQ(FailScreen([] { ShowOpenFail(status); }, c.text), std::string(24, ' ') + c.text);
    }
}

// Refused settings never reach the device; a refused device or a port
// without one names the reason under the message, centred on row 14.
TEST_F(OpenPortTest, SettingsThatComOpenRefuses)
{
    // The last two cases hold two faults at once and fix which is reported: frame size before stop
    // bits, and the IRQ before the busy device, which therefore sees no open at all.
    const struct {
        void (*set)();
        const char* text;
        const char* why;
        int opens;
    } cases[] = {
        {[] { Settings.comport = 2; }, "COM3 is not available.", "/dev/fake2: does not exist", 0},
        {[] { Fake.openErr = EBUSY; }, "COM1 is not available.", "fake: 16", 1},
        {[] {
             Settings.framesize = 6;
             Settings.startstop = 3;
         },
         "Can't set frame size to 6 bits.", "", 0},
        {[] {
             Settings.irq = 6;
             Fake.openErr = EBUSY;
         },
         "Illegal IRQ number: 6", "", 0},
    };
    for (const auto& c : cases) {
        TestStart();
        Fake = FakeLineState();
        UseFakeLines();
        // The case's faults go in last, since the fresh FakeLineState above would wipe an openErr
        // set earlier.
        c.set();
        std::string why;
        testing::internal::CaptureStderr();
        EXPECT_EQ(FailScreen([] { OpenPort(); }, c.text, &why), std::string(24, ' ') + c.text);
        std::string err = testing::internal::GetCapturedStderr();
        // "fake: 16" has 8 characters, so (80 - 8) / 2 puts 36 blanks before it.
        int col = (80 - (int)strlen(c.why)) / 2;
        EXPECT_EQ(why, *c.why ? std::string(col, ' ') + c.why : "") << c.text;
        // the same line on stderr once the screen is gone
        EXPECT_EQ(err, *c.why ? std::string(ProgName) + ": " + c.why + "\n" : "") << c.text;
        EXPECT_FALSE(PortOpened);
        EXPECT_FALSE(ComPort.IsOpen);
        EXPECT_EQ(Fake.opens, c.opens);
    }
}

// A device name from the environment reaches stderr with its control
// bytes shown, not done: an ESC [2J in GLYTAB_COM1 would clear the user's
// screen at the exit.
TEST_F(OpenPortTest, RefusedDeviceNameIsPrintableOnStderr)
{
    char dir[] = "/tmp/glytab-escXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"\x1b[2Jnone", "\\x1b[2Jnone"},
        {"ttyUSB0\r", "ttyUSB0\\x0d"},
        {"a\x07\x7f", "a\\x07\\x7f"},
    };
    for (const auto& c : cases) {
        TestStart();
        // The directory stays empty, so the open fails for any name in it, and the rmdir at the
        // end succeeds.
        setenv("GLYTAB_COM1", (std::string(dir) + "/" + c.name).c_str(), 1);
        SetHostLineFactory(nullptr);
        PcReset();
        testing::internal::CaptureStderr();
        FailScreen([] { OpenPort(); }, "COM1 is not available.");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string(ProgName) + ": " + dir + "/" + c.shown + ": does not exist\n");
    }
    // The environment belongs to the whole process, and a name left here would reach later tests.
    unsetenv("GLYTAB_COM1");
    rmdir(dir);
}

TEST_F(OpenPortTest, OpensOnceWithTheSettings)
{
    // Baud rate and parity are indexes, 2 for 1200 and 1 for even, while the frame size is the
    // number of bits itself.
    Settings.baudrate = 2;
    Settings.parity = 1;
    Settings.framesize = 7;
    ASSERT_EQ(OpenPort(), 1);
    EXPECT_TRUE(PortOpened);
    ASSERT_EQ(Fake.configs.size(), 1u);
    EXPECT_EQ(Fake.configs[0].baud, 1200);
    EXPECT_EQ(Fake.configs[0].parity, ParEven);
    EXPECT_EQ(Fake.configs[0].dataBits, 7);
    Settings.baudrate = 0; // later changes do not reach the open port
    EXPECT_EQ(OpenPort(), 1);
    // Still one configuration: the second OpenPort() reported success without setting up the line
    // again.
    EXPECT_EQ(Fake.configs.size(), 1u);
    ClosePort();
    EXPECT_FALSE(PortOpened);
    EXPECT_FALSE(ComPort.IsOpen);
}

} // namespace

namespace {

// A by-id name longer than the screen: row 5 keeps its start and ends in
// "...", the lost-line notice keeps its end; neither runs off the row.
TEST_F(CommMenuTest, LongDeviceNamesFitTheirRow)
{
    char tmpl[] = "/tmp/glytab-longXXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string dev =
        std::string(tmpl) + "/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0";
    FILE* f = fopen(dev.c_str(), "w");
    ASSERT_TRUE(f);
    fclose(f);
    setenv("GLYTAB_COM1", dev.c_str(), 1);
    SetHostLineFactory(nullptr);
    PcReset();
    Visit("");
    std::string row5 = TestRowTrim(5);
    EXPECT_EQ(row5.size(), 80u);
    // 23 blanks, 8 characters of label, 46 of the name and 3 dots fill the 80 columns exactly.
    EXPECT_EQ(row5, std::string(23, ' ') + "device: " + dev.substr(0, 46) + "...");
    // The notice is tested without opening the port, so the base address that ties it to COM1 is
    // set by hand and cleared afterwards.
    ComPort.Base = 0x3f8;
    char text[160];
    LineNoticeText(text, sizeof text, 80);
    const std::string tail = " was disconnected; waiting for it to come back. ESC stops.";
    // The fixed words take 68 columns with the dots and brackets, which leaves 12 for the end of
    // the name.
    EXPECT_EQ(std::string(text), "COM1 (..." + dev.substr(dev.size() - 12) + ")" + tail);
    EXPECT_EQ(strlen(text), 80u);
    ComPort.Base = 0;
    unsetenv("GLYTAB_COM1");
    unlink(dev.c_str());
    rmdir(tmpl);
}

} // namespace
