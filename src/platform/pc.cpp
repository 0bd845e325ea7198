// The emulated PC: its start in order, its stop at the exit, and its
// devices at the poll points and in the idle call.
#include "platform/pc.h"
#include "platform/bios.h"
#include "platform/cpu.h"
#include "platform/uart/hostfactory.h"
#include "platform/uart/hoststate.h"
#include "platform/pic.h"
#include "platform/ports.h"
#include "platform/uart/uartline.h"
#include "platform/printable.h"
#include <cstdio>

namespace {

bool on = false;

void Build()
{
    CpuReset();
    PicReset();
    PicMapPorts();
    const HostLineFactory* f = HostFactory();
    for (int i = 0; i < 4; i++) {
        bool present = f->exists && f->exists(i);
        uint16_t base = UartInstall(i, present, f->path ? f->path(i) : std::string());
        BiosSetCom(i, base); // the BIOS lists the UARTs it finds
    }
    on = true;
}

void Off()
{
    UartsLetGo();
    PortUnmapAll();
    UartsRemove();
    for (int i = 0; i < 4; i++)
        BiosSetCom(i, 0);
    on = false;
}

} // namespace

void PcStart()
{
    if (!on)
        Build();
}

void PcStop(const char* name)
{
    if (!on)
        return;
    UartsLetGo(); // a last byte may find its line gone
    if (*HostErrorText())
        fprintf(stderr, "%s: %s\n", name, Printable(HostErrorText()).c_str());
    UartForget();
    Off();
}

void PcReset()
{
    if (on)
        Off();
    UartForget();
    Build();
}

void PcPoll() { UartPollAll(); }
int PcPollFds(struct pollfd* fds, int max) { return UartPollFds(fds, max); }
void PcPollDone(const struct pollfd* fds, int n) { UartPollDone(fds, n); }
int64_t PcNextDueUs() { return UartNextDueUs(); }
