/*
 * Makes a dump header fit a new record count, and writes a header with its record lines as one
 * text. The header is edited as text, not built again from parsed fields, so what stands before
 * and after the count is carried over. The checksum comes last because it covers the changed
 * count.
 */
#include "historycmd/dump_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dump/dumpline.h"
#include "companion/output.h"

bool DumpHeaderFor(const std::string& hdr, int count, char letter, std::string* out)
{
    // as ReadDumpHdr finds it: after the first blank and those after it
    size_t sp = hdr.find(' ');
    if (sp == std::string::npos || hdr.size() < 5)
        return false;
    size_t digits = hdr.find_first_not_of(' ', sp);
    size_t end = digits == std::string::npos ? hdr.size() : digits;
    while (end < hdr.size() && hdr[end] >= '0' && hdr[end] <= '9')
        ++end;
    if (digits == std::string::npos || end == digits)
        return false;
    size_t width = end - sp; // blanks and digits
    // With count 7, " 012" becomes " 007" and " 12" becomes "  7"; a lone "0" is not padding.
    bool zeros = hdr[digits] == '0' && end - digits > 1;
    char num[32];
    if (zeros)
        snprintf(num, sizeof num, "%*s%0*d", int(digits - sp), "", int(end - digits), count);
    else
        snprintf(num, sizeof num, "%*d", int(width), count);
    // A count too long for the old width leaves no blank: " 9" with 10 prints "10", so it is
    // printed again as " 10".
    if (num[0] != ' ')
        snprintf(num, sizeof num, " %d", count);
    // the text before the checksum, and the checksum's case as it was
    std::string text = hdr.substr(0, sp) + num + hdr.substr(end, hdr.size() - 5 - end);
    // A checksum of decimal digits only shows no case and gets upper case.
    bool lower = strpbrk(hdr.c_str() + hdr.size() - 4, "abcdef") != nullptr;
    char sum[8];
    snprintf(sum, sizeof sum, lower ? " %04x" : " %04X",
             DumpSumFor(letter, text.c_str(), int(text.size()), 0));
    *out = text + sum;
    return true;
}

bool WriteDumpFile(const char* path, FILE* standard, bool profile, const std::string& hdr,
                   const std::vector<const std::string*>& lines, std::string* why)
{
    Output o;
    if (!OutputOpen(&o, path, standard, false, why))
        return false;
    std::string text = profile ? "PROFILE:\r\n" : "";
    text += hdr + "\r\n";
    for (const std::string* l : lines)
        text += *l + "\r\n";
    OutputText(&o, text);
    return OutputClose(&o, why);
}
