// Text from outside (a device or file name, a configuration line, an
// environment value, a meter's reply) made fit for the standard error
// stream: a byte the terminal would take as a command is shown as \xHH.
#pragma once
#include <string>
#include <string_view>

// The text with every byte a terminal may take as a command shown as \xHH
// (two lower-case hex digits): C0 but the tab, DEL, and 80h-9Fh, the C1
// commands of an 8-bit terminal. With utf8, a well-formed UTF-8 character
// passes whole unless it is a C1 command itself (U+0080-U+009F). A byte
// from A0h up passes: a letter to an 8-bit terminal, an undecodable byte
// (shown as such) to a UTF-8 one, a command to neither.
std::string PrintableText(std::string_view text, bool utf8);
// PrintableText for the user's terminal: UTF-8 passes when the locale of
// the environment (LC_ALL, LC_CTYPE, LANG) says UTF-8.
std::string Printable(std::string_view text);
// Printable for a text of whole lines: each line's end ('\n') stays.
std::string PrintableLines(std::string_view text);
