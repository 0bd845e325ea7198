// Raw and QuattroPro dump files, reading a raw file back, and closing
// what is open.
#include "dump/files.h"

#include <cstdio>
#include <cstring>

#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/dumpmsg.h"
#include "dump/filehelp.h"
#include "meter/detect.h"
#include "meter/status.h"
#include "base/settings.h"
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
static int ReadPiece(char* buf)
{
    int n = 0;
    bool got = false;
    for (;;) {
        int c = GetCh();
        if (c == EOF) {
            if (!got)
                return -1;
            break;
        }
        got = true;
        if (c == '\n')
            break;
        if (c == '\r') {
            int d = GetCh();
            if (d == '\n')
                break;
            if (d != EOF)
                UngetCh(d);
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

void TrimBlanks(char* text)
{
    char* p = text;
    while (*p == ' ')
        ++p;
    size_t n = strlen(p);
    while (n && p[n - 1] == ' ')
        --n;
    memmove(text, p, n);
    text[n] = 0;
}

// The value written for HIGH readings, which carry no number: the top of
// the meters' range, 600 mg/dL (33.3 mmol/L).
static double HighValue() { return strncmp(MeterStatus.Units, "MMOL", 4) == 0 ? 33.3 : 600.0; }

static void WriteQuattro()
{
    for (int i = 1; i < DumpBuffer.Count; ++i) {
        int r = ParseDumpLine(DumpBuffer.Lines[i], 0, 0);
        if (r == DlBad)
            break;
        DumpRec& d = DumpRecord;
        TrimBlanks(d.Date);
        if (Settings.ckerrhi == 1 || d.Status == 0) {
            TrimBlanks(d.Time);
            double v = (r == DlHigh || r == DlStripHigh) ? HighValue() : d.Value;
            if (SafePrintf(&DumpOut, "%s,%s,%6.2f\n", d.Date, d.Time, v) < 0)
                return;
        }
    }
}

static void WriteRaw()
{
    if (Settings.GraphTitle[0] && Settings.ttlIO == 0)
        if (SafePrintf(&DumpOut, "TTL:%s\n", Settings.GraphTitle) < 0)
            return;
    if (DumpBuffer.DumpMeter == MeterProfile)
        if (SafePuts(&DumpOut, "PROFILE:\n") < 0)
            return;
    for (int i = 0; i < DumpBuffer.Count; ++i)
        if (SafePrintf(&DumpOut, "%s\n", DumpBuffer.Lines[i]) < 0)
            return;
}

void WriteDump()
{
    if (!SafeIsOpen(&DumpOut))
        return;
    if (Settings.dump == 1)
        WriteQuattro();
    else
        WriteRaw();
    char name[SafePathMax];
    snprintf(name, sizeof name, "%s", DumpOut.target);
    int err = SafeCommit(&DumpOut);
    if (err)
        ShowWriteErr(name, err);
}

// What StoreChecked leaves the read to do: go on, stop after a refused
// line (ESC), or drop the whole dump (ESC at a checksum message).
enum { ReadOn, ReadRefused, ReadDropped };

// Stores a line just read and checks its checksum.
static int StoreChecked(const char* line)
{
    int before = DumpBuffer.Count;
    if (AddDumpLine(line))
        return ReadRefused;
    if (DumpBuffer.Count == before)
        return ReadOn;
    int i = DumpBuffer.Count - 1;
    if (VfyCksum(int(strlen(DumpBuffer.Lines[i])), i) && ShowCksumErr(1, i) == KeyEsc)
        return ReadDropped;
    return ReadOn;
}

void ReadDump()
{
    if (!DumpIn)
        return;
    NBack = 0;
    SetDumpCmd("DMP");
    Settings.DumpTitle[0] = 0;
    char line[PieceLen + 1];
    const char* hdr = "";
    bool haveHdr = false;
    while (!haveHdr && ReadPiece(line) >= 0) {
        if (strncmp(line, "TTL:", 4) == 0) {
            if (Settings.ttlIO == 0) {
                snprintf(Settings.GraphTitle, MaxTitle + 1, "%.*s", MaxTitle, line + 4);
                strcpy(Settings.DumpTitle, Settings.GraphTitle);
            }
        } else if (strcmp(line, "PROFILE:") == 0) {
            SetDumpCmd("DMI");
            Settings.meter = MeterProfile;
            DumpBuffer.DumpMeter = MeterProfile;
        } else {
            haveHdr = true;
            hdr = line;
            if (StoreChecked(line) != ReadOn) {
                CloseDumpFiles();
                EraseDump();
                return;
            }
        }
    }
    bool noCount = false;
    if (!ParseDumpHdr(hdr)) {
        int key = ShowBadHdr(hdr);
        if (DumpBuffer.Count)
            EraseDump();
        if (key == KeyEsc) {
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
        int r = StoreChecked(line);
        if (r == ReadDropped) {
            CloseDumpFiles();
            EraseDump();
            return;
        }
        if (r == ReadRefused) {
            noCount = true;
            break;
        }
    }
    CloseDumpFiles();
    if (!noCount && DumpBuffer.Expected + 1 != DumpBuffer.Count)
        ShowLenErr();
}

void CloseDumpFiles()
{
    SafeAbandon(&DumpOut);
    SafeAbandon(&GraphOut);
    if (DumpIn) {
        fclose(DumpIn);
        DumpIn = nullptr;
    }
}
