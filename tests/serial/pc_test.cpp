// The emulated PC's start and stop: nothing answers before the start or
// after the stop; the stop lets every host line go and tells the run's
// host failure once.
#include "serialfix.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/uart/hoststate.h"
#include "platform/pc.h"

namespace {

void Dummy() {}

class PcTest : public SerialTest {};

TEST_F(PcTest, NothingAnswersUntilTheStart)
{
    PcStop("glytab");
    SetVect(0x0c, Dummy);
    EXPECT_EQ(inp(0x21), 0xff);
    EXPECT_EQ(inp(0x3fd), 0xff);
    EXPECT_EQ(peekw(0x40, 0), 0);
    EXPECT_EQ(ComOpen(0, 0, 0, 9600, 0, 1, 8), ComNoPort);
    EXPECT_EQ(Fake.opens, 0);

    PcStart();
    EXPECT_EQ(GetVect(0x0c), nullptr); // the vectors as at power-on
    EXPECT_EQ(inp(0x21), 0xb8);
    std::vector<unsigned> table;
    for (int i = 0; i < 4; i++)
        table.push_back(peekw(0x40, 2 * i));
    EXPECT_EQ(table, (std::vector<unsigned>{0x3f8, 0x2f8, 0, 0}));
    EXPECT_EQ(Fake.opens, 0);
    EXPECT_EQ(inp(0x3fb), 0x03); // the first access takes the line
    EXPECT_EQ(Fake.opens, 1);

    SetVect(0x0c, Dummy);
    PcStart(); // once only: nothing is built again
    EXPECT_EQ(GetVect(0x0c), Dummy);
    EXPECT_EQ(Fake.closes, 0);
}

TEST_F(PcTest, StopLetsTheLinesGoAndTellsTheFailureOnce)
{
    const struct {
        const char* what;
        void (*run)();
        const char* told;
        int closes; // every line the run left open, and those lost on the way
    } cases[] = {
        {"a clean run", [] { ASSERT_EQ(ComOpen(0, 0, 0, 9600, 0, 1, 8), ComOk); }, "", 1},
        {"a refused device",
         [] {
             Fake.openErr = EACCES;
             ComOpen(0, 0, 0, 9600, 0, 1, 8);
         },
         "glytab: fake: 13\n", 0},
        {"a line lost and back",
         [] {
             ASSERT_EQ(ComOpen(1, 0, 0, 9600, 0, 1, 8), ComOk);
             Fake.readErr = EIO;
             Pump();
             Fake.readErr = 0;
             ClkAdvanceUs(1000000);
             Pump();
             ASSERT_FALSE(HostLineLost(0x2f8));
         },
         "glytab: COM2 (/dev/fake1) was disconnected\n", 2},
    };
    for (const auto& c : cases) {
        UseFakeLines();
        Fake = FakeLineState();
        ResetDriver();
        c.run();
        testing::internal::CaptureStderr();
        PcStop("glytab");
        PcStop("glytab");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told) << c.what;
        EXPECT_EQ(Fake.closes, c.closes) << c.what;
        EXPECT_EQ(inp(0x3fd), 0xff) << c.what;
        PcStart();
        testing::internal::CaptureStderr();
        PcStop("glytab");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    }
}

} // namespace
