// Keyword handlers for the graph: printer control strings and the printer
// table, graph characters, levels, lines per page, title and title
// variables; and the level check run after the file and the options.
#include "shell/cfkeys.h"
#include "base/convert.h"
#include "base/progname.h"
#include "base/settings.h"
#include "platform/printable.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Checks the text of one graph setting and stores it in the shared Settings, answering 1 or 0. A
// value refused as malformed leaves the earlier one in force, and a later good value replaces it,
// which is how options override the file. Control strings and titles are kept as heap copies that
// Settings owns, so each replacement frees the old one. The two levels may arrive in either order
// and from different sources, so their comparison waits for ChkGraphLvl.
const PrinterEntry PrinterTab[NumPrinters] = {
    {"epson", "\\f\\e@", "\\e0\\et1\\e7\\ex1"},
    {"pcl4", "\\f\\eE\\04", "\\e&l8D\\e(10U"},
    {"ppds", "\\f\\e[K\\01\\00\\06\\04", "\\e0"},
};

int SetCtlStr(char** target, const char* name, const char* value)
{
    unsigned char scratch[257];
    // A trial conversion only: the decoded bytes are dropped, and the text as typed, escapes
    // included, is what gets stored.
    if (CvtStr(value, scratch, sizeof scratch) < 0) {
        fprintf(stderr, "%s: can't convert \"%s\" to %s string.", ProgName,
                Printable(value).c_str(), name);
        return 0;
    }
    char* copy = strdup(value);
    if (!copy) {
        fprintf(stderr, "%s: no space for %s.\n", ProgName, Printable(value).c_str());
        return 0;
    }
    // The old string goes only once its copy exists, so running out of memory keeps the setting,
    // and value may even be the current string itself. On first use *target is null, which free
    // accepts.
    free(*target);
    *target = copy;
    return 1;
}

int CfAfterGraph(const char* line, const char* value)
{
    return SetCtlStr(&Settings.aftergraph, "after graph printer control string", value);
}

int CfBeforeGraph(const char* line, const char* value)
{
    return SetCtlStr(&Settings.beforegraph, "before graph printer control string", value);
}

// *target becomes a copy of text; which ("after", "before") is for the message.
static int ReplaceCtl(char** target, const char* which, const char* text)
{
    char* copy = strdup(text);
    if (!copy) {
        fprintf(stderr, "%s: no space for %s graph control string: %s\n", ProgName, which,
                Printable(text).c_str());
        return 0;
    }
    free(*target);
    *target = copy;
    return 1;
}

int SetPrinter(const char* after, const char* before)
{
    // The texts are copied because the table holds literals, which a later free must not get. When
    // the first copy fails the second is not tried; when the second fails, the new after string
    // stays.
    return ReplaceCtl(&Settings.aftergraph, "after", after) &&
           ReplaceCtl(&Settings.beforegraph, "before", before);
}

int CfPrinter(const char* line, const char* value)
{
    // The whole name has to match: unlike a keyword, a printer cannot be shortened, so "eps" is
    // refused.
    for (int i = 0; i < NumPrinters; i++)
        if (AsciiEq(value, PrinterTab[i].name))
            return SetPrinter(PrinterTab[i].after, PrinterTab[i].before);
    return CfRefuse("%s: unidentified printer: %s\n", line);
}

// One character or one escape sequence, nothing more.
static int SetGraphChar(unsigned char* field, const char* fmt, const char* line, const char* value)
{
    unsigned char ch;
    // CvtChar's result is the number of characters it used, so value[used] is the end of the text
    // only when nothing follows. "ab" uses 1, finds 'b' and is refused; an empty value counts as 0
    // used.
    int used = value[0] ? CvtChar(value, &ch) : 0;
    if (used == 0 || value[used] != 0)
        return CfRefuse(fmt, line);
    *field = ch;
    return 1;
}

int CfBar(const char* line, const char* value)
{
    return SetGraphChar(&Settings.bar, "%s: bad bar character definition: %s\n", line, value);
}

int CfIntersection(const char* line, const char* value)
{
    return SetGraphChar(&Settings.intersection,
                        "%s: bad bar and max/min line intersection character definition: %s\n",
                        line, value);
}

int CfLine(const char* line, const char* value)
{
    return SetGraphChar(&Settings.line, "%s: bad max/min line character definition: %s\n", line,
                        value);
}

// A graph level; giving either one means the graph no longer supplies both.
static int SetLevel(double* level, const char* what, const char* value)
{
    double v;
    // A failed conversion leaves both the level and levelset as they were.
    if (!CvtNum(value, &v, what, nullptr))
        return 0;
    *level = v;
    Settings.levelset = 1;
    return 1;
}

int CfGmax(const char* line, const char* value)
{
    return SetLevel(&Settings.gmax, "graph's maximum level", value);
}

int CfGmin(const char* line, const char* value)
{
    return SetLevel(&Settings.gmin, "graph's minimum level", value);
}

int CfLpp(const char* line, const char* value)
{
    // Text without digits reads as 0, so "abc" is refused by the lower limit. The upper limit is
    // the largest int16_t, which keeps the cast below from wrapping.
    long n = CfNumber(value);
    if (n < 11 || n > 32767) {
        fprintf(stderr, "%s: lines per page too small (minimum = %d)\n", ProgName, 11);
        return 0;
    }
    Settings.lpp = (int16_t)n;
    return 1;
}

int CfGraphTitle(const char* line, const char* value)
{
    // Guards the strcpy: a title of exactly MaxTitle characters passes, so GraphTitle needs
    // MaxTitle + 1 bytes.
    if (strlen(value) > MaxTitle)
        return CfRefuse("%s: graph title line too long: %s\n", line);
    strcpy(Settings.GraphTitle, value);
    // An empty title clears GraphTitle but leaves CfTitle holding the last title that was not
    // empty.
    if (value[0]) {
        char* copy = strdup(value);
        if (!copy)
            return CfRefuse("%s: no space for title: %s\n", line);
        free(Settings.CfTitle);
        Settings.CfTitle = copy;
    }
    return 1;
}

int CfTitleVar(const char* line, const char* value)
{
    // The form is one digit, a comma, then the text: "3,Name" puts "Name" in TitleVar[3], while
    // "12,x" fails on its second character. An empty value fails the first test, so value[1] is
    // not read past the end.
    if (value[0] < '0' || value[0] > '9' || value[1] != ',')
        return CfRefuse("%s: improper variable index: %s\n", line);
    int n = value[0] - '0';
    char* copy = strdup(value + 2);
    if (!copy) {
        fprintf(stderr, "%s: no space for title variable %d: %s\n", ProgName, n,
                Printable(value + 2).c_str());
        return 0;
    }
    free(Settings.TitleVar[n]);
    Settings.TitleVar[n] = copy;
    return 1;
}

// A level as a whole number for the message; clamped so a huge level
// cannot overflow the conversion.
static int WholeLevel(double v)
{
    if (v >= (double)INT_MAX)
        return INT_MAX;
    if (v <= (double)INT_MIN)
        return INT_MIN;
    // The fraction is dropped, so a minimum of 100.7 and a maximum of 100.2 are both shown as 100.
    return (int)v;
}

int ChkGraphLvl()
{
    // A level of 0 counts as not given, so the pair is compared only when both are nonzero. Equal
    // levels are refused too.
    if (Settings.gmin != 0 && Settings.gmax != 0 && Settings.gmin >= Settings.gmax) {
        fprintf(stderr, "%s: graph minimum level (%d) >= maximum (%d)\n", ProgName,
                WholeLevel(Settings.gmin), WholeLevel(Settings.gmax));
        return 0;
    }
    return 1;
}
