// The simulated meter's own text formats: calendar arithmetic, the
// language table, the idle display texts, the status item texts, the dump
// fields and lines with their checksum. Internal to the engine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/metersim.h"

// Days since 1970-01-01 of a civil date, and back.
int64_t SimDaysFromCivil(int y, int m, int d);
void SimCivilFromDays(int64_t z, int* y, int* m, int* d);
int SimWeekday(int64_t days); // 0 = Sunday
int SimMonthDays(int y, int m);
int SimFullYear(int yy); // 84-99 19yy, else 20yy
SimTime SimTimeFromSecs(int64_t secs);
int64_t SimSecsFromTime(const SimTime& t);

struct SimLang {
    char cmd;             // value character of "DMSL%c"
    const char* code;     // code text the meter reports
    const char* oneTouch; // One Touch II idle text, or nullptr (Profile only)
    const char* profile;  // Profile display text
};
const SimLang* SimFindLang(char cmd);

// The text the meter reports for status item `item` ("BEEP", " M.D.Y.  ");
// "" for an item the model does not have.
std::string SimItemText(const MeterSim& m, char item);
// The "?,B0,C1,..." list of every option.
std::string SimOptionList(const MeterSim& m);

// Dump fields in the given formats.
std::string SimDayName(int weekday); // "SAT"
std::string SimDateText(int dateFmt, int y, int mo, int d);
std::string SimTimeText(int timeFmt, int h, int mi, int s);
std::string SimReadingText(int units, const SimReading& r);
std::string SimDateFmtText(int f); // " M.D.Y.  "
std::string SimTimeFmtText(int f); // "AM/PM "
std::string SimUnitsText(int f);   // "MG/DL "

// Checksum of a wire line body (line letter up to the character before the
// blank that precedes the digits): sum of signed bytes, modulo 65536.
unsigned SimCksum(const std::string& body);
// The body with " XXXX" appended (upper-case digits), adjusted by `delta`.
std::string SimWithCksum(const std::string& body, int delta = 0);

// The dump a dump command gets: each line without its CR LF, header first.
// Faults that change the lines (checksum, count, long line) are applied;
// the number of records sent is left to the caller.
std::vector<std::string> SimDumpLines(const MeterSim& m, char letter);
// The readings a dump sends, newest first (the One Touch II has no
// insulin, bolus or carbohydrate records).
std::vector<SimReading> SimDumpOrder(const MeterSim& m);
