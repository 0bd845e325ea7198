// The meter's dump lines: the quoted-field reader, the header parser, the
// checksum check, the record parser and the three messages about them.
// Lines are handled here in stored form (without the line letter).
#pragma once
#include <cstdint>

enum { DumpFieldSize = 16 }; // quoted fields: at most 15 characters

// Record kinds (Kind and Status of a DumpRec).
enum {
    KindGlucose = 0,
    KindCheckSol = 1,
    KindCheckStrip = 2,
    KindMeterErr = 3,
    KindHigh = 4,
    KindBolus = 5,
    KindInsulin = 6,
    KindCarb = 7,
    KindStripHigh = 8
};

// Results of ParseDumpLine.
enum {
    DlBad = 0,      // not a record line (or not the saved record)
    DlWhole = 1,    // whole-number value (mg/dL), or an insulin-marker record
    DlDecimal = 2,  // decimal value (mmol/L form)
    DlMeterErr = 3, // the value stops at '?': Status 3, Value the number before it
    DlHigh = 4,     // " HIGH ": Kind and Status 4, Value untouched
    DlStripHigh = 5 // "! HIGH": Kind and Status 8, Value untouched
};

struct DumpRec {
    char Day[DumpFieldSize]; // "SAT" kept as "Sat"
    char Date[DumpFieldSize];
    char Time[DumpFieldSize]; // seconds removed on request
    char Reading[DumpFieldSize];
    int16_t Event;   // 0-15; the insulin type for KindInsulin
    int16_t Minutes; // set only while a time range is in use
    int16_t Kind;
    int16_t Status;
    double Value;
};

// The text VfyCksum leaves for ShowCksumErr after a mismatch.
extern char CksumDetail[64];

// Copies the next double-quoted field of text into buf (at most size - 1
// characters). Returns the position after the closing quote (the end of
// the text when the quote is missing), or nullptr when there is no field
// or it does not fit.
const char* GetQField(const char* text, char* buf, int size);

// What a header says: the fields ParseDumpHdr stores into the DumpBuffer
// and MeterStatus, under their names there.
struct DumpHdrRec {
    int16_t FirstRec;
    int16_t Expected;
    char SerialNo[DumpFieldSize];
    char Language[DumpFieldSize];
    char DateFmt[DumpFieldSize];
    char TimeFmt[DumpFieldSize];
    char Units[DumpFieldSize];
    char HdrField6[DumpFieldSize];
    char HdrField7[DumpFieldSize];
    char BadCount[256];
};

// Parses a stored header into h: sets FirstRec, Expected and the seven
// fields. 1 on success, 0 on failure (FirstRec then 0; fields already
// taken stay changed, the others as they were). A count of more than
// three digits or above the buffer's lines fails, and is kept as written
// in BadCount.
int ReadDumpHdr(const char* hdr, DumpHdrRec* h);
// ReadDumpHdr into the DumpBuffer (FirstRec, Expected, HdrField6/7,
// BadCount) and MeterStatus (SerialNo, Language, DateFmt, TimeFmt, Units).
int ParseDumpHdr(const char* hdr);

// Checks stored line index of the DumpBuffer, len being its length.
// 0: right (or checking is off); 1: wrong, with CksumDetail set.
int VfyCksum(int len, int index);

// VfyCksum for a line held elsewhere than the DumpBuffer, as if it were
// stored at index (only 0 or not matters).
int VfyLineCksum(const char* line, int len, int index);
// The same check whatever the checksum setting, for a dump of line letter
// letter; the text about a mismatch goes to detail (64 bytes).
int CheckLineSum(const char* line, int len, int index, char letter, char* detail);

// Checksum of a stored line's text (without its " xxxx") as line index:
// the start value for the removed letter plus the signed byte codes.
uint16_t DumpSum(const char* text, int len, int index);
uint16_t DumpSumFor(char letter, const char* text, int len, int index);

// How ParseDumpLine reads a line besides its fields.
struct DumpLineWay {
    int strip = 0;                  // drop ":00" seconds from the time
    const DumpRec* match = nullptr; // the line must be this record's day, date and time
    bool minutes = false;           // take Minutes from the time (a time range is in use)
};

// Parses a stored record line into rec; Kind, Status and Value survive a
// call that fails before the reading is looked at. *profile (when given)
// tells whether the line is a Profile's insulin-marker line, which makes
// an undetermined meter a Profile: the caller sees to that (NoteProfile).
int ParseDumpLine(const char* line, const DumpLineWay& way, DumpRec* rec, bool* profile = nullptr);

// A Profile's line met: an undetermined meter setting becomes a Profile.
void NoteProfile(bool profile);

// Whether a reading's value (from its third character) is in decimal
// form: its first two characters blank or digit, the third '.'.
bool DecimalForm(const char* value);
