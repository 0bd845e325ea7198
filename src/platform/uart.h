// The emulated PC's 8250 UARTs. One sits at each standard COM address
// whose host device exists (3F8h COM1, 2F8h COM2, 3E8h COM3, 2E8h COM4),
// wired to the usual lines (IRQ 4 for COM1/COM3, IRQ 3 for COM2/COM4).
// Register writes are decoded into line parameters and modem lines and
// reach the host line only when they change something. Received bytes
// are taken from the host only while RTS is on and the receive register
// is free, so holding RTS low holds the sender back.
#pragma once
#include <cstdint>

enum {
    UartRbr = 0,
    UartThr = 0,
    UartDll = 0,
    UartIer = 1,
    UartDlm = 1,
    UartIir = 2,
    UartLcr = 3,
    UartMcr = 4,
    UartLsr = 5,
    UartMsr = 6,
    UartScr = 7
};
enum {
    LcrDlab = 0x80,
    McrDtr = 0x01,
    McrRts = 0x02,
    McrOut1 = 0x04,
    McrOut2 = 0x08,
    McrLoop = 0x10,
    LsrDr = 0x01,
    LsrOe = 0x02,
    LsrThre = 0x20,
    LsrTemt = 0x40,
    MsrCts = 0x10,
    MsrDsr = 0x20,
    MsrRi = 0x40,
    MsrDcd = 0x80,
    IerRda = 0x01
};

extern const uint16_t ComStdBase[4];
extern const int ComStdIrq[4];

// The machine's set-up (UARTs, 8259, BIOS table) happens at first use;
// HwReset builds it again from the current host line factory, releasing
// any host line (tests; SetHostLineFactory calls it).
void HwEnsure();
void HwReset();

// The host side of the UART at base: the driver takes it when it opens the
// port (the host device is opened then, the first time) and lets it go at
// close (the device's settings are put back and it is closed). No UART at
// base: nothing happens. UartAcquire gives 0, or an errno value when the
// host refused the device; UartRefusal then holds "device: reason".
int UartAcquire(unsigned base);
void UartRelease(unsigned base);
// The reason line for a COM port (0-3) that has no device at all.
void UartNoteMissing(int com);
const char* UartRefusal();

// A line that hangs up or fails while open is closed at once and looked
// for again at most once a second (UartNextDueUs: when, on the ClkNowUs
// clock; -1 when nothing is lost); when it is back it gets the registers'
// settings again. Meanwhile nothing comes in and nothing can be sent.
bool UartLineLost(unsigned base);
int64_t UartNextDueUs();
// The host device of the UART at base, for messages ("" when unknown).
const char* UartDevice(unsigned base);

// Moves host bytes into the receive registers and delivers the pending
// receive interrupts (the work of HwPoll).
void UartPollAll();
// A character on the wire of the UART at base whatever RTS says (a sender
// that ignores flow control; tests). Delivered like any other.
void UartWire(unsigned base, uint8_t c);
// Descriptors of host lines that would take bytes now; count written.
int UartPollFds(struct pollfd* fds, int max);
// Which of them the idle call found ready; when the next block is due.
void UartPollDone(const struct pollfd* fds, int n);
int64_t UartNextDueUs();
// The driver's receive ring was emptied: what has arrived and is not in
// the receive register yet goes too (on the PC it would be in the ring),
// and the line is not waited on until UartWant says the program reads it.
void UartDiscard(unsigned base);
void UartWant(unsigned base);

// The first host failure of the run on a serial line (a device that could
// not be opened, a line that went away), as one line of text naming the
// device; "" when there was none. Told on stderr at the exit.
const char* HostErrorText();
void HostErrorClear();
