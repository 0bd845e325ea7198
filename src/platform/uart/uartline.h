// The emulated UARTs' record, shared by their two sides: the registers
// (uart.cpp) and the host line behind them (uartline.cpp). A UART takes its
// host device at the program's first access to it and lets it go when the
// program's close turns its interrupt off; a device the host refuses leaves
// the UART answering nothing. Inside src/platform/ only (and the tests).
#pragma once
#include "platform/uart/hostline.h"
#include <cstdint>
#include <string>
struct pollfd;

enum { UartInBlock = 512 };

struct Uart {
    bool present = false;
    int com = 0;
    uint16_t base = 0;
    int irq = 0;
    // registers
    uint8_t rbr = 0, ier = 0, lcr = 0x03, mcr = 0, scr = 0;
    uint16_t dl = 48; // as the BIOS leaves it: 2400 8N1
    bool dr = false, oe = false;
    uint8_t msrPrev = 0; // last MSR lines, for the delta bits
    bool armed = false;  // OUT2 was on since the line was taken
    // host side
    HostLine* line = nullptr;
    bool refused = false; // the host refused the device: nothing answers
    bool dead = false;    // lost: nothing in, nothing out until it is back
    int64_t retryAt = 0;  // when to look for a lost line again
    std::string device;   // the host device, for messages
    bool paramsSent = false;
    LineParams sent{};
    int modemSent = -1; // DTR | RTS << 1 last given to the host
    uint8_t thr = 0;
    bool thrFull = false;    // the holding register's byte is not with the host yet
    uint8_t in[UartInBlock]; // read from the host, not yet in the receive register
    int inAt = 0, inLen = 0;
    bool mayRead = true;   // the host may have bytes (its descriptor said so)
    bool hungUp = false;   // its descriptor reported a hang-up or an error
    int64_t holdUntil = 0; // no read before this, after a block came
    int held = 0;          // the hold before it, in characters (0: the descriptor woke it)
    bool wanted = false;   // the program reads what comes in (FCR's receive clear says not)
};

extern Uart Uarts[4];

// The register side (uart.cpp).
// Puts COMn's UART at its standard address when present; its base, or 0.
uint16_t UartInstall(int com, bool present, const std::string& device);
void UartsRemove(); // every UART off its record (the ports are unmapped by the PC)
void UartApplyParams(Uart& u);
void UartApplyModem(Uart& u);
void UartReceive(Uart& u, uint8_t c);
void UartDeliver(Uart& u);

// The host side (uartline.cpp).
// At every register access: the first takes the host device. False when
// the host refused it: the access reads FFh and writes go nowhere.
bool UartAnswers(Uart& u);
void UartLetGo(Uart& u); // the device's settings put back and closed
bool UartLive(const Uart& u);
bool UartTaking(const Uart& u); // would take a byte from the host now
void UartFlushTx(Uart& u);
void UartPoll(Uart& u); // its poll point: bytes in, interrupts out
// What the host holds for the program is thrown away, and the line is not
// waited on until the program reads it again. While RTS holds the sender
// back, what the host keeps is what the sender would send next: it stays.
void UartClearRx(Uart& u);
void UartsLetGo();
void UartForget();           // the run's host failure and the last refusal
Uart* UartAt(unsigned base); // the UART at I/O address base, nullptr none
void UartPollAll();
int UartPollFds(struct pollfd* fds, int max);
void UartPollDone(const struct pollfd* fds, int n);
int64_t UartNextDueUs();

// Tests: a character on the wire of the UART at base whatever RTS says (a
// sender that ignores flow control), delivered like any other.
void UartWire(unsigned base, uint8_t c);
