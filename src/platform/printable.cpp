// Outside text for stderr. The form \xHH names the byte that was there (a
// stray CR at the end of a variable shows as \x0d), where a '?' would hide
// why a name did not work; a backslash itself passes, as DOS paths hold it.
#include "platform/printable.h"
#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace {

void Hex(std::string* out, unsigned char b)
{
    static const char digits[] = "0123456789abcdef";
    *out += "\\x";
    *out += digits[b >> 4];
    *out += digits[b & 15];
}

// The length of the well-formed UTF-8 sequence at s (shortest form, no
// surrogate, at most U+10FFFF) whose character is no C1 control; 0 when
// there is none.
size_t Utf8Len(std::string_view s)
{
    unsigned char b = (unsigned char)s[0];
    size_t n = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
    if (b < 0xc2 || b > 0xf4 || s.size() < n)
        return 0;
    unsigned c = b & (0x7f >> n);
    for (size_t i = 1; i < n; i++) {
        unsigned char t = (unsigned char)s[i];
        if ((t & 0xc0) != 0x80)
            return 0;
        c = c << 6 | (t & 0x3f);
    }
    static const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff) || c <= 0x9f)
        return 0;
    return n;
}

bool LocaleIsUtf8()
{
    // the environment's locale, asked without changing the program's own
    locale_t l = newlocale(LC_CTYPE_MASK, "", (locale_t)0);
    if (!l)
        return false;
    bool yes = strcmp(nl_langinfo_l(CODESET, l), "UTF-8") == 0;
    freelocale(l);
    return yes;
}

} // namespace

std::string PrintableText(std::string_view text, bool utf8)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char b = (unsigned char)text[i];
        if ((b >= 0x20 && b < 0x7f) || b == '\t' || (b >= 0xa0 && !utf8)) {
            out += (char)b;
            i++;
            continue;
        }
        size_t n = utf8 && b >= 0x80 ? Utf8Len(text.substr(i)) : 0;
        if (n) {
            out.append(text.substr(i, n));
            i += n;
        } else if (b >= 0xa0) {
            out += (char)b;
            i++;
        } else {
            Hex(&out, b);
            i++;
        }
    }
    return out;
}

std::string Printable(std::string_view text)
{
    static const bool utf8 = LocaleIsUtf8();
    return PrintableText(text, utf8);
}

std::string PrintableLines(std::string_view text)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        out += Printable(text.substr(at, end - at));
        if (end < text.size())
            out += '\n';
        at = end + 1;
    }
    return out;
}
