/*
 * Feeds messages with known answers through Sha256Start, Sha256Add and Sha256Hex, and compares the
 * hex text. Each run starts its own state, and the digest must come out the same however the input
 * was split between Sha256Add calls.
 */
#include "history/sha256.h"

#include <gtest/gtest.h>

// The published test vectors, taken whole and in pieces that cross the
// 64-byte blocks and the padding's edge.
TEST(Sha256, KnownDigests)
{
    struct Case {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
         "mnopq"
         "rsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // One more than the size gives the whole text in one call; 63 stops a byte short of a
        // block and 65 runs a byte past it. For the empty text, Sha256Add is not called at all.
        for (size_t piece : {c.text.size() + 1, size_t(1), size_t(63), size_t(65)}) {
            Sha256 s;
            Sha256Start(&s);
            for (size_t at = 0; at < c.text.size(); at += piece)
                Sha256Add(&s, c.text.data() + at, std::min(piece, c.text.size() - at));
            EXPECT_EQ(Sha256Hex(&s), c.digest) << c.text.substr(0, 20) << " in pieces of " << piece;
        }
    }
}
