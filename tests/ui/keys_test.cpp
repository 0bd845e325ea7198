// The key wait and the key poll: a key read whole, the letter a menu picks
// by, the wait's drain and its end on a resize.
#include "platform/console/console.h"
#include "platform/console/memconsole.h"
#include "platform/idle.h"
#include "support/testcon.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include <gtest/gtest.h>

namespace {

struct Keys : ::testing::Test {
    void SetUp() override { TestStart(); }
    void TearDown() override
    {
        OnKeyWait(nullptr);
        TestStop();
    }
};

// Queues a key: an extended one when ext, else its character.
void Queue(int code, bool ext)
{
    if (ext)
        TestExt(code);
    else
        TestKey(code);
}

TEST_F(Keys, ReadWholeWithTheLetterInUpperCase)
{
    struct {
        int code;
        bool ext;
        int upper;
    } cases[] = {
        {'x', false, 'X'},    {'X', false, 'X'},   {'a', false, 'A'},    {'z', false, 'Z'},
        {'`', false, '`'},    {'{', false, '{'},   {'7', false, '7'},    {KeyEsc, false, KeyEsc},
        {0x84, false, 0x84},  {0xe1, false, 0xe1}, {KeyUp, true, KeyUp}, {KeyF1, true, KeyF1},
        {KeyPgDn, true, 'Q'},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.code);
        for (bool poll : {false, true}) {
            Queue(c.code, c.ext);
            KeyPress k{};
            if (poll)
                ASSERT_TRUE(PollKey(&k));
            else
                k = WaitKey();
            EXPECT_EQ(k.code, c.code);
            EXPECT_EQ(k.ext, c.ext);
            EXPECT_EQ(k.upper, c.upper);
            EXPECT_EQ(int(k), c.code);
            EXPECT_EQ(TestKeysLeft(), 0);
        }
    }
}

// The wait empties the serial input while it waits; the poll never waits.
TEST_F(Keys, WaitDrainsUntilTheKeyPollTakesOnlyAWaitingOne)
{
    static int drains;
    drains = 0;
    OnKeyWait([] {
        if (++drains == 3)
            PutAt(1, 1, "now");
    });
    TestKeysWhenShown("now", "q");
    EXPECT_EQ(WaitKey().code, 'q');
    EXPECT_EQ(drains, 3);
    KeyPress k{'?', false, '?'};
    EXPECT_FALSE(PollKey(&k));
    EXPECT_EQ(k.code, '?');
    EXPECT_EQ(drains, 3);
}

// A window that changes size ends only the wait that asks for it, and only
// while no key is waiting.
TEST_F(Keys, ResizeEndsTheWaitThatAsksForIt)
{
    MemConResize(20, 70);
    ConKbhit(); // the terminal tells of the resize with a key poll
    ASSERT_TRUE(ConResizePending());
    TestKeys("k");
    EXPECT_EQ(WaitKey(WaitFor::KeyOrResize).code, 'k');
    KeyPress k = WaitKey(WaitFor::KeyOrResize);
    EXPECT_EQ(k.code, KeyResized);
    EXPECT_FALSE(k.ext);
    TestKeys("m");
    EXPECT_EQ(WaitKey().code, 'm');
    EXPECT_THROW(WaitKey(), ScriptEnd); // a plain wait goes on waiting
}

} // namespace
