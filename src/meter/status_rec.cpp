// The meter status record, the language table and the small text helpers
// the status readings share.
#include "meter/status.h"
#include "base/convert.h"
#include <cstring>

// Holds the status texts that the readers fill and the screens show, with the table that ties each
// language code to a name and a command character. LangName looks a code up by its whole text, so
// the padding blanks in the table matter: "PORT." without its two blanks finds nothing.
MeterStatusRec MeterStatus;

const LangEntry LangTab[NumLang] = {
    {"ENGL.  ", "English", '0'}, {"ESPAN. ", "Spanish", '1'},  {"FRANC. ", "French", '2'},
    {"ITALIA", "Italian", '3'},  {"NEDER. ", "Dutch", '4'},    {"PORT.  ", "Portuguese", '5'},
    {"SVENS. ", "Swedish", '6'}, {"DEUTS. ", "German", '7'},   {"OXOOXO", "Symbolic", '8'},
    {"DANSK ", "Danish", '9'},   {"SUOMI ", "Finnish", 'A'},   {"NORSK ", "Norwegian", 'B'},
    {"POLSKI", "Polish", 'C'},   {"MAGYAR", "Hungarian", 'D'}, {"TURKCE", "Turkish", 'E'},
    {"CESKY ", "Czech", 'F'},    {"E^^/KA", "Greek", 'G'},     {"PRCCK. ", "Russian", 'H'},
    {"BRIT  ", "British", 'J'},
};

void ClearStatus() { memset(&MeterStatus, 0, sizeof MeterStatus); }

const char* LangName(const char* code)
{
    for (const LangEntry& e : LangTab)
        if (AsciiEq(code, e.code))
            return e.name;
    return "";
}

// size must be at least 1, because the closing NUL is written even when nothing is copied. An
// unclosed quote runs to the end of src or to size - 1 characters.
void CopyQuoted(const char* src, char* dst, int size)
{
    int n = 0;
    while (n < size - 1 && src[n] != '\0' && src[n] != '"') {
        dst[n] = src[n];
        n++;
    }
    dst[n] = '\0';
}
