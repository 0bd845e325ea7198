// The converters: escapes, hex digits, decimal numbers, colour names.
#include "base/convert.h"
#include "base/progname.h"
#include <cmath>
#include <cstring>
#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(Convert, HexDigit)
{
    EXPECT_EQ(HexDigit('0'), 0);
    EXPECT_EQ(HexDigit('9'), 9);
    EXPECT_EQ(HexDigit('a'), 10);
    EXPECT_EQ(HexDigit('F'), 15);
    // The neighbours of the valid ranges: '/' and ':' enclose the digits, '@' and 'G' the
    // capitals, 'g' follows 'f'. The terminator 0 is no digit either, so a scan for digits ends
    // with the text.
    for (int c : {(int)'g', (int)'G', (int)'/', (int)':', (int)'@', (int)' ', 0})
        EXPECT_EQ(HexDigit(c), -1) << c;
    for (int c = 128; c < 256; c++)
        EXPECT_EQ(HexDigit(c), -1) << c;
}

// CvtChar converts one character or escape and returns how many characters it used, 0 for a
// refused one. Letter escapes take either case and win over hex: "\\e5" is ESC with the 5 left
// over, not 0xe5. Decimal (0t) and octal (0o) need exactly three digits and a small letter, and a
// decimal above 255 wraps, 300 giving 44. Other pairs of hex digits are a byte, so "\\0d" is 13,
// while a lone "\\b" is refused.
TEST(Convert, CvtChar)
{
    struct {
        const char* text;
        int used;
        int byte;
    } cases[] = {
        {"x", 1, 'x'},
        {"\xcd", 1, 0xcd},
        {"\\e5", 2, 27},
        {"\\E", 2, 27},
        {"\\f", 2, 12},
        {"\\N", 2, 10},
        {"\\r", 2, 13},
        {"\\T", 2, 9},
        {"\\\\", 2, '\\'},
        {"\\^@", 3, 0},
        {"\\^M", 3, 13},
        {"\\^z", 3, 26},
        {"\\0t255", 6, 255},
        {"\\0t300", 6, 300 % 256},
        {"\\0o101", 6, 65},
        {"\\04", 3, 4},
        {"\\0d", 3, 13},
        {"\\ab", 3, 171},
        {"\\CD", 3, 205},
        // refused
        {"\\^[", 0, 0},
        {"\\^", 0, 0},
        {"\\b", 0, 0},
        {"\\q", 0, 0},
        {"\\", 0, 0},
        {"\\0t25", 0, 0},
        {"\\0o8aa", 0, 0},
        {"\\0T123", 0, 0},
        {"\\\xcd", 0, 0},
    };
    for (auto& c : cases) {
        unsigned char b = 0;
        int used = CvtChar(c.text, &b);
        EXPECT_EQ(used, c.used) << c.text;
        // After a refusal the byte is left unchecked; the test lays down no value for it.
        if (c.used) {
            EXPECT_EQ(b, c.byte) << c.text;
        }
    }
}

// CvtStr converts a whole text and returns the number of bytes, or -1 if one escape is bad or the
// result does not fit. The size counts the terminator: "abc" needs 4, and 3 is refused.
TEST(Convert, CvtStr)
{
    struct {
        const char* text;
        int size;
        std::vector<int> bytes; // empty with ok false: -1
        bool ok;
    } cases[] = {
        {"\\f\\e@", 257, {12, 27, 64}, true},
        {"\\e&l8D\\e(10U", 257, {27, 38, 'l', '8', 'D', 27, '(', '1', '0', 'U'}, true},
        {"\\f\\e[K\\01\\00\\06\\04", 257, {12, 27, 91, 75, 1, 0, 6, 4}, true},
        {"\\0t255", 257, {255}, true},
        {"\\0o101", 257, {65}, true},
        {"", 257, {}, true},
        {"abc", 4, {'a', 'b', 'c'}, true},
        {"abc", 3, {}, false},
        {"\\0t25", 257, {}, false},
        {"\\0o8aa", 257, {}, false},
        {"ab\\", 257, {}, false},
    };
    for (auto& c : cases) {
        unsigned char buf[300];
        // Filled with a nonzero byte, so that the zero expected at buf[n] can only have been
        // written by CvtStr.
        memset(buf, 0xee, sizeof buf);
        int n = CvtStr(c.text, buf, c.size);
        if (!c.ok) {
            EXPECT_EQ(n, -1) << c.text;
            continue;
        }
        // ASSERT leaves the test on a wrong count, before the loop compares bytes by that count.
        ASSERT_EQ(n, (int)c.bytes.size()) << c.text;
        for (int i = 0; i < n; i++)
            EXPECT_EQ(buf[i], c.bytes[i]) << c.text << " byte " << i;
        // Converted text may hold zero bytes itself ("\\00"), so the returned count tells its
        // length, not strlen.
        EXPECT_EQ(buf[n], 0) << c.text;
    }
    // 256 bytes fit a buffer of 257; 257 do not.
    unsigned char buf[257];
    EXPECT_EQ(CvtStr(std::string(256, 'x').c_str(), buf, 257), 256);
    EXPECT_EQ(CvtStr(std::string(257, 'x').c_str(), buf, 257), -1);
}

// CvtNum takes a comma or a point as the decimal sign, skips blanks and reads an empty text as 0.
// When it fails it still hands back the number read so far and the character that stopped it:
// "1.2.3" gives 1.2 and '.'.
TEST(Convert, CvtNum)
{
    // The message expected further down begins with this name.
    ProgName = "glytab";
    struct {
        const char* text;
        int ok;
        double value;
        char stop;
    } cases[] = {
        {"3,9", 1, 3.9, 0}, {"3.9", 1, 3.9, 0},     {"70", 1, 70, 0},        {"1 2", 1, 12, 0},
        {"", 1, 0, 0},      {" 6 . 1 ", 1, 6.1, 0}, {".5", 1, 0.5, 0},       {"1.2.3", 0, 1.2, '.'},
        {"-5", 0, 0, '-'},  {"12?", 0, 12, '?'},    {"1\xcd", 0, 1, '\xcd'},
    };
    for (auto& c : cases) {
        // Starting values that no row expects, which show that both results are written on failure
        // too.
        double v = -1;
        char stop = 'z';
        testing::internal::CaptureStderr();
        EXPECT_EQ(CvtNum(c.text, &v, nullptr, &stop), c.ok) << c.text;
        // Without a name for the value, even a failure prints nothing.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_EQ(stop, c.stop) << c.text;
    }
    // With a name, a failure is reported with the whole text.
    double v;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CvtNum("1.2.3", &v, "the level", nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "glytab: can't convert the level: 1.2.3\n");

    // More digits than a double holds: refused, never infinity.
    std::string huge(400, '9');
    char stop = 'z';
    v = -1;
    EXPECT_EQ(CvtNum(huge.c_str(), &v, nullptr, &stop), 0);
    EXPECT_EQ(v, 0.0);
    // A stop of 0 means the text was read to its end: the size was refused, not a character.
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(CvtNum((huge + ".5").c_str(), &v, nullptr, &stop), 0);
    // 308 nines come to just under 1e308, within a double's limit of about 1.8e308; one more nine
    // would pass it.
    EXPECT_EQ(CvtNum(std::string(308, '9').c_str(), &v, nullptr, &stop), 1);
    EXPECT_TRUE(std::isfinite(v));
}

// The digit scanners on the same texts: ScanDec wraps at 16 bits as the
// meter does; ScanNum stops growing above its cap (15 for event numbers,
// 99 for times and dates, 99999 for typed answers, near LONG_MAX for the
// keywords) and still reads the whole run; ScanSpaced is ScanNum with
// blanks among and after the digits skipped and the digits counted.
// None takes a sign.
TEST(Convert, DigitRuns)
{
    // A number still at this cap can take one more digit without overflow: big * 10 + 9 is at most
    // LONG_MAX - 101.
    const long big = LONG_MAX / 10 - 11;
    struct {
        const char* text;
        int16_t dec;
        long cap, num;
        int end; // where ScanDec and ScanNum stop
        long spaced;
        int count, spacedEnd;
    } cases[] = {
        {"", 0, 15, 0, 0, 0, 0, 0},
        {"x1", 0, 15, 0, 0, 0, 0, 0},
        {" 7", 0, 15, 0, 0, 7, 1, 2},
        {"+7", 0, 15, 0, 0, 0, 0, 0},
        {"007/", 7, 15, 7, 3, 7, 3, 3},
        {"15,", 15, 15, 15, 2, 15, 2, 2},
        {"16", 16, 15, 16, 2, 16, 2, 2},
        {"159", 159, 15, 159, 3, 159, 3, 3},
        {"1599 ", 1599, 15, 159, 4, 159, 4, 5},
        {"1 5,x", 1, 15, 1, 1, 15, 2, 3},
        {" 1 2 3 x", 0, 99, 0, 0, 123, 3, 7},
        {"12 3", 12, 99, 12, 2, 123, 3, 4},
        {"65535", -1, 99999, 65535, 5, 65535, 5, 5},
        {"65537", 1, 99999, 65537, 5, 65537, 5, 5},
        {"99999", -31073, 99999, 99999, 5, 99999, 5, 5},
        {"1234567", -10617, 99999, 123456, 7, 123456, 7, 7},
        {"1 2", 1, 99999, 1, 1, 12, 2, 3},
        {"99999999999999999999999x", -1, big, 0, 23, 0, 23, 23},
    };
    for (auto& c : cases) {
        const char* end = nullptr;
        // The low 16 bits, read as signed: 65535 gives -1, and 99999 gives 99999 - 131072 =
        // -31073.
        EXPECT_EQ(ScanDec(c.text, &end), c.dec) << c.text;
        EXPECT_EQ(end - c.text, c.end) << c.text;
        end = nullptr;
        // The cap is tested before a digit is added, so the result may pass it by one digit: with
        // cap 15, "1599" goes 1, 15, 159 and then stays, while the end pointer still moves past
        // the last 9.
        long n = ScanNum(c.text, &end, c.cap);
        EXPECT_EQ(end - c.text, c.end) << c.text;
        int count = -1;
        const char* send = nullptr;
        long sp = ScanSpaced(c.text, &send, c.cap, &count);
        EXPECT_EQ(count, c.count) << c.text;
        EXPECT_EQ(send - c.text, c.spacedEnd) << c.text;
        // The value reached here depends on the width of long, so the row's zeros for num and
        // spaced are not compared.
        if (c.cap == big) { // out of any range, not overflowed
            EXPECT_GT(n, big) << c.text;
            EXPECT_GT(sp, big) << c.text;
        } else {
            EXPECT_EQ(n, c.num) << c.text;
            EXPECT_EQ(sp, c.spaced) << c.text;
        }
    }
}

// FindColor matches the whole name in either case and returns -1 for an unknown one. "bright" and
// "light" may be joined to the colour or stand one blank before it; two blanks, a trailing blank
// or the prefix alone fail. The prefix adds 8: white is 7, bright white 15.
TEST(Convert, FindColor)
{
    struct {
        const char* name;
        int color;
    } cases[] = {
        {"white", 7},          {"bright white", 15},
        {"gray", 8},           {"Yellow", 14},
        {"brightwhite", 15},   {"BrightWhite", 15},
        {"lightcyan", 11},     {"Light Cyan", 11},
        {"BLACK", 0},          {"light magenta", 13},
        {"bright  white", -1}, {"lightgray", -1},
        {"grey", -1},          {"", -1},
        {"light", -1},         {"bright", -1},
        {"yellow ", -1},       {"\xe9", -1},
    };
    for (auto& c : cases)
        EXPECT_EQ(FindColor(c.name), c.color) << c.name;
}

} // namespace
