// Which host line each COM port gets: the factory that makes them, and the
// default one's map of the COM ports to the host's serial devices.
#pragma once
#include "platform/uart/hostline.h"
#include <string>

// What makes the host line of COMn (0-3) at the first ComOpen, and again
// when a lost line is looked for. The default opens the device the COM
// mapping gives the port (hostfactory.cpp); the tests install one that
// hands out the simulated meter's line. exists answers whether COMn has a
// device, for the BIOS table; path names it for messages (may be null).
// A new factory makes the UARTs of the next PcStart or PcReset.
struct HostLineFactory {
    HostLine* (*make)(int com); // nullptr when there is no device
    bool (*exists)(int com);
    std::string (*path)(int com) = nullptr;
};
void SetHostLineFactory(const HostLineFactory* f); // nullptr: the default
const HostLineFactory* HostFactory();              // the one in use
// The default factory's device tree: /dev and /sys unless the tests point
// it at a fake one. Takes effect at the next SetHostLineFactory.
void SetHostRoots(const char* dev, const char* sys);
// The device of COMn ("" when it has none), for messages and the menu.
std::string HostDevicePath(int com);
// An adapter's /dev/serial/by-id link for a device path ("" when it is no
// adapter or has none): what a replugged adapter is looked for under.
std::string HostStableLink(const std::string& path);
// "path: reason" for a COM port that has no usable device at all.
std::string HostMissingText(int com);
