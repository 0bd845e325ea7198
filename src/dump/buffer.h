// The in-memory dump: up to 256 stored lines (header first) and what the
// download or the file said about them.
#pragma once
#include <cstdint>

#include "meter/ask.h"

enum { MaxDumpLines = 256 };

struct DumpBufRec {
    char* Lines[MaxDumpLines]; // each allocated to its length; index 0 the header
    int16_t Count;             // lines stored, header included
    int16_t FirstRec;          // 1 when the header parsed, else 0
    int16_t Expected;          // record count the header announced
    char DumpCmd[4];           // "DMP" or "DMI"
    char LineLetter;           // DumpCmd[2]: 'P' or 'I'
    int16_t DumpMeter;         // MeterType of the held dump
    char HdrField6[16];
    char HdrField7[16];
    // A header's record count that no meter sends, as written (the header
    // is then bad); "" when none.
    char BadCount[256];
    // What the download found (false for a dump read from a file):
    // Incomplete, it ended with the length message (cut off, another count
    // than announced, or a header without one), so the records are not the
    // whole dump; Verified, the whole dump came and every line's checksum is
    // right, whether or not the checksum setting asked for the check (a
    // mismatch the user passed over leaves it false). Only a verified dump
    // goes into the history. EraseDump clears both.
    bool Incomplete;
    bool Verified;
};

extern DumpBufRec DumpBuffer;

// Sets DumpCmd and LineLetter together ("DMP" or "DMI").
void SetDumpCmd(const char* cmd);

// Appends a received or read line; a leading line letter and one blank
// after it are dropped. 1 when the user answered a refusal with ESC (the
// caller aborts), else 0 (also when the line was dropped).
int AddDumpLine(const char* line);
// The same with a refusal given to a.say (MsgLineRefused): 1 when it
// answered false.
int AskAddDumpLine(const MeterAsk& a, const char* line);

// Replaces line index by text plus " " and its checksum. 0, or 1 after
// the "No space" message.
int PutDumpLine(int index, const char* text);

// Releases every line; Count and Expected become 0.
void EraseDump();

// Key V of the dump menu: reverses the records and says so.
void ReverseDump();
