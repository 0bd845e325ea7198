// glytab-meter's commands: each reads its own arguments (false with why
// for bad usage, before the meter is touched), then runs on the session.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

using Args = std::vector<std::string>;

struct DumpOpts {
    std::string file; // "" standard output
    enum { Raw, Csv, Json } format = Raw;
    bool noHistory = false;
};
bool ParseDump(const Args& a, DumpOpts* o, std::string* why);
int RunDump(const DumpOpts& o, FILE* out);

struct ClockOpts {
    bool set = false;
    std::string when; // "now" or "mm/dd/yy hh:mm[:ss]"
    bool equivalentYear = false;
};
bool ParseClock(const Args& a, ClockOpts* o, std::string* why);
int RunClock(const ClockOpts& o, FILE* out);

struct StatusOpts {
    bool json = false;
};
bool ParseStatus(const Args& a, StatusOpts* o, std::string* why);
int RunStatus(const StatusOpts& o, FILE* out);

struct SetOpts {
    std::vector<std::pair<std::string, std::string>> items; // name, value
};
bool ParseSet(const Args& a, SetOpts* o, std::string* why);
int RunSet(const SetOpts& o, FILE* out);

struct ZeroOpts {
    bool yes = false, force = false;
};
bool ParseZero(const Args& a, ZeroOpts* o, std::string* why);
int RunZero(const ZeroOpts& o, FILE* out);

// Shared by the commands.
// After a failed exchange: "no meter answered" when the time ran out.
int ExchangeFailed();
// A message of glytab-meter's own on the session's stderr.
void Say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The history's place from the environment (off, or its path or error).
struct HistPlace;
HistPlace HistoryFromEnv();
// The verified download of the meter's memory into the DumpBuffer: its
// status (MeterDone when complete and verified).
int Download();
