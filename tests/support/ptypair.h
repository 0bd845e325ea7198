// A pseudo-terminal pair for the tests that need a real tty: the master's
// descriptor (read/write, not the controlling terminal) and the path of
// its slave, unlocked for opening.
#pragma once
#include <string>

struct PtyPair {
    int master = -1; // -1: the system gave no pair
    std::string slave;
};

PtyPair OpenPtyPair();
