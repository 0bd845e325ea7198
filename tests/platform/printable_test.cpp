// Outside text for stderr: nothing in it reaches the terminal as a command,
// and what is plain text stays as it was.
#include "platform/printable.h"
#include <gtest/gtest.h>

namespace {

TEST(Printable, CommandsAreShownAsBytes)
{
    const struct {
        std::string in;
        std::string utf8;  // in a UTF-8 locale
        std::string other; // in any other
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"C:\\GLYTAB\\glytab.dmp", "C:\\GLYTAB\\glytab.dmp", "C:\\GLYTAB\\glytab.dmp"},
        {"a\tb", "a\tb", "a\tb"},
        {"\x1b[2J/dev/x", "\\x1b[2J/dev/x", "\\x1b[2J/dev/x"},
        {"/dev/ttyS0\r", "/dev/ttyS0\\x0d", "/dev/ttyS0\\x0d"},
        {"\n\x07\x7f", "\\x0a\\x07\\x7f", "\\x0a\\x07\\x7f"},
        {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
        // a letter of an 8-bit set, alone
        {"-\xe9", "-\xe9", "-\xe9"},
        // UTF-8 whole in a UTF-8 locale; elsewhere its bytes 80h-9Fh are
        // the 8-bit terminal's commands
        {"Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80",
         "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80",
         "Gr\xc3\xbc\xc3\\x9f \xe2\\x82\xac \xf0\\x9f\\x98\\x80"},
        // C1 commands, 8-bit and UTF-8 encoded: a CSI for some terminals
        {"\x9b"
         "2J",
         "\\x9b2J", "\\x9b2J"},
        {"\xc2\x9b"
         "2J",
         "\xc2\\x9b2J", "\xc2\\x9b2J"},
        {"\xc2\xa0", "\xc2\xa0", "\xc2\xa0"},
        // not UTF-8: a lone lead or continuation, cut short, overlong, a
        // surrogate, beyond U+10FFFF
        {"\xc3", "\xc3", "\xc3"},
        {"\xbc\x80", "\xbc\\x80", "\xbc\\x80"},
        {"\xe2\x82z", "\xe2\\x82z", "\xe2\\x82z"},
        {"\xc0\x9b", "\xc0\\x9b", "\xc0\\x9b"},
        {"\xe0\x80\x9b", "\xe0\\x80\\x9b", "\xe0\\x80\\x9b"},
        {"\xed\xa0\x80", "\xed\xa0\\x80", "\xed\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\xf4\\x90\\x80\\x80", "\xf4\\x90\\x80\\x80"},
        {"\xf5\x80\x80\x80", "\xf5\\x80\\x80\\x80", "\xf5\\x80\\x80\\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableText(c.in, true), c.utf8) << c.utf8;
        EXPECT_EQ(PrintableText(c.in, false), c.other) << c.other;
    }
}

} // namespace
