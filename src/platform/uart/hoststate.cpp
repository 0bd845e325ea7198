// The host state the messages ask for, kept as the UARTs' host side notes it.
#include "platform/uart/hoststate.h"
#include "platform/uart/hostfactory.h"
#include "platform/uart/uartline.h"

namespace {

std::string hostError;
std::string refusal;

} // namespace

void HostNoteError(const std::string& text)
{
    // The first text stays until HostForget; later ones are dropped.
    if (hostError.empty())
        hostError = text;
}

void HostNoteRefusal(const std::string& text)
{
    refusal = text;
    HostNoteError(text);
}

void HostForget()
{
    hostError.clear();
    refusal.clear();
}

// The pointer is into the Uart's own string, so it must not be kept across UartInstall or
// UartsRemove.
const char* HostDevice(unsigned base)
{
    Uart* u = UartAt(base);
    return u ? u->device.c_str() : "";
}

bool HostLineLost(unsigned base)
{
    Uart* u = UartAt(base);
    return u && u->dead;
}

const char* HostRefusal(int com)
{
    // The range test must come before com indexes Uarts. Noting the text stores it, so the pointer
    // returned below outlives this call.
    if (refusal.empty() && com >= 0 && com < 4 && !Uarts[com].present)
        HostNoteRefusal(HostMissingText(com));
    return refusal.c_str();
}

const char* HostErrorText() { return hostError.c_str(); }
