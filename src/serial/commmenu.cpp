// The communications menu: the port, address, IRQ, line settings and the
// DSR wait, with the Profile's fixed line settings locked.
#include "serial/commmenu.h"
#include "serial/port.h"
#include "platform/bios.h"
#include "platform/console/console.h"
#include "platform/idle.h"
#include "platform/uart/hoststate.h"
#include "base/convert.h"
#include "base/settings.h"
#include "ui/getinp.h"
#include "ui/screen.h"
#include <string>

// Shows the serial settings one to a row and lets single keys step through their values. CommMenu
// draws the whole screen once, then loops: a key changes one field of Settings at once, with
// nothing to confirm or undo, and only the rows that depend on it are drawn again. A key that puts
// a question or message over the screen is followed by DrawAll instead. Only Settings is written
// here; the driver gets the values when the port is opened.
enum {
    MenuCol = 20,
    RowAddr = 4,
    RowDevice = 5,
    DeviceCol = 24,
    RowBaud = 6,
    RowCom = 8,
    RowDsr = 10,
    RowFrame = 12,
    RowIrq = 14,
    RowParity = 16,
    RowStop = 18,
    RowExit = 20
};

static const MenuItem CommItems[] = {
    {2, 20, "Communications parameters:"},
    {0, 0, nullptr},
};

// Makes the same choice as ComOpen: a non-zero portaddr wins, otherwise the BIOS data area word
// for the port, so comport 1 reads offset 2. The mask keeps the read inside the four port words. A
// result of 0 means that there is no address.
static unsigned EffectiveAddr()
{
    if (Settings.portaddr)
        return Settings.portaddr;
    return peekw(0x40, 2 * (Settings.comport & 3));
}

// Row 5: the host device behind the address in use, cut to the screen.
static void DrawDevice()
{
    unsigned a = EffectiveAddr();
    const char* dev = a ? HostDevice(a) : "";
    std::string text = std::string("device: ") + (*dev ? dev : "none");
    // On an 80-column screen room is 80 - 24 + 1 = 57, so a longer text keeps 54 characters and
    // the dots. The test for more than 3 keeps the length given to substr from going negative.
    int room = ScrInfo.width - DeviceCol + 1;
    if ((int)text.size() > room && room > 3)
        text = text.substr(0, room - 3) + "...";
    ClrLine(RowDevice, MenuCol);
    PutAt(RowDevice, DeviceCol, text.c_str());
}

// Rows whose key the Profile's fixed line settings take away.
static const char* Key(const char* letter) { return Settings.meter == MeterProfile ? "" : letter; }

static void DrawRow(int row)
{
    // Cleared first, because the new text can be shorter than the old.
    ClrLine(row, MenuCol);
    ConGoto(row, MenuCol);
    switch (row) {
    case RowAddr: {
        unsigned a = EffectiveAddr();
        ConPuts("A - Port Address: ");
        if (a)
            ConPrintf("0x%04x", a);
        else
            ConPuts("(none)");
        // The device depends on the address, so row 5 is redrawn along with row 4.
        DrawDevice();
        break;
    }
    case RowBaud: ConPrintf("%sBaud rate: %ld", Key("B - "), CurBaud()); break;
    case RowCom: ConPrintf("C - COM port: %d", Settings.comport + 1); break;
    case RowDsr:
        ConPrintf("D - %s waiting for DSR (currently %s)", Settings.DSRwait ? "stop" : "start",
                  Settings.DSRwait ? "waiting" : "not waiting");
        break;
    case RowFrame: ConPrintf("%sFrame size: %d", Key("F - "), Settings.framesize); break;
    case RowIrq:
        ConPrintf("I - IRQ: %d", Settings.irq ? Settings.irq : ComUsualIrq(Settings.comport));
        break;
    case RowParity: ConPrintf("%sParity: %s", Key("P - "), ParityName()); break;
    case RowStop: ConPrintf("%sStart/stop bits: %d", Key("S - "), Settings.startstop); break;
    case RowExit: ConPuts("X - eXit"); break;
    }
}

static void DrawAll()
{
    DispMenu(CommItems, nullptr);
    // The rows with keys are the even ones from 4 to 20; row 5 comes with the address row.
    for (int row = RowAddr; row <= RowExit; row += 2)
        DrawRow(row);
}

int CantChgProfile(const char* what)
{
    return DispMsg(11, 20, "Can't change Profile", 11, 41, what, 0);
}

// A key of a line setting the Profile fixes: it only says so, over a
// screen that is then drawn again.
static bool Locked(const char* what)
{
    // True means the key has been dealt with, and the caller must leave its setting alone.
    if (Settings.meter != MeterProfile)
        return false;
    CantChgProfile(what);
    DrawAll();
    return true;
}

// Key A: 1 to 4 hexadecimal digits; 0 goes back to the BIOS address.
static void AskAddr()
{
    // Four digits and the terminator, so the value fits 16 bits.
    char buf[5];
    if (GetInp(22, 1, "Hexadecimal Port Address?", nullptr, buf, sizeof buf) == 0)
        return;
    uint16_t value = 0;
    for (const char* p = buf; *p; p++) {
        int d = HexDigit(*p & 0xff);
        if (d < 0) {
            DispMsg(11, 20, "Please enter 1 to 4 hex characters.", 0, 0, nullptr, 0);
            return;
        }
        // For "3f8" value goes 3, 63, 1016, which is 0x3f8. Settings is written only after the
        // whole text has passed.
        value = (uint16_t)(value * 16 + d);
    }
    Settings.portaddr = value;
}

void CommMenu()
{
    DrawAll();
    for (;;) {
        KeyPress key = WaitKey();
        // Extended keys become 0, which no case takes, so they ring the bell.
        switch (key.ext ? 0 : key.upper) {
        case KeyEsc:
        case 'X': return;
        case 'A':
            AskAddr();
            DrawAll();
            break;
        case 'B':
            if (Locked("baud rate."))
                break;
            Settings.baudrate++;
            // The range is tested before BaudTab is indexed; a zero entry ends the table and wraps
            // the choice to the first rate.
            if (Settings.baudrate < 0 || Settings.baudrate > 3 || BaudTab[Settings.baudrate] == 0)
                Settings.baudrate = 0;
            DrawRow(RowBaud);
            break;
        case 'C':
            Settings.comport = (Settings.comport + 1) % 4;
            DrawRow(RowCom);
            // The IRQ and address rows show values derived from the port only while their own
            // settings are 0. Going from COM1 to COM2 then changes the IRQ shown from 4 to 3.
            if (Settings.irq == 0)
                DrawRow(RowIrq);
            if (Settings.portaddr == 0)
                DrawRow(RowAddr);
            break;
        case 'D':
            Settings.DSRwait = !Settings.DSRwait;
            DrawRow(RowDsr);
            break;
        case 'F':
            if (Locked("frame size."))
                break;
            Settings.framesize = Settings.framesize == 8 ? 7 : 8;
            DrawRow(RowFrame);
            break;
        case 'I':
            // Steps 3, 4, 5, 7 and back to 3, passing over 6, which ComOpen refuses.
            if (Settings.irq == 0 || Settings.irq == 7)
                Settings.irq = 3;
            else if (++Settings.irq == 6)
                Settings.irq = 7;
            DrawRow(RowIrq);
            break;
        case 'P':
            if (Locked("parity."))
                break;
            Settings.parity = (Settings.parity + 1) % NumParity;
            // The remainder of a negative setting can be negative, and it would then index
            // ParityTab out of range.
            if (Settings.parity < 0)
                Settings.parity = 0;
            DrawRow(RowParity);
            break;
        case 'S':
            if (Locked("start/stop bits."))
                break;
            Settings.startstop = Settings.startstop == 1 ? 2 : 1;
            DrawRow(RowStop);
            break;
        default: Bell(); break;
        }
    }
}
