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
#include "base/textline.h"
#include "ui/screen.h"

// Writes the held dump to DumpOut, as raw lines or comma-separated records, and reads a raw file
// back from DumpIn into DumpBuffer. Both files must be open beforehand; WriteDump ends by
// committing its file and ReadDump by closing what is open. ReadDump takes optional TTL: and
// PROFILE: lines, then the header, then records, passing header and records through StoreChecked
// to AddDumpLine and VfyCksum. Reading also changes Settings, where the meter and titles follow
// the file.
SafeFile DumpOut;
FILE* DumpIn;

// A raw file's lines are cut at the length of a meter reply line.
enum { PieceLen = 255 };

void TrimBlanks(char* text)
{
    char* p = text;
    while (*p == ' ')
        ++p;
    size_t n = strlen(p);
    while (n && p[n - 1] == ' ')
        --n;
    // Source and target overlap, hence memmove. An all-blank text has n 0 and becomes empty.
    memmove(text, p, n);
    text[n] = 0;
}

// The value written for HIGH readings, which carry no number: the top of
// the meters' range, 600 mg/dL (33.3 mmol/L).
static double HighValue() { return strncmp(MeterStatus.Units, "MMOL", 4) == 0 ? 33.3 : 600.0; }

static void WriteQuattro()
{
    DumpRec d{};
    for (int i = 1; i < DumpBuffer.Count; ++i) {
        bool profile;
        int r = ParseDumpLine(DumpBuffer.Lines[i], {}, &d, &profile);
        NoteProfile(profile);
        // The first line that does not parse ends the output; records already written stay.
        if (r == DlBad)
            break;
        TrimBlanks(d.Date);
        // Unless ckerrhi is 1, only plain glucose readings are written.
        if (Settings.ckerrhi == 1 || d.Status == 0) {
            TrimBlanks(d.Time);
            // ParseDumpLine leaves Value untouched for HIGH readings, and d is shared by the whole
            // loop, so d.Value would be an earlier record's number.
            double v = (r == DlHigh || r == DlStripHigh) ? HighValue() : d.Value;
            if (SafePrintf(&DumpOut, "%s,%s,%6.2f\n", d.Date, d.Time, v) < 0)
                return;
        }
    }
}

static void WriteRaw()
{
    // The title and PROFILE: lines go out before the header because ReadDump recognises them only
    // there.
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
    // The writers stop at a failed write without a message; the user is told only through this
    // result.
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
    // AddDumpLine also returns 0 for a line it dropped. Without this test the previous line would
    // be checked a second time.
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
    TextIn in = TextInOf(DumpIn);
    SetDumpCmd("DMP");
    Settings.DumpTitle[0] = 0;
    char line[PieceLen + 1];
    // An empty file leaves this text in place, which fails as a bad header.
    const char* hdr = "";
    bool haveHdr = false;
    while (!haveHdr && ReadPiece(&in, line, PieceLen) >= 0) {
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
    // Set when comparing counts at the end would mean nothing: the header was bad, or reading
    // stopped at a refused line.
    bool noCount = false;
    // hdr points into line, so it must be parsed before the record loop reuses that array.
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
    while (ReadPiece(&in, line, PieceLen) >= 0) {
        int r = StoreChecked(line);
        if (r == ReadDropped) {
            CloseDumpFiles();
            EraseDump();
            return;
        }
        // Unlike a dropped dump, a refused line keeps the records stored so far.
        if (r == ReadRefused) {
            noCount = true;
            break;
        }
    }
    CloseDumpFiles();
    // Expected leaves out the header: 30 announced records need a Count of 31.
    if (!noCount && DumpBuffer.Expected + 1 != DumpBuffer.Count)
        ShowLenErr();
}

void CloseDumpFiles()
{
    SafeAbandon(&DumpOut);
    if (DumpIn) {
        fclose(DumpIn);
        // Cleared so that a second call does not close the file again.
        DumpIn = nullptr;
    }
}
