// A dump file as the report opens one: a regular file of at most 1 MiB (a
// meter's dump is about 20 kB), never a device, a FIFO or a folder that
// would never end or never start.
#pragma once
#include <string>
#include <vector>

enum { RepDumpMax = 1 << 20 };

// The file's lines, as ReadTextLine splits them. false, with why ("a
// FIFO, not a dump file", "larger than 1 MiB: no dump file", strerror),
// when it is not taken.
bool ReadDumpText(const char* path, std::vector<std::string>* lines, std::string* why);
