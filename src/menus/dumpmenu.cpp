// The dump menu: its screen, the keys handled inside it, and the loop that
// downloads when needed and carries out the chosen action.
#include "menus/dumpmenu.h"

#include <cstdio>
#include <cstring>

#include "dump/buffer.h"
#include "dump/display.h"
#include "dump/files.h"
#include "dump/getdump.h"
#include "dump/filehelp.h"
#include "graph/title.h"
#include "menus/archive.h"
#include "menus/graphmenu.h"
#include "platform/dosfile.h"
#include "base/exitprog.h"
#include "base/settings.h"
#include "ui/getinp.h"
#include "ui/screen.h"

// Runs a key-driven menu over the dump buffer and carries out what the user picks. DumpMenuSel
// draws the screen, handles the setting, title and buffer keys itself, and returns only to leave
// or to hand back a choice whose file, if it needs one, is already open. DumpMenu then downloads
// if the buffer is empty, and writes, reads or shows the dump. AskOutName notes in OutExisted
// whether the output file was there, and KeepOldFile reads that after the download, so the two
// must run in this order.
static void DrawDumpMenu()
{
    // Counts the records from FirstRec on: with Count 10 and FirstRec 3 the menu speaks of 7
    // records. The test for an empty buffer looks at Count alone.
    int n = DumpBuffer.Count - DumpBuffer.FirstRec;
    bool empty = DumpBuffer.Count == 0;
    const char* word = n == 1 ? "record" : "records";
    bool quattro = Settings.dump == 1;
    // Each text has its own buffer because items holds only pointers, which DispMenu reads at the
    // end.
    char c[64], e[64], f[64], g[64], l[80], q[80], s[64], t[96], v[64];
    MenuItem items[16];
    int k = 0;
    auto add = [&](int row, int col, const char* text) {
        items[k++] = {int16_t(row), int16_t(col), text};
    };

    if (quattro) {
        snprintf(c, sizeof c, "C - %sdump Check, error, and high readings",
                 Settings.ckerrhi ? "" : "don't ");
        add(6, 10, c);
    }
    if (!empty) {
        snprintf(e, sizeof e, "E - Erase %d %s from dump buffer", n, word);
        add(7, 10, e);
        snprintf(f, sizeof f, "F - dump %d %s to File", n, word);
        snprintf(g, sizeof g, "G - Graph %d %s", n, word);
        snprintf(s, sizeof s, "S - dump %d %s to Screen", n, word);
    } else {
        snprintf(f, sizeof f, "F - dump to File");
        snprintf(g, sizeof g, "G - Graph");
        snprintf(s, sizeof s, "S - dump to Screen");
    }
    add(8, 10, f);
    add(9, 10, g);
    snprintf(l, sizeof l, "L - read/write graph titLe from/to dump file: %s",
             Settings.ttlIO ? "no" : "yes");
    add(10, 10, l);
    snprintf(q, sizeof q, "Q - change dump format to %s from %s", quattro ? "raw" : "QuattroPro",
             quattro ? "QuattroPro" : "raw");
    add(11, 10, q);
    // Shown only for an empty buffer, the same condition under which DumpMenuSel accepts R.
    if (empty)
        add(12, 10, "R - Read from file");
    add(13, 10, s);
    add(14, 10, "T - change graph Title from:");
    if (Settings.GraphTitle[0]) {
        // A title that cannot be expanded shows its error here, before any graph is drawn.
        if (ExpandTitle() == 0)
            snprintf(t, sizeof t, "\"%s\"", TitleExp);
        else
            snprintf(t, sizeof t, "Error: %s", TitleErr);
        add(15, 12, t);
    }
    if (n >= 2) {
        snprintf(v, sizeof v, "V - reVerse order of %d %s", n, word);
        add(16, 10, v);
    }
    add(17, 10, "X - eXit");
    // The null text ends the list. At most eleven lines come before it, so 16 entries are enough.
    items[k] = {0, 0, nullptr};
    DispMenu(items, nullptr);
}

// Whether the file key F opened existed before: an incomplete download
// never replaces it.
static bool OutExisted = false;

// Key F: the output name, edited in a copy that becomes the setting only
// once the file is open. 1 when DumpOut is open.
static int AskOutName()
{
    char* setting = Settings.dump == 1 ? Settings.qdumpname : Settings.rdumpname;
    char name[MaxFName + 1];
    if (GetInp(19, 5, "Name?", setting, name, MaxFName + 1) == 0)
        return 0;
    if (ChkFName(name))
        return 0;
    if (!MayWriteTo(name))
        return 0;
    // Looked up before SafeOpen, so that the answer is about what stood there earlier and not
    // about anything the open creates.
    OutExisted = DosExists(name);
    OnExit(ExitFiles, CloseDumpFiles);
    if (int err = SafeOpen(&DumpOut, name)) {
        ShowCantOpen(name, err);
        return 0;
    }
    strcpy(setting, name);
    return 1;
}

// Key R: the input name, the same way. 1 when DumpIn is open.
static int AskInName()
{
    char name[MaxFName + 1];
    // The raw name is offered whatever the dump format is. AskOutName stores raw output names in
    // the same setting, so a raw file just written is proposed for reading.
    if (GetInp(19, 5, "Name?", Settings.rdumpname, name, MaxFName + 1) == 0)
        return 0;
    if (ChkFName(name))
        return 0;
    OnExit(ExitFiles, CloseDumpFiles);
    int err = 0;
    DumpIn = DosOpenIn(name, &err);
    if (!DumpIn) {
        ShowCantOpen(name, err);
        return 0;
    }
    strcpy(Settings.rdumpname, name);
    return 1;
}

// Puts CfTitle, cut to MaxTitle characters, into the graph title; without a CfTitle the graph
// title becomes empty.
static void SetCfTitle()
{
    snprintf(Settings.GraphTitle, MaxTitle + 1, "%s", Settings.CfTitle ? Settings.CfTitle : "");
}

// The outer loop draws the menu, the inner one reads keys until one calls for a fresh screen.
// *choice is set only just before returning 1, so after 0 it holds whatever the caller had in it.
int DumpMenuSel(char* choice)
{
    for (;;) {
        DrawDumpMenu();
        for (bool redraw = false; !redraw;) {
            int key = WaitKey().upper;
            // A redraw is assumed; only keys that are refused with a bell and leave the screen
            // untouched take it back.
            redraw = true;
            switch (key) {
            case KeyEsc:
            case 'X': return 0;
            case 'C': Settings.ckerrhi = Settings.ckerrhi ? 0 : 1; break;
            case 'E':
                if (DumpBuffer.Count == 0) {
                    Bell();
                    redraw = false;
                } else {
                    EraseDump();
                    SetCfTitle();
                }
                break;
            case 'F':
                if (AskOutName()) {
                    *choice = 'f';
                    return 1;
                }
                break;
            case 'G': GraphMenu(); break;
            case 'L': Settings.ttlIO = Settings.ttlIO ? 0 : 1; break;
            case 'Q': Settings.dump = Settings.dump ? 0 : 1; break;
            case 'R':
                // A file is read only into an empty buffer. If AskInName gives up, redraw stays
                // true and the menu replaces the name question.
                if (DumpBuffer.Count != 0) {
                    Bell();
                    redraw = false;
                } else if (AskInName()) {
                    *choice = 'r';
                    return 1;
                }
                break;
            case 'S': *choice = 's'; return 1;
            case 'T': {
                char title[MaxTitle + 1];
                // A typed title wins. Otherwise the dump's own title is taken, then CfTitle; with
                // neither, the graph title stays as it is.
                if (GetInp(19, 7, "Title?", Settings.GraphTitle, title, MaxTitle + 1) > 0)
                    strcpy(Settings.GraphTitle, title);
                else if (Settings.DumpTitle[0])
                    strcpy(Settings.GraphTitle, Settings.DumpTitle);
                else if (Settings.CfTitle)
                    SetCfTitle();
                break;
            }
            case 'V': ReverseDump(); break;
            default: Bell(); redraw = false;
            }
        }
    }
}

// A download that came back incomplete for key F: an existing file is left
// as it was (the buffer can still be written with F afterwards). 1 when
// nothing is to be written.
static int KeepOldFile()
{
    if (!DumpBuffer.Incomplete || !OutExisted)
        return 0;
    char msg[SafePathMax + 64];
    // Built before CloseDumpFiles, while DumpOut still belongs to the open file.
    snprintf(msg, sizeof msg, "The dump is incomplete; %s was left as it was.", DumpOut.target);
    CloseDumpFiles();
    DispMsg(12, CenterCol(msg), msg, 0, 0, nullptr, 0);
    return 1;
}

void DumpMenu(const HistPlace& history)
{
    char choice = 0;
    while (DumpMenuSel(&choice)) {
        bool downloaded = false;
        // F and S download first when there is nothing to work on; R gets its records from DumpIn
        // instead.
        if (DumpBuffer.Count == 0 && choice != 'r') {
            downloaded = true;
            GetDump();
            if (DumpBuffer.Count == 0) {
                // GetDump closed the output file on its failure paths; make sure.
                CloseDumpFiles();
                continue;
            }
            if (DumpBuffer.Verified)
                ArchiveDump(history);
        }
        switch (choice) {
        case 'f':
            // Only a download made in this pass can hold back the write. If F names an existing
            // file and the download is incomplete, the file is kept; a second F finds Count above
            // 0, leaves downloaded false and writes the buffer.
            if (!(downloaded && KeepOldFile()))
                WriteDump();
            break;
        case 'r': ReadDump(); break;
        case 's': DispDump(); break;
        }
    }
}
