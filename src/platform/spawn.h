// Other programs run as child processes: by argv, never through a shell,
// found next to this program's own executable first, then on PATH.
#pragma once
#include <string>
#include <vector>

// The folder of the running program's executable ("" when the host does
// not say).
std::string OwnFolder();
// The path of program name: OwnFolder()/name when that is an executable
// file, else the first executable on PATH; "" when neither has it. A name
// with a slash is taken as it is.
std::string FindProgram(const std::string& name);

struct SpawnResult {
    bool ran = false; // the child started and ended by itself
    int status = -1;  // its exit status when ran
    std::string why;  // when not ran: why not (no such program, a signal)
};

// Runs argv[0] (a path) with argv, its standard streams this process's,
// and waits for it to end. The child keeps no signal handler of ours.
SpawnResult RunProgram(const std::vector<std::string>& argv);
