// Opening the port once per run with the current settings and closing it
// at the exit; the screen of a failed open.
#include "serial/port.h"
#include "platform/console/console.h"
#include "platform/uart/hoststate.h"
#include "base/exitprog.h"
#include "base/settings.h"
#include "ui/screen.h"
#include <string>

int16_t PortOpened = 0;

long CurBaud()
{
    int i = Settings.baudrate;
    return (i >= 0 && i < 4) ? BaudTab[i] : 0;
}

const char* ParityName()
{
    int i = Settings.parity;
    return (i >= 0 && i < NumParity) ? ParityTab[i].name : "?";
}

int OpenPortStatus()
{
    if (PortOpened)
        return ComOk;
    OnExit(ExitPort, ClosePort);
    int par = Settings.parity;
    int code = (par >= 0 && par < NumParity) ? ParityTab[par].code : -1;
    int st = ComOpen(Settings.comport, Settings.irq, Settings.portaddr, CurBaud(), code,
                     Settings.startstop, Settings.framesize);
    if (st == ComOk)
        PortOpened = 1;
    return st;
}

int OpenPort()
{
    int st = OpenPortStatus();
    if (st == ComOk)
        return 1;
    ShowOpenFail(st);
}

void ShowOpenFail(int st)
{
    ConClear();
    ConGoto(12, 25);
    switch (st) {
    case ComNoMem: ConPuts("No space available for COM input buffer."); break;
    case ComNoPort: ConPrintf("COM%d is not available.", Settings.comport + 1); break;
    case ComBadBaud: ConPrintf("%ld baud is not supported.", CurBaud()); break;
    case ComBadParity: ConPrintf("Can't set parity to \"%s\".", ParityName()); break;
    case ComBadStop: ConPrintf("Can't set start/stop bit size to %d.", Settings.startstop); break;
    case ComBadFrame: ConPrintf("Can't set frame size to %d bits.", Settings.framesize); break;
    case ComBadIrq: ConPrintf("Illegal IRQ number: %d", Settings.irq); break;
    default: ConPrintf("Can't open COM%d port: error %d", Settings.comport + 1, st); break;
    }
    // the host's reason: which device, and what the user can do about it
    std::string why = st == ComNoPort ? HostRefusal(Settings.comport) : "";
    if (!why.empty()) {
        // one row: a long device path keeps its end (stderr has it whole)
        size_t sep = why.rfind(": ");
        int over = (int)why.size() - ScrInfo.width;
        if (over > 0 && sep != std::string::npos && (int)sep > over + 3)
            why = "..." + why.substr(over + 3);
        PutAt(14, CenterCol(why.c_str()), why.c_str());
    }
    DispPrompt("Press any key to exit.");
    WaitKey();
    ExitProg(1);
}

// The exit path: the port is put back.
void ClosePort()
{
    if (PortOpened) {
        ComClose();
        PortOpened = 0;
    }
}
