// Code page 437 against the host's characters: typed UTF-8 and Latin-1
// taken back to bytes, and the ASCII stand-ins of the glyphs.
#include "platform/console/cp437.h"
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Cp437, TypedCharacters)
{
    struct {
        const char* bytes;
        bool final;
        int result, used;
    } cases[] = {
        {"a", false, 'a', 1},
        {"\xc3\xbc", false, 0x81, 2},            // ü in UTF-8
        {"\xc3\xa9x", false, 0x82, 2},           // é, the x left for the next key
        {"\xc2\xb0", false, 0xF8, 2},            // °
        {"\xc2\xb5", false, 0xE6, 2},            // µ
        {"\xc2\xbd", false, 0xAB, 2},            // ½
        {"\xc2\xa3", false, 0x9C, 2},            // £
        {"\xc3\x9f", false, 0xE1, 2},            // ß
        {"\xe2\x95\x90", false, 0xCD, 3},        // ═
        {"\xe2\x82\xac", false, Cp437NoForm, 3}, // €: no byte for it
        {"\xf0\x9f\x98\x80", false, Cp437NoForm, 4},
        {"\xe2\x98\xba", false, Cp437NoForm, 3}, // ☺ is byte 1, not a typed character
        {"\xc3", false, Cp437NeedMore, 1},
        {"\xe2\x82", false, Cp437NeedMore, 1},
        {"\xc3", true, Cp437NoForm, 1}, // Latin-1 Ã
        {"\xfc", false, 0x81, 1},       // ü in Latin-1
        {"\xe9"
         "a",
         false, 0x82, 1},                    // é in Latin-1, then a
        {"\xb0", false, 0xF8, 1},            // a lone continuation byte: Latin-1 °
        {"\xc0\xbc", false, Cp437NoForm, 1}, // overlong: À, then the rest
        {"\xed\xa0\x80", false, 0xA1, 1},    // a surrogate: Latin-1 í, then the rest
        {"\x9b", false, Cp437NoForm, 1},     // a C1 control
    };
    for (auto& c : cases) {
        std::string b = c.bytes;
        int used = 0;
        SCOPED_TRACE(b);
        EXPECT_EQ(Cp437FromTyped((const unsigned char*)b.data(), (int)b.size(), c.final, &used),
                  c.result);
        EXPECT_EQ(used, c.used);
    }
}

TEST(Cp437, EveryUpperByteTypedAsItsGlyphComesBack)
{
    for (int b = 128; b < 256; b++) {
        wchar_t w = Cp437Glyph[b];
        unsigned char u[4];
        int n;
        if (w < 0x800) {
            u[0] = (unsigned char)(0xC0 | (w >> 6));
            u[1] = (unsigned char)(0x80 | (w & 0x3F));
            n = 2;
        } else {
            u[0] = (unsigned char)(0xE0 | (w >> 12));
            u[1] = (unsigned char)(0x80 | ((w >> 6) & 0x3F));
            u[2] = (unsigned char)(0x80 | (w & 0x3F));
            n = 3;
        }
        int used;
        EXPECT_EQ(Cp437FromTyped(u, n, false, &used), b) << b;
    }
}

TEST(Cp437, AsciiStandIns)
{
    struct {
        unsigned char b;
        char ascii;
    } cases[] = {
        {'A', 'A'},  {'~', '~'},  {0, ' '},    {0xFF, ' '}, {0xC4, '-'}, {0xCD, '-'}, {0xB3, '|'},
        {0xBA, '|'}, {0xC9, '+'}, {0xDA, '+'}, {0xC5, '+'}, {0xB9, '+'}, {0xB0, '#'}, {0xB2, '#'},
        {0xDB, '#'}, {0xDF, '#'}, {0xFE, '#'}, {0x81, '?'}, {0xF8, '?'}, {0x01, '?'}, {0x7F, '?'},
    };
    for (auto& c : cases)
        EXPECT_EQ(Cp437Ascii(c.b), c.ascii) << (int)c.b;
    for (int b = 0; b < 256; b++) {
        char a = Cp437Ascii((unsigned char)b);
        EXPECT_TRUE(a >= 32 && a < 127) << b;
    }
}

} // namespace
