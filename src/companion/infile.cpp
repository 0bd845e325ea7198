// The bounded reader's results as messages, and its bytes as lines.
#include "companion/infile.h"

#include <cstring>

std::string InputSizeText(size_t n)
{
    // Only exact multiples are shortened: 1048576 gives "1 MiB", while 1536 stays "1536 bytes".
    // Zero divides evenly by both units, so n is tested first and gives "0 bytes".
    if (n && n % (size_t(1) << 20) == 0)
        return std::to_string(n >> 20) + " MiB";
    if (n && n % 1024 == 0)
        return std::to_string(n >> 10) + " KiB";
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

static std::string Reason(int res, bool opened, size_t max)
{
    // Tested first because this text needs max. A code without a refusal text is taken as an errno
    // value, and opened tells which step failed.
    if (res == InTooLarge)
        return "larger than " + InputSizeText(max);
    if (const char* t = InRefusalText(res))
        return t;
    return std::string(opened ? "read error: " : "can't open: ") + strerror(res);
}

bool ReadInputFile(const char* name, size_t max, std::string* bytes, std::string* why,
                   unsigned* mode)
{
    InFacts f;
    int res = InReadFile(name, max, bytes, &f);
    if (mode)
        *mode = f.mode;
    if (res)
        *why = Reason(res, f.opened, max);
    return !res;
}

bool ReadInputStdin(size_t max, std::string* bytes, std::string* why)
{
    int res = InReadStdin(max, bytes);
    if (res)
        *why = Reason(res, true, max);
    return !res;
}

std::vector<std::string> InputLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t lf = bytes.find('\n', at);
        size_t end = lf == std::string::npos ? bytes.size() : lf;
        size_t len = end - at;
        // A CR goes only in front of an LF that was found: "a\r\nb\r" gives "a" and "b\r". On an
        // empty line, testing len keeps end - 1 from reaching back before the line.
        if (lf != std::string::npos && len && bytes[end - 1] == '\r')
            --len;
        lines.emplace_back(bytes, at, len);
        // After a final LF, at equals the size and the loop ends, so "a\n" is one line and empty
        // input gives none.
        at = lf == std::string::npos ? bytes.size() : lf + 1;
    }
    return lines;
}

bool ReadInputLines(const char* name, size_t max, std::vector<std::string>* lines, std::string* why)
{
    std::string bytes;
    bool ok = strcmp(name, "-") == 0 ? ReadInputStdin(max, &bytes, why)
                                     : ReadInputFile(name, max, &bytes, why);
    *lines = ok ? InputLines(bytes) : std::vector<std::string>{};
    return ok;
}
