#include "report/title.h"

#include <clocale>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

#include "platform/console/cp437.h"

static void PutUtf8(std::string* s, char32_t c)
{
    if (c < 0x80) {
        s->push_back(char(c));
    } else if (c < 0x800) {
        s->push_back(char(0xc0 | c >> 6));
        s->push_back(char(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        s->push_back(char(0xe0 | c >> 12));
        s->push_back(char(0x80 | (c >> 6 & 0x3f)));
        s->push_back(char(0x80 | (c & 0x3f)));
    } else {
        s->push_back(char(0xf0 | c >> 18));
        s->push_back(char(0x80 | (c >> 12 & 0x3f)));
        s->push_back(char(0x80 | (c >> 6 & 0x3f)));
        s->push_back(char(0x80 | (c & 0x3f)));
    }
}

static const char32_t Replacement = 0xfffd;

std::string TitleFromCp437(const std::string& text)
{
    std::string s;
    for (unsigned char b : text)
        PutUtf8(&s, char32_t(Cp437Glyph[b]));
    return s;
}

// The environment's character type, without touching the program's own
// locale; C.UTF-8 when that is plain ASCII.
static locale_t TitleLocale()
{
    locale_t env = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (env && strcmp(nl_langinfo_l(CODESET, env), "ANSI_X3.4-1968") != 0)
        return env;
    if (env)
        freelocale(env);
    return newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
}

std::string TitleFromLocale(const std::string& text)
{
    locale_t loc = TitleLocale();
    locale_t was = loc ? uselocale(loc) : locale_t(0);
    std::string s;
    mbstate_t st{};
    for (size_t at = 0; at < text.size();) {
        wchar_t w;
        size_t n = loc ? mbrtowc(&w, text.data() + at, text.size() - at, &st) : size_t(-1);
        if (n == 0) // a NUL of the text
            n = 1;
        if (n == size_t(-1) || n == size_t(-2)) {
            // a byte that starts no character, or a character cut short
            st = mbstate_t{};
            if ((unsigned char)text[at] < 0x80)
                s.push_back(text[at]);
            else
                PutUtf8(&s, Replacement);
            ++at;
            continue;
        }
        PutUtf8(&s, char32_t(w));
        at += n;
    }
    if (loc) {
        uselocale(was);
        freelocale(loc);
    }
    return s;
}
