// Why a reading is set aside: the kinds of flag a history can put on a
// reading, by the names the commands and the outputs use. A flagged
// reading is kept and exported with its flag, but counts in no figure and
// is sent nowhere.
#pragma once
#include <string>

// Stored by name, never by number.
enum ReadingFlag { FlagNone = -1, FlagNotPerson, FlagControl, FlagTest, FlagError, FlagKinds };

// "not-this-person", "control-solution", "test", "error"; "" for FlagNone.
const char* FlagName(int flag);
// The flag of a name, FlagNone for one that is none of them.
int FlagFromName(const std::string& name);
