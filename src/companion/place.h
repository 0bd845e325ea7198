// Where a companion finds the history: the file of its --db option, else
// the one the environment gives (GLYTAB_HISTORY, XDG_DATA_HOME, HOME, else the
// account's home folder), its folder made when missing.
#pragma once
#include <string>

// CompDone with *path; CompBadInput when GLYTAB_HISTORY is off and no file
// was given, CompDbFailed when there is no place or its folder cannot be
// made, each with why.
int HistoryFile(const char* dbOption, std::string* path, std::string* why);
