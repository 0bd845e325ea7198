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

// Number 1-6 of the time range in use, 0 when none; the range menu sets
// it, and while it is set ParseDumpLine takes the record's minutes.
extern int CurRange;

// The record ParseDumpLine fills. Kind, Status and Value survive a call
// that fails before the reading is looked at.
extern DumpRec DumpRecord;
// The record that matching mode compares against (Day, Date, Time);
// the graph's SaveRec/RestoreRec keep their copy here.
extern DumpRec SavedRecord;

// The text VfyCksum leaves for ShowCksumErr after a mismatch.
extern char CksumDetail[64];

// Copies the next double-quoted field of text into buf (at most size - 1
// characters). Returns the position after the closing quote (the end of
// the text when the quote is missing), or nullptr when there is no field
// or it does not fit.
const char* GetQField(const char* text, char* buf, int size);

// Parses a stored header: sets FirstRec, Expected, HdrField6/7 of the
// DumpBuffer and SerialNo, Language, DateFmt, TimeFmt, Units of
// MeterStatus. 1 on success, 0 on failure (FirstRec then 0). A count of
// more than three digits or above the buffer's lines fails, and is kept
// as written in BadCount.
int ParseDumpHdr(const char* hdr);

// Checks stored line index of the DumpBuffer, len being its length.
// 0: right (or checking is off); 1: wrong, with CksumDetail set.
int VfyCksum(int len, int index);

// VfyCksum for a line held elsewhere than the DumpBuffer, as if it were
// stored at index (only 0 or not matters).
int VfyLineCksum(const char* line, int len, int index);

// Checksum of a stored line's text (without its " xxxx") as line index:
// the start value for the removed letter plus the signed byte codes.
uint16_t DumpSum(const char* text, int len, int index);

// Parses a stored record line into DumpRecord. strip: drop ":00" seconds
// from the time; match: the line must be SavedRecord's day, date, time.
int ParseDumpLine(const char* line, int strip, int match);

// Whether a reading's value (from its third character) is in decimal
// form: its first two characters blank or digit, the third '.'.
bool DecimalForm(const char* value);
