// The line editor, key by key.
#include "platform/console/console.h"
#include "platform/process.h"
#include "support/testcon.h"
#include "ui/getinp.h"
#include "ui/screen.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Keys: lower-case letters and blanks are typed; L R D are the left, right
// and Delete keys, B is Backspace, U Ctrl-U, T Tab, E Enter, X ESC.
void Script(const char* keys)
{
    // The keys are only queued here and nothing reads them until GetInp runs, so a script for it
    // has to hold the E or X that ends the edit.
    for (const char* p = keys; *p; p++) {
        switch (*p) {
        case 'L': TestExt(KeyLeft); break;
        case 'R': TestExt(KeyRight); break;
        case 'D': TestExt(KeyDel); break;
        case 'B': TestKey(8); break;
        case 'U': TestKey(21); break;
        case 'T': TestKey(9); break;
        case 'E': TestKey(13); break;
        case 'X': TestKey(27); break;
        // A capital without a case of its own, such as the C in the code page 437 row, is typed as
        // itself. The cast keeps \x81 at 129; where char is signed it would otherwise arrive as a
        // negative key.
        default: TestKey((unsigned char)*p); break;
        }
    }
}

// size counts the terminator, so size 2 takes one character and the second key only rings the
// bell. result is the length of the text, except that ESC gives 0 while buffer still holds what
// was typed.
struct Case {
    int size;
    const char* deflt;
    const char* keys;
    int result;
    const char* buffer;
    int bells;
};

TEST(GetInp, EditingKeys)
{
    // In "BdLLxBxE" on a full "abc", B and d give "abd" and LL puts the cursor after the a. The
    // first x finds no room and rings, B removes the a, and the second x now fits, giving "xbd".
    const Case cases[] = {
        {2, nullptr, "abE", 1, "a", 1},
        {4, "abc", "dE", 3, "abc", 1},
        {4, "abc", "BdE", 3, "abd", 0},
        {4, "abc", "BdLLxE", 3, "abd", 1},
        {4, "abc", "BdLLxBxE", 3, "xbd", 1},
        {10, "abc", "LLDE", 2, "ac", 0},
        {10, "abc", "DE", 3, "abc", 0},
        {10, nullptr, "E", 0, "", 0},
        {10, nullptr, "X", 0, "", 0},
        {10, nullptr, "xyzX", 0, "xyz", 0},
        {10, "abc", "UE", 0, "", 0},
        {10, "abc", "UqE", 1, "q", 0},
        {10, nullptr, "BE", 0, "", 0},
        {10, nullptr, "LE", 0, "", 1},
        {10, "ab", "RE", 2, "ab", 1},
        {10, nullptr, "TE", 0, "", 1},
        {10, "ab", "LLyE", 3, "yab", 0},
        {10, "", "E", 0, "", 0},
        // code page 437 letters and signs are text; DEL is not
        {14, nullptr,
         "Fr\x81hst\x81"
         "ck 7\xf8"
         "CE",
         13,
         "Fr\x81hst\x81"
         "ck 7\xf8"
         "C",
         0},
        {10, nullptr, "\xff\xe1LxE", 3, "\xffx\xe1", 0},
        {10, nullptr,
         "\x7f"
         "E",
         0, "", 1},
    };
    for (const Case& c : cases) {
        TestStart();
        Script(c.keys);
        char buf[16];
        // The filler makes a missing terminator show up as stray # characters in the string
        // comparison.
        memset(buf, '#', sizeof buf);
        int bells = TestBells();
        int r = GetInp(12, 3, "Name:", c.deflt, buf, c.size);
        SCOPED_TRACE(std::string(c.deflt ? c.deflt : "(none)") + " / " + c.keys);
        EXPECT_EQ(r, c.result);
        EXPECT_STREQ(buf, c.buffer);
        EXPECT_EQ(TestBells() - bells, c.bells);
        EXPECT_EQ(TestKeysLeft(), 0);
        TestStop();
    }
}

TEST(GetInp, ScreenFollowsTheText)
{
    TestStart();
    ConSetAttr(NormAttr);
    PutAt(12, 40, "old text on the row");
    // The cursor starts after the f; LL puts it on the e, D removes that and x takes its place.
    Script("LLDxE");
    char buf[20];
    strcpy(buf, "abcdef");
    EXPECT_EQ(GetInp(12, 3, "Name:", buf, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "abcdxf");
    // prompt at column 3, one blank, the text from column 9
    EXPECT_EQ(TestRowTrim(12), "  Name: abcdxf");
    EXPECT_EQ(TestRowTrim(25),
              "ESC - exit; RETURN - accept; CTRL-U - erase; BKSP, DELETE, arrow keys - edit.");
    TestStop();
}

TEST(GetInp, DefaultTooLongEndsTheProgram)
{
    TestStart();
    char buf[3];
    testing::internal::CaptureStderr();
    try {
        GetInp(5, 1, "x", "abc", buf, sizeof buf);
        // This records the failure without returning, so the stderr capture and the test console
        // are still closed below.
        ADD_FAILURE() << "no exit";
    } catch (const ProgExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GetInp: default (\"abc\") too long");
    TestStop();
}

} // namespace
