// One host line for the tests' peers: each call goes to the peer's
// function for it; a call the peer leaves out does what a present, quiet
// line does (opens, takes every byte, hands in none, DSR, CTS and DCD on).
#pragma once
#include "platform/uart/hostline.h"
#include <cstdint>
#include <functional>
#include <string>

struct FakeHostLine {
    std::function<int(std::string* err)> open;
    std::function<void(const LineParams&)> configure;
    std::function<void(bool dtr, bool rts)> setModem;
    std::function<unsigned()> getModem;
    std::function<int(uint8_t* buf, int max)> read;
    std::function<int(const uint8_t* buf, int n)> write;
    std::function<void()> close;
};

// A line over calls that it keeps.
HostLine* NewFakeHostLine(FakeHostLine calls);

// The COM ports (0-3) the tests' factory hands out: exists answers for the
// BIOS table, line gives a port's calls at each open (nullptr: no device),
// which must outlive the lines made over them; path names the device (left
// out: the factory names none).
struct FakeHostPorts {
    std::function<bool(int com)> exists;
    std::function<const FakeHostLine*(int com)> line;
    std::function<std::string(int com)> path;
};

// Installs ports as the host line factory, until the next call or
// SetHostLineFactory.
void UseFakeHost(FakeHostPorts ports);
