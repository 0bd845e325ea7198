// glytab-meter's commands: each reads its own arguments (false with why
// for bad usage, before the meter is touched), then runs on the session
// through the meter's operations.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct MeterSession;
using Args = std::vector<std::string>;

struct DumpOpts {
    std::string file; // "" standard output
    enum { Raw, Csv, Json } format = Raw;
    bool noHistory = false;
    bool meterTime = false; // CSV and JSON at the meter's own time
};
bool ParseDump(const Args& a, DumpOpts* o, std::string* why);
int RunDump(MeterSession& s, const DumpOpts& o, FILE* out);

struct ClockOpts {
    bool set = false;
    std::string when; // "now" or "mm/dd/yy hh:mm[:ss]"
    bool equivalentYear = false;
};
bool ParseClock(const Args& a, ClockOpts* o, std::string* why);
int RunClock(MeterSession& s, const ClockOpts& o, FILE* out);

struct StatusOpts {
    bool json = false;
};
bool ParseStatus(const Args& a, StatusOpts* o, std::string* why);
int RunStatus(MeterSession& s, const StatusOpts& o, FILE* out);

struct SetOpts {
    std::vector<std::pair<std::string, std::string>> items; // name, value
};
bool ParseSet(const Args& a, SetOpts* o, std::string* why);
int RunSet(MeterSession& s, const SetOpts& o, FILE* out);

struct ZeroOpts {
    bool yes = false, force = false;
};
bool ParseZero(const Args& a, ZeroOpts* o, std::string* why);
int RunZero(MeterSession& s, const ZeroOpts& o, FILE* out);

// Shared by the commands.
// The arguments as an argv for OptValue (pointing into a).
std::vector<char*> ArgvOf(const Args& a);
// A message of glytab-meter's own on the session's stderr.
void Say(const MeterSession& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The one line -v prints on stderr when the command succeeds.
void Summary(MeterSession& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// After an operation that did not succeed: status 4 and "no meter
// answered" when the time ran out, else status 5 with the meter's reply or
// the port's error (what names the request), or status 4 when neither came.
int OpFailed(MeterSession& s, int result, const char* what);
// The history's file from the environment, its folder made: MeterDone
// with *path, HistoryIsOff (GLYTAB_HISTORY=off), or another value with why.
enum { HistoryIsOff = -1 };
int HistoryOn(std::string* path, std::string* why);
// The download of the meter's memory into the DumpBuffer: its status
// (MeterDone when complete; the messages told).
int Download(MeterSession& s);
