// A scripted peer on COM1 for the meter tests: it repeats an idle line,
// answers each command with the bytes the test gives for it (or stays
// silent), logs the commands, and can drop the link.
#pragma once
#include <map>
#include <string>
#include <vector>

struct ScriptPeer {
    std::string idle = "INSERT\r\n"; // repeated while nothing else is sent
    long long idleEveryUs = 100000;
    std::map<std::string, std::string> replies; // command -> bytes sent back
    std::string pending;                        // bytes still to send
    long long nextByteUs = 0;
    long long nextIdleUs = 0;
    std::string rx;                // command characters so far
    std::vector<std::string> cmds; // commands received, without the CR
    bool gone = false;             // the line is lost: reads and writes fail
    bool takesBytes = true;        // false: writes are refused (send time-out)
};

// Installs a fresh peer as COM1's host line; it lives until the next call.
ScriptPeer& UseScriptPeer();
