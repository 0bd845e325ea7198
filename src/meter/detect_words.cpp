// The meters' idle display texts and the tests that recognise them.
#include "meter/detect.h"
#include "base/convert.h"

const char WaitTextDefault[] = "Waiting on meter";
const char* WaitText = WaitTextDefault;

// Compared with the whole line, so the trailing blanks are part of the text.
const char* const OneTouchWords[NumOneTouchWords] = {
    "INSERT", "INSERT.", "INSER. ", "IN    ", "INSIRA", "SATTIN", "EINLEG", ")))   ",
};

// Only the first len characters are compared, so whatever follows the word in the display text
// does not matter.
const ProfileWord ProfileWords[NumProfileWords] = {
    {"INSERT", 6}, {"PONGA", 5},  {"INSER.", 6}, {"CSIKOT", 6}, {"  IN", 4},   {"SETT I", 6},
    {"W<OZYC", 6}, {"INSIRA", 6}, {"BBE;J", 5},  {"ASETA", 5},  {"SATTIN", 6}, {"BANTI", 5},
    {")))", 3},    {" VLOZ", 5},  {"INDS[T", 6}, {"EINLEG", 6}, {"BA^TE", 5},
};

int IsOneTouchIdle(const char* line)
{
    for (const char* w : OneTouchWords)
        if (AsciiEq(line, w))
            return 1;
    return 0;
}

// d,"",d,"text: position 1 '0'-'3', 2-5 ,"", , 6 '0'-'7', 7-8 ,"
int IsProfileIdle(const char* line)
{
    // The tests run from left to right and the end of the string fails each of them, so a short
    // line is refused before anything beyond its end is read.
    if (line[0] < '0' || line[0] > '3')
        return 0;
    if (line[1] != ',' || line[2] != '"' || line[3] != '"' || line[4] != ',')
        return 0;
    if (line[5] < '0' || line[5] > '7')
        return 0;
    if (line[6] != ',' || line[7] != '"')
        return 0;
    // The display text starts at index 8: in 2,"",5,"INSERT the comparison begins at the I.
    for (const ProfileWord& w : ProfileWords)
        if (AsciiEqN(line + 8, w.text, w.len))
            return 1;
    return 0;
}
