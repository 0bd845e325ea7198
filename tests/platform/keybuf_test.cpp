// The key buffer: keys in the order typed, an extended key read as its two
// codes, and a full buffer that keeps what it has.
#include "platform/keybuf.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<int> Drain()
{
    std::vector<int> got;
    for (int k; (k = KbdGet()) >= 0;)
        got.push_back(k);
    return got;
}

TEST(KeyBuf, OrderAndExtendedPairs)
{
    KbdClear();
    EXPECT_TRUE(KbdPut('a'));
    EXPECT_TRUE(KbdPutExt(KeyUp));
    EXPECT_TRUE(KbdPut(KeyEsc));
    EXPECT_TRUE(KbdPutWord(KeyExt(KeyF10))); // as the key tables give them
    EXPECT_EQ(KbdFree(), KbdSize - 4);
    EXPECT_EQ(KbdGet(), 'a');
    EXPECT_EQ(KbdGet(), 0);
    EXPECT_TRUE(KbdHit()); // the scan code still waits
    EXPECT_EQ(KbdFree(), KbdSize - 2);
    EXPECT_TRUE(KbdPutWord('z')); // behind the others, not inside the pair
    EXPECT_EQ(Drain(), (std::vector<int>{KeyUp, KeyEsc, 0, KeyF10, 'z'}));
    EXPECT_FALSE(KbdHit());
    EXPECT_EQ(KbdGet(), -1);
    EXPECT_FALSE(KbdPut(0)); // 0 only ever begins a pair
    EXPECT_FALSE(KbdHit());
}

TEST(KeyBuf, FullBufferKeepsTheFirstKeys)
{
    KbdClear();
    std::vector<int> want;
    for (int i = 0; i < KbdSize; i++) {
        ASSERT_TRUE(i % 2 ? KbdPutExt(KeyF1 + i % 10) : KbdPut('A' + i));
        if (i % 2)
            want.push_back(0);
        want.push_back(i % 2 ? KeyF1 + i % 10 : 'A' + i);
    }
    EXPECT_EQ(KbdFree(), 0);
    EXPECT_FALSE(KbdPut('!'));
    EXPECT_FALSE(KbdPutExt(KeyDown));
    EXPECT_EQ(KbdGet(), 'A'); // one out: one fits, at the end, round the ring
    want.erase(want.begin());
    EXPECT_TRUE(KbdPut('!'));
    want.push_back('!');
    EXPECT_FALSE(KbdPut('?'));
    EXPECT_EQ(Drain(), want);
}

TEST(KeyBuf, ClearForgetsHalfAPair)
{
    KbdClear();
    KbdPutExt(KeyPgDn);
    EXPECT_EQ(KbdGet(), 0);
    KbdClear();
    EXPECT_FALSE(KbdHit());
    EXPECT_EQ(KbdGet(), -1);
}

} // namespace
