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
