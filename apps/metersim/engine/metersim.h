// The simulated One Touch II / Profile meter: the meter's side of the serial
// protocol as a plain record and functions. Bytes from the host go in with
// SimFeed; the meter's bytes come out of SimTake, paced at one character
// per 10 bit times of the meter's speed. Time is a microsecond count that
// the caller passes in (a fake clock in the tests, the monotonic clock in
// the pty server); it must not go backwards.
//
// Typical use:
//   MeterSim m;  SimInit(m, SimProfile);
//   m.faults.badCksumLine = 3;               // optional
//   SimFeed(m, (const uint8_t*)"DMF\r", 4, now);
//   n = SimTake(m, buf, sizeof buf, now);    // bytes due by `now`
//
// The meter shares nothing with the program: it formats its own lines and
// computes its own checksums. Formats and readings file: ../README.md.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

enum SimModel { SimOneTouch = 1, SimProfile = 2 };

// Kinds of stored readings. Values are in mg/dL for the glucose kinds.
enum SimKind {
    SimGlucose = 0,    // value mg/dL; high = HIGH
    SimCheckSol = 1,   // check solution, value mg/dL
    SimCheckStrip = 2, // check strip, value mg/dL; high = check strip HIGH
    SimMeterErr = 3,   // glucose with the '?' flag; value mg/dL, or -1 for "???"
    SimBolus = 5,      // Profile: bolus, value in tenths of a unit (25 = 2.5)
    SimInsulin = 6,    // Profile: insulin units 0-99; event = insulin type 0-11
    SimCarb = 7,       // Profile: carbohydrate grams 0-199
};

struct SimReading {
    int year = 1996, month = 1, day = 1; // full year
    int hour = 0, minute = 0, second = 0;
    int kind = SimGlucose;
    int value = 0;
    bool high = false;
    int event = 0; // 0-15; insulin type for SimInsulin
};

// The meter's settings; each is the value character's number of the
// "DMS%c%c" command (0 or 1 for the two-way items).
struct SimSettings {
    char lang = '0';       // LangTab command character: '0'-'9', 'A'-'H', 'J'
    int dateFmt = 0;       // 0 M.D.Y, 1 D.M.Y
    int timeFmt = 0;       // 0 AM/PM, 1 24:00
    int units = 0;         // 0 mg/dL, 1 mmol/L
    int punct = 0;         // 0 decimal point, 1 comma
    int beeper = 0;        // 0 beep, 1 no beep
    int calCode = 9;       // 0-15, shown as 1-16
    int evtAverages = 0;   // Profile: 0 no averages, 1 averages
    int insulinPrompt = 0; // Profile: 0 no prompt, 1 prompt
    int marker = 0;        // Profile new-data marker, 0-250
};

// Formats a Profile writes its dump in; -1 means "its current setting".
struct SimDumpFmt {
    int dateFmt = -1, timeFmt = -1, units = -1;
};

// Faults on request. Line numbers count dump lines: 0 the header, 1 the
// first record. -1 (or false) means off.
struct SimFaults {
    int badCksumLine = -1; // that line's checksum is off by one
    int countDelta = 0;    // the header announces this many records more
    int cutAfter = -1;     // the dump stops after this many records (idle follows)
    int noise = 0;         // this many noise bytes before each reply letter
    int longLine = -1;     // that dump line is padded to 300 characters
    bool longIdle = false; // idle lines of 80 characters
    bool silent = false;   // never answers, never idles
    int dropAfter = -1;    // the link closes after this many records
    int unplugAfter = -1;  // the pty is unplugged after this many records of the
                           // next dump (0: at once, which the server decides)
    int replugMs = -1;     // the server brings an unplugged pty back after this; -1 never
    bool echo = false;     // echo each command character (not the CR)
};

// One queued outgoing byte. Kind: 0 reply, 1 idle text, 2 the link drops here.
struct SimTx {
    uint8_t b;
    uint8_t kind;
    int64_t readyUs; // not sent before this time
};

struct MeterSim {
    // Configuration (set after SimInit; safe to change between calls).
    int model = SimOneTouch;
    std::string serial; // at most 14 characters
    SimSettings set;
    SimDumpFmt dumpFmt;
    SimFaults faults;
    std::vector<SimReading> readings; // oldest first; dumped newest first
    long meterBaud = 9600;            // the meter's own speed
    long lineBaud = 0;                // the host's line speed; 0 unknown (taken as equal)
    bool lineFrameOk = true;          // false: the host's frame is not 8 data bits, no parity
    int64_t idlePeriodUs = 500000;    // idle line start to start
    int64_t replyDelayUs = 20000;     // command end to reply start
    int64_t idleResumeUs = 300000;    // reply end to the next idle line

    // What happened (read by the tests and the server).
    std::vector<std::string> cmdLog;   // each command received, without its CR
    std::vector<std::string> eventLog; // state changes, one text each
    bool dropped = false;              // the link has closed (dropAfter, an unplug)
    bool unplugged = false;            // ... by an unplug: the server may bring it back

    // Internal state.
    int64_t anchorUs = INT64_MIN;  // time of the first call
    int64_t clockBase = 0;         // civil seconds since 1970-01-01 at clockAtUs
    int64_t clockAtUs = INT64_MIN; // INT64_MIN: anchored at the first call
    std::string rx;                // command characters so far
    int64_t rxLastUs = 0;
    std::deque<SimTx> tx;
    int64_t txLastDoneUs = 0; // when the last byte taken finished
    int64_t nextIdleUs = 0;   // -1 while busy
    unsigned idleCount = 0;
};

// A fresh meter of the model: default serial number and settings, the
// built-in readings (about 50 over two weeks, every kind the model has),
// clock at 03/30/96 08:30:00 from the first call.
void SimInit(MeterSim& m, int model);
void SimDefaultReadings(std::vector<SimReading>& out, int model);

void SimFeed(MeterSim& m, const uint8_t* p, int n, int64_t nowUs);
// Bytes transmitted by nowUs, at most max; -1 once the link has dropped
// and every byte before the drop has been taken.
int SimTake(MeterSim& m, uint8_t* buf, int max, int64_t nowUs);
// When the next byte will be due (>= nowUs), or -1 when nothing is coming
// (silent, or dropped). For a server's poll timeout.
int64_t SimNextUs(MeterSim& m, int64_t nowUs);
// The cable is pulled now: nothing more goes out, SimTake returns -1.
void SimUnplug(MeterSim& m, int64_t nowUs);
// The cable is back: no command half-read, nothing queued, idle text again.
void SimReplug(MeterSim& m, int64_t nowUs);
// The host's line parameters. A speed other than meterBaud (or a frame
// other than 8N1) garbles both directions: the host gets bytes 80h-FFh,
// the meter understands nothing.
void SimSetLineBaud(MeterSim& m, long baud);
void SimSetLineFrame(MeterSim& m, int dataBits, int parity); // parity 0 none
int64_t SimCharUs(const MeterSim& m);                        // 10 bit times at meterBaud

// The meter clock.
struct SimTime {
    int year, month, day, hour, minute, second, weekday;
}; // weekday 0 = Sunday
void SimSetClock(MeterSim& m, const SimTime& t, int64_t nowUs);
SimTime SimGetClock(MeterSim& m, int64_t nowUs);

// Readings: the meter's own text format, or a raw dump file of the
// program's ("TTL:"/"PROFILE:" lines, header, records). Replaces the
// readings on success; false with a text in *err (line number included).
bool SimLoadReadings(MeterSim& m, const std::string& text, std::string* err);
// The file must be a regular file of at most SimReadingsFileMax bytes: the
// largest dump file the program writes is 256 lines of at most 255
// characters (64 KiB), and no meter holds more than a few hundred readings.
bool SimLoadReadingsFile(MeterSim& m, const std::string& path, std::string* err);
const size_t SimReadingsFileMax = 1 << 20;

// Texts the meter shows or reports, for tests and logs.
std::string SimIdleText(const MeterSim& m); // the display text of one idle line
std::string SimLangCode(char lang);         // "ENGL.  " ...; "" when unknown
