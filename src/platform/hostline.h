// The host side of an emulated UART: the line its bytes go out on and come
// in from. A Linux tty or pty in the program (ttyline.h); the simulated
// meter in the tests.
#pragma once
#include <cstdint>
#include <string>

enum { ModemDSR = 1, ModemCTS = 2, ModemDCD = 4, ModemRI = 8 };
enum { ParNone = 0, ParOdd = 1, ParEven = 2, ParMark = 3, ParSpace = 4 };

struct LineParams {
    long baud;    // from the divisor latch: 115200 / divisor
    int dataBits; // 5-8
    int parity;   // Par...
    int stopBits; // 1 or 2
};

class HostLine {
  public:
    virtual ~HostLine() = default;
    // 0 on success, else an errno value; the text says what failed.
    virtual int Open(std::string* err) = 0;
    virtual void Configure(const LineParams& p) = 0;
    virtual void SetModem(bool dtr, bool rts) = 0;
    virtual unsigned GetModem() = 0; // Modem... bits
    // >0 bytes read, 0 nothing now, <0 the line is gone (hang-up, error).
    virtual int Read(uint8_t* buf, int max) = 0;
    // bytes taken (0 when it cannot take more now), <0 the line is gone.
    virtual int Write(const uint8_t* buf, int n) = 0;
    virtual int PollFd() = 0; // -1 when there is none
    // Throws away what has arrived and not been read (lines with a
    // descriptor; the tests' lines hand bytes over as they are asked).
    virtual void Discard() {}
    virtual void Close() = 0; // restore and release
};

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
