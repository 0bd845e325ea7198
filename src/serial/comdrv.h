// The interrupt-driven UART driver: one PC serial port with a 256-byte
// receive ring filled by ComIsr, RTS flow control, polled sending.
#pragma once
#include <cstdint>
#include "platform/cpu.h"

// Status codes; the numbers are shown to the user.
enum {
    ComOk = 0,
    ComNoMem = -1, // no memory for the receive ring
    ComNoPort = 1, // port index out of range, or no address for it
    ComBadBaud = 2,
    ComBadParity = 3,
    ComBadStop = 4,
    ComBadFrame = 5,
    ComNoChar = 6,   // nothing waiting
    ComOverflow = 7, // receive ring overflowed
    ComTimeout = 8,  // send time-out
    ComBadIrq = 9,
    ComNotOpen = 10,
};

enum { RxBufSize = 256, RtsOffAbove = 200, RtsOnBelow = 32 };

// The line a port is wired to when no IRQ is given: 4 for COM1/COM3, 3 for
// COM2/COM4.
inline int ComUsualIrq(int port) { return (port == 0 || port == 2) ? 4 : 3; }

struct ComPortRec {
    int16_t IsOpen;
    uint16_t Base;  // UART base address in use
    int16_t Vector; // IRQ + 8
    IsrFunc OldVector;
    uint16_t OldMask; // 8259 mask at open
    uint8_t OldLcr;   // divisor latch bit cleared
    uint8_t OldMcr;
    uint8_t OldIer;
    uint16_t OldDivisor;
    uint8_t* RxBuf;   // allocated at the first open, never freed
    uint16_t RxHead;  // written by the handler (and DropInput)
    uint16_t RxTail;  // written by ComGetc (and DropInput)
    uint16_t RxCount; // 0-256, characters waiting
    int16_t Overrun;
    int16_t RtsDropped;
};

extern ComPortRec ComPort;

// port 0-3; irq 0 and base 0 select the port's usual line and the BIOS
// address; baud 300/1200/2400/9600; parity 0 none, 1 even, 2 odd; stop
// bits 1 or 2; frame size 7 or 8.
int ComOpen(int port, int irq, unsigned base, long baud, int parity, int stopbits, int framesize);
void ComClose();
// Status 0 with the character in *ch; 6 nothing waiting, 7 overflow,
// 10 not open.
int ComGetc(int* ch);
int ComPutc(int ch);
// The text, then a carriage return (no line feed).
int ComPuts(const char* text);
void DropInput(); // empties the ring, clears the overflow
void ComIsr();

// Characters waiting (ComPort.RxCount). Like ComGetc with nothing waiting,
// it is a wait's poll: a lost line's notice is kept up to date there, and
// the line is read from now on.
int RxCount();
