/*
 * Checks Sha1Hex, which takes a pointer and a byte count and gives lowercase hex, by hashing each
 * text of a table in one call.
 */
#include "export/sha1.h"

#include <gtest/gtest.h>
#include <string>

// The published vectors, and lengths on each side of the padding's edge
// (55, 56 and 64 bytes) against digests sha1sum gives.
TEST(Sha1, KnownDigests)
{
    // Padding adds at least one byte and an 8-byte length: 55 + 9 = 64 still fits one block, 56
    // spills into a second, and 64 fills a block before any padding.
    struct Case {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
         "mnopqrsmnopqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
        {std::string(56, 'x'), "901305367c259952f4e7af8323f480d59f81335b"},
        {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sha1Hex(c.text.data(), c.text.size()), c.digest) << c.text.substr(0, 20);
}
