// A small driver for the simulated meter in the engine tests: a clock of
// its own, commands in, output collected and cut into lines, and an
// independent checksum to check the meter's lines against.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/metersim.h"

struct SimRun {
    MeterSim m;
    int64_t t = 1000000; // the driver's clock, microseconds
    bool gone = false;   // SimTake reported the dropped link

    explicit SimRun(int model) { SimInit(m, model); }

    // Collects what the meter sends during the next us microseconds,
    // taking bytes every stepUs.
    std::string Listen(int64_t us, int64_t stepUs = 1000);
    // Sends a command (CR appended) and returns what follows in `us`.
    std::string Cmd(const std::string& cmd, int64_t us = 3000000);
    // Lets the current idle line finish so that a command meets a quiet line.
    void Settle() { Listen(100000); }
};

// Lines ended by CR LF, without the ends; a last unterminated piece too.
std::vector<std::string> SplitLines(const std::string& s);
// The lines of a reply: those before the first idle line of the meter.
std::vector<std::string> ReplyLines(const MeterSim& m, const std::string& out);
// The checksum written at the end of a wire line, computed here: sum of the
// characters as signed bytes before the last five, modulo 65536.
std::string TestCksum(const std::string& line);
bool CksumOk(const std::string& line);
