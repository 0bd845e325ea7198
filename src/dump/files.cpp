// Raw and QuattroPro dump files, reading a raw file back, and the helpers
// for file names, overwriting and closing.
#include "dump/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/menu.h"
#include "dump/msgcol.h"
#include "platform/console.h"
#include "meter/detect.h"
#include "meter/status.h"
#include "platform/dosfile.h"
#include "shell/settings.h"
#include "ui/screen.h"

SafeFile DumpOut;
SafeFile GraphOut;
FILE* DumpIn;

enum { PieceLen = 255 };

// Reads the input file a piece at a time: a line without its CR LF or LF,
// or the next 255 characters of a longer one. A small pushback lets a CR
// LF that follows a full piece end that line.
static int Back[2];
static int NBack;

static int GetCh() { return NBack ? Back[--NBack] : getc(DumpIn); }
static void UngetCh(int c) { Back[NBack++] = c; }

// Length of the piece in buf, or -1 at the end of the file.
static int ReadPiece(char* buf) {
    int n = 0;
    bool got = false;
    for (;;) {
        int c = GetCh();
        if (c == EOF) {
            if (!got) return -1;
            break;
        }
        got = true;
        if (c == '\n') break;
        if (c == '\r') {
            int d = GetCh();
            if (d == '\n') break;
            if (d != EOF) UngetCh(d);
        }
        if (n == PieceLen) {
            UngetCh(c);
            break;
        }
        buf[n++] = char(c);
    }
    buf[n] = 0;
    return n;
}

void TrimBlanks(char* text) {
    char* p = text;
    while (*p == ' ') ++p;
    size_t n = strlen(p);
    while (n && p[n - 1] == ' ') --n;
    memmove(text, p, n);
    text[n] = 0;
}

// The value written for HIGH readings, which carry no number: the top of
// the meters' range, 600 mg/dL (33.3 mmol/L).
static double HighValue() {
    return strncmp(MeterStatus.Units, "MMOL", 4) == 0 ? 33.3 : 600.0;
}

static void WriteQuattro() {
    for (int i = 1; i < DumpBuffer.Count; ++i) {
        int r = ParseDumpLine(DumpBuffer.Lines[i], 0, 0);
        if (r == DlBad) break;
        DumpRec& d = DumpRecord;
        TrimBlanks(d.Date);
        if (Settings.ckerrhi == 1 || d.Status == 0) {
            TrimBlanks(d.Time);
            double v = (r == DlHigh || r == DlStripHigh) ? HighValue() : d.Value;
            if (SafePrintf(&DumpOut, "%s,%s,%6.2f\n", d.Date, d.Time, v) < 0) return;
        }
    }
}

static void WriteRaw() {
    if (Settings.GraphTitle[0] && Settings.ttlIO == 0)
        if (SafePrintf(&DumpOut, "TTL:%s\n", Settings.GraphTitle) < 0) return;
    if (DumpBuffer.DumpMeter == MeterProfile)
        if (SafePuts(&DumpOut, "PROFILE:\n") < 0) return;
    for (int i = 0; i < DumpBuffer.Count; ++i)
        if (SafePrintf(&DumpOut, "%s\n", DumpBuffer.Lines[i]) < 0) return;
}

void WriteDump() {
    if (!SafeIsOpen(&DumpOut)) return;
    if (Settings.dump == 1) WriteQuattro();
    else WriteRaw();
    char name[SafePathMax];
    snprintf(name, sizeof name, "%s", DumpOut.target);
    int err = SafeCommit(&DumpOut);
    if (err) ShowWriteErr(name, err);
}

void ShowWriteErr(const char* name, int err) {
    char l1[SafePathMax + 32], l2[160];
    snprintf(l1, sizeof l1, "Can't write %s", name);
    snprintf(l2, sizeof l2, "%s; the file was left as it was.", strerror(err));
    DispMsg(12, CentreCol(l1), l1, 14, CentreCol(l2), l2, 0);
}

// Stores a line just read and checks it; 1 when the read must end
// (ESC), with the buffer erased and the files closed.
static int StoreChecked(const char* line, bool* stopped) {
    int before = DumpBuffer.Count;
    if (AddDumpLine(line)) {
        *stopped = true;
        return 0;
    }
    if (DumpBuffer.Count == before) return 0;
    int i = DumpBuffer.Count - 1;
    if (VfyCksum(int(strlen(DumpBuffer.Lines[i])), i) && ShowCksumErr(1, i) == 27) {
        CloseDumpFiles();
        EraseDump();
        return 1;
    }
    return 0;
}

void ReadDump() {
    if (!DumpIn) return;
    NBack = 0;
    SetDumpCmd("DMP");
    Settings.DumpTitle[0] = 0;
    char line[PieceLen + 1];
    const char* hdr = "";
    bool haveHdr = false;
    while (!haveHdr && ReadPiece(line) >= 0) {
        if (strncmp(line, "TTL:", 4) == 0) {
            if (Settings.ttlIO == 0) {
                snprintf(Settings.GraphTitle, MaxTitle + 1, "%s", line + 4);
                strcpy(Settings.DumpTitle, Settings.GraphTitle);
            }
        } else if (strcmp(line, "PROFILE:") == 0) {
            SetDumpCmd("DMI");
            Settings.meter = MeterProfile;
            DumpBuffer.DumpMeter = MeterProfile;
        } else {
            haveHdr = true;
            hdr = line;
            bool stopped = false;
            if (StoreChecked(line, &stopped)) return;
            if (stopped) {
                CloseDumpFiles();
                EraseDump();
                return;
            }
        }
    }
    bool noCount = false;
    if (!ParseDumpHdr(hdr)) {
        int key = ShowBadHdr(hdr);
        if (DumpBuffer.Count) EraseDump();
        if (key == 27) {
            CloseDumpFiles();
            return;
        }
        noCount = true;
    }
    if (DumpBuffer.LineLetter != 'I') {
        Settings.meter = MeterOneTouch;
        DumpBuffer.DumpMeter = MeterOneTouch;
    }
    while (ReadPiece(line) >= 0) {
        bool stopped = false;
        if (StoreChecked(line, &stopped)) return;
        if (stopped) {
            noCount = true;
            break;
        }
    }
    CloseDumpFiles();
    if (!noCount && DumpBuffer.Expected + 1 != DumpBuffer.Count) ShowLenErr();
}

// The rule a file name breaks, or nullptr. DOS names: parts of at most
// 8 + 3 characters of a fixed set, separated by '/' or '\'.
const char* FNameRule(const char* name) {
    const char* p = name;
    size_t len = strlen(name);
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (len >= 2 && (letter(p[0]) && p[1] == ':')) p += 2;
    else if (len >= 2 && p[0] == '.' && (p[1] == '/' || p[1] == '\\')) p += 2;
    else if (len >= 3 && p[0] == '.' && p[1] == '.' && (p[2] == '/' || p[2] == '\\')) p += 3;

    int nameLen = 0, extLen = 0;
    bool period = false;
    for (; *p; ++p) {
        char c = *p;
        if (c == '/' || c == '\\') {
            nameLen = extLen = 0;
            period = false;
        } else if (c == '.') {
            if (period) return "more than one period.";
            if (nameLen == 0) return "nothing to the left of the period.";
            period = true;
        } else if (letter(c) || (c >= '0' && c <= '9') || (c && strchr("!#$%&'()-^_{}~@`", c))) {
            if (period) {
                if (++extLen > 3) return "more than 3 characters in the extension.";
            } else if (++nameLen > 8) {
                return "more than 8 characters in the name part.";
            }
        } else {
            return "an illegal character.";
        }
    }
    return nullptr;
}

int ChkFName(const char* name) {
    const char* rule = FNameRule(name);
    if (!rule) return 0;
    char has[64];
    snprintf(has, sizeof has, "has %s", rule);
    std::string n = Showable(name);
    DispMsg(11, CentreCol(n.c_str()), n.c_str(), 13, CentreCol(has), has, 0);
    return 1;
}

bool AskOverwrite(const char* name, long size) {
    char l1[96], l2[64];
    snprintf(l1, sizeof l1, "%s exists.", name);
    snprintf(l2, sizeof l2, "It is %ld bytes long.", size);
    ConClear();
    PutAt(11, CentreCol(l1), l1);
    PutAt(13, CentreCol(l2), l2);
    DispPrompt("Press ESC to exit; any other key to overwrite.");
    return WaitKey() != 27;
}

void ShowCantOpen(const char* name) {
    char msg[96];
    snprintf(msg, sizeof msg, "Can't open %s", name);
    DispMsg(12, 1, msg, 0, 0, nullptr, 0);
}

void CloseDumpFiles() {
    SafeAbandon(&DumpOut);
    SafeAbandon(&GraphOut);
    if (DumpIn) {
        fclose(DumpIn);
        DumpIn = nullptr;
    }
}
