// The dump line parsers on any line: the header parser, the checksum check
// and the record parser. Every field fits its buffer, a record's event is
// 0-15 and its value a finite number; a line stored with its checksum
// passes the check; a record written back in the meter's form reads back
// the same.
// Input: one byte of options (bit 0 strip seconds, bit 1 match the saved
// record, bit 2 the Profile's line letter, bit 3 the header's index), then
// the line.
#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "fuzz/fuzz.h"
#include "meter/status.h"
#include "select/range.h"
#include "base/settings.h"
#include <cmath>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzMuteStderr();
    InitSettings();
    return 0;
}

// The records the parser fills and matches against.
static DumpRec DumpRecord, SavedRecord;

static void CheckRecordFits()
{
    const DumpRec& r = DumpRecord;
    FUZZ_CHECK(FitsIn(r.Day, DumpFieldSize) && FitsIn(r.Date, DumpFieldSize));
    FUZZ_CHECK(FitsIn(r.Time, DumpFieldSize) && FitsIn(r.Reading, DumpFieldSize));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int opt = data[0];
    std::string line = FuzzText(data + 1, size - 1);
    const char* text = line.c_str();
    int strip = opt & 1, match = (opt >> 1) & 1, index = (opt & 8) ? 0 : 1;
    Settings.meter = 0;
    Settings.checksum = 1;
    CurRange = 0;
    SetDumpCmd(opt & 4 ? "DMI" : "DMP");

    // the header parser
    int h = ParseDumpHdr(text);
    FUZZ_CHECK(h == 0 || h == 1);
    FUZZ_CHECK(DumpBuffer.FirstRec == h);
    for (const char* f : {MeterStatus.SerialNo, MeterStatus.Language, MeterStatus.DateFmt,
                          MeterStatus.TimeFmt, MeterStatus.Units})
        FUZZ_CHECK(FitsIn(f, StatusLen));
    FUZZ_CHECK(FitsIn(DumpBuffer.HdrField6, 16) && FitsIn(DumpBuffer.HdrField7, 16));

    // the checksum: as read, then as stored with its own
    EraseDump();
    DumpBuffer.Lines[0] = strdup("");
    DumpBuffer.Lines[1] = strdup("");
    DumpBuffer.Count = 2;
    free(DumpBuffer.Lines[index]);
    DumpBuffer.Lines[index] = strdup(text);
    int c = VfyCksum(int(line.size()), index);
    FUZZ_CHECK(c == 0 || c == 1);
    FUZZ_CHECK(FitsIn(CksumDetail, sizeof CksumDetail));
    FUZZ_CHECK(PutDumpLine(index, text) == 0);
    FUZZ_CHECK(VfyCksum(int(strlen(DumpBuffer.Lines[index])), index) == 0);

    // the record parser
    snprintf(SavedRecord.Day, DumpFieldSize, "Sat");
    snprintf(SavedRecord.Date, DumpFieldSize, "03/30/96");
    snprintf(SavedRecord.Time, DumpFieldSize, "08:25:00   ");
    bool profile;
    int r = ParseDumpLine(text, {.strip = strip, .match = match ? &SavedRecord : nullptr},
                          &DumpRecord, &profile);
    NoteProfile(profile);
    FUZZ_CHECK(r >= DlBad && r <= DlStripHigh);
    CheckRecordFits();
    if (r == DlBad) {
        EraseDump();
        return 0;
    }
    DumpRec got = DumpRecord;
    FUZZ_CHECK(got.Event >= 0 && got.Event <= 15);
    FUZZ_CHECK(got.Kind >= KindGlucose && got.Kind <= KindStripHigh);
    FUZZ_CHECK(got.Status >= KindGlucose && got.Status <= KindStripHigh);
    if (r != DlHigh && r != DlStripHigh)
        FUZZ_CHECK(std::isfinite(got.Value));

    // written back as the meter sends it, with its checksum
    char back[128];
    snprintf(back, sizeof back, "\"%s\",\"%s\",\"%s\",\"%s\", %02d", got.Day, got.Date, got.Time,
             got.Reading, got.Event);
    FUZZ_CHECK(PutDumpLine(1, back) == 0);
    FUZZ_CHECK(VfyCksum(int(strlen(DumpBuffer.Lines[1])), 1) == 0);
    int r2 = ParseDumpLine(DumpBuffer.Lines[1], {}, &DumpRecord);
    FUZZ_CHECK(r2 == r);
    FUZZ_CHECK(strcmp(DumpRecord.Day, got.Day) == 0 && strcmp(DumpRecord.Date, got.Date) == 0);
    FUZZ_CHECK(strcmp(DumpRecord.Time, got.Time) == 0);
    FUZZ_CHECK(strcmp(DumpRecord.Reading, got.Reading) == 0);
    FUZZ_CHECK(DumpRecord.Event == got.Event && DumpRecord.Kind == got.Kind);
    FUZZ_CHECK(DumpRecord.Status == got.Status);
    if (r != DlHigh && r != DlStripHigh)
        FUZZ_CHECK(DumpRecord.Value == got.Value);
    EraseDump();
    return 0;
}
