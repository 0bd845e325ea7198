// The report's title as the PDF takes it, UTF-8: a title of the
// configuration or of a dump file is code page 437, as the program's own
// texts are; one of the command line is in the locale's encoding. A byte
// that is no character becomes U+FFFD, never a failure.
#pragma once
#include <string>

std::string TitleFromCp437(const std::string& text);
// In the encoding LC_ALL, LC_CTYPE or LANG names; a locale of plain ASCII
// (C, POSIX) takes UTF-8, which ASCII is a part of.
std::string TitleFromLocale(const std::string& text);
