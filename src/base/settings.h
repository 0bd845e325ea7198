// Settings: the one program-wide record of everything the user can
// configure, with its defaults and constant tables.
#pragma once
#include <cstdint>

enum {
    MaxFName = 63,
    MaxTitle = 66,
    NumEvents = 15,
    NumGroups = 10,
    NumRanges = 6,
    NumTitleVars = 10
};

// One member of an event group's list (event number 1-15).
struct EvtNode {
    int16_t evt;
    EvtNode* next;
};

struct EventGroup {
    EvtNode* members; // nullptr: the slot is free
    char* title;      // allocated, or nullptr
};

struct TimeRange {
    char* text;    // allocated; nullptr: the slot is free
    char* title;   // allocated, or nullptr
    int16_t start; // minutes since midnight, inclusive
    int16_t end;   // minutes since midnight, exclusive
};

// Values of Settings.meter.
enum { MeterUnknown = 0, MeterOneTouch = 1, MeterProfile = 2 };

struct SettingsRec {
    // communication
    int16_t comport;   // 0-3: COM1-COM4
    int16_t irq;       // 0, 3, 4, 5, 7 (0: the port's usual line)
    uint16_t portaddr; // 0: the address the BIOS table lists
    int16_t baudrate;  // index into BaudTab
    int16_t framesize; // 7 or 8
    int16_t parity;    // index into ParityTab
    int16_t startstop; // 1 or 2
    int16_t DSRwait;   // 1: sending waits for DSR

    int16_t meter; // MeterType: 0 undetermined, 1 One Touch II, 2 Profile

    // screen colours
    int16_t text;
    int16_t background;
    int16_t prompttext;
    int16_t promptbk;
    int16_t warn;

    // dump
    int16_t checksum;
    int16_t dump; // 0 raw, 1 QuattroPro
    char rdumpname[MaxFName + 1];
    char qdumpname[MaxFName + 1];
    int16_t ttlIO; // 0: the title goes to and comes from dump files
    int16_t ckerrhi;
    int16_t debug;

    // graph
    double gmin; // 0: not given
    double gmax;
    int16_t levelset;
    int16_t lpp;
    unsigned char bar;
    unsigned char intersection;
    unsigned char line;
    int16_t pgctdisp;
    char* aftergraph; // as written, with escapes; nullptr: unset
    char* beforegraph;
    char graphname[MaxFName + 1];
    char* CfTitle; // allocated 1-66 characters, or nullptr
    char GraphTitle[MaxTitle + 1];
    char DumpTitle[MaxTitle + 1];
    char* TitleVar[NumTitleVars];

    // record-selection definitions
    char* EvtTitle[NumEvents + 1]; // index 1-15
    EventGroup EvtGroups[NumGroups];
    char IgnoreList[NumEvents + 1]; // index 1-15
    char CfIgnore[NumEvents + 1];
    TimeRange Ranges[NumRanges];
};

extern SettingsRec Settings;

struct ParityEntry {
    int code; // driver code
    const char* name;
};

extern const long BaudTab[];          // 9600, 2400, 1200, 300, 0
extern const ParityEntry ParityTab[]; // none, even, odd
enum { NumParity = 3 };
extern const char* const ColorName[16];

// Puts every field back to its initial value (start of the run; tests).
// Releases the texts a previous run allocated.
void InitSettings();
// GraphTitle becomes t (empty when t is nullptr), cut to 66 characters.
void SetGraphTitle(const char* t);

// 0 when the communication settings suit the Profile, 1 when not; with
// report 1 every unmet requirement is written to stderr.
int ChkProfile(int report);
