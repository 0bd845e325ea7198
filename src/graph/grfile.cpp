// The character graph file.
#include "graph/grfile.h"
#include "graph/drawgraph.h"
#include "graph/recrow.h"
#include "graph/scale.h"
#include "graph/title.h"
#include "dump/files.h"
#include "dump/filehelp.h"
#include "platform/dosfile.h"
#include "base/convert.h"
#include "base/settings.h"
#include "base/exitprog.h"
#include <string>

SafeFile GraphOut;

int OpenGraphFile(const char* name)
{
    OnExit(ExitFiles, AbandonGraphFile);
    return SafeOpen(&GraphOut, name);
}

void AbandonGraphFile() { SafeAbandon(&GraphOut); }

// P is the bar's last column, counted from 0. With L = 32, P = 40 and limits at 36 and 45, the
// line is 46 long: blanks at 30 and 31, bar from 32 to 40 with the intersection sign at 36, blanks
// to 44 and the line sign at 45.
std::string BarLine(const std::string& row, int P)
{
    const GraphScaleRec& g = GraphScale;
    int from = g.L - 2;
    if (P < 0)
        P = from; // other categories: no bar
    // -1 stands for a limit not shown: it can't extend the line and matches no column of the loop.
    int cMin = g.minShown ? g.colMin : -1;
    int cMax = g.maxShown ? g.colMax : -1;
    int last = P;
    if (cMin > last)
        last = cMin;
    if (cMax > last)
        last = cMax;
    std::string line = row;
    // This also cuts a longer row, so nothing of its text remains beyond the last bar or limit
    // column.
    line.resize(last + 1, ' ');
    for (int s = from; s <= last; s++) {
        char c = ' ';
        // Tested before the bar, so a limit stays visible inside it.
        if (s == cMin || s == cMax)
            c = static_cast<char>(s <= P ? Settings.intersection : Settings.line);
        else if (s >= g.L && s <= P)
            c = static_cast<char>(Settings.bar);
        line[s] = c;
    }
    return line;
}

// The decoded bytes of a printer control string; none when unset or bad.
static std::string Control(const char* text)
{
    if (!text)
        return "";
    unsigned char buf[257];
    int n = CvtStr(text, buf, sizeof buf);
    // Built by length, since a decoded control string may hold zero bytes.
    return n > 0 ? std::string(reinterpret_cast<char*>(buf), n) : "";
}

static void PageHeader(int page, const std::string (&rows)[7])
{
    // The form feed goes before every page but the first, so printing doesn't begin with an empty
    // sheet.
    const char* first = page == 1 ? "" : "\f";
    if (Settings.pgctdisp)
        SafePrintf(&GraphOut, "%s\nPage %2d:  %s\n", first, page, TitleExp);
    else
        SafePrintf(&GraphOut, "%s\n          %s\n", first, TitleExp);
    SafePrintf(&GraphOut, "\n%s\n%s\n%s\n%s\n%s\n\n%s\n%s\n", rows[0].c_str(), rows[1].c_str(),
               rows[2].c_str(), rows[3].c_str(), rows[4].c_str(), rows[5].c_str(), rows[6].c_str());
}

void WriteGraphFile()
{
    std::string after = Control(Settings.aftergraph);
    std::string before = Control(Settings.beforegraph);
    if (!before.empty())
        SafeWrite(&GraphOut, before.data(), static_cast<int>(before.size()));
    const std::string rows[7] = {HeadRow(1), HeadRow(2), HeadRow(3), HeadRow(4),
                                 HeadRow(5), HeadRow(7), HeadRow(8)};
    // Starting at a full page makes the first record bring out the first header; with nothing
    // selected, no page is written.
    int page = 0, lines = Settings.lpp;
    for (int i = 0; i < SelCount; i++) {
        if (lines >= Settings.lpp) {
            PageHeader(++page, rows);
            // The header is counted as 10 lines, so an lpp of 60 leaves 50 records to a page.
            lines = 10;
        }
        int P;
        std::string row = RecordRow(SelList[i], SelMaxComp, &P);
        std::string line = BarLine(row, P);
        // the bar characters are raw bytes; only the line end is text
        SafeWrite(&GraphOut, line.data(), static_cast<int>(line.size()));
        SafePuts(&GraphOut, "\n");
        lines++;
    }
    if (!after.empty())
        SafeWrite(&GraphOut, after.data(), static_cast<int>(after.size()));
    CloseGraphFile();
}

void DropGraphFile()
{
    // DrawGraph comes here before any page is written, so the commit in the other branch makes an
    // empty file.
    if (DosExists(GraphOut.target))
        SafeAbandon(&GraphOut);
    else
        CloseGraphFile();
}

void CloseGraphFile()
{
    // the commit empties the slot, target name and all
    std::string name = GraphOut.target;
    if (int err = SafeCommit(&GraphOut))
        ShowWriteErr(name.c_str(), err);
}
