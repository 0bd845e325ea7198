// The half the terminal presenters share around their encoders: a
// terminal to open on, the screen cleared for the picture, the last frame
// kept and shown again when the screen was painted anew behind it, the
// text given back on close.
#include "platform/vga/termimg.h"
#include "platform/console/termraw.h"
#include "platform/vga/vgaterm.h"
#include <cstring>

namespace {

uint8_t Last[VgaH][VgaW];
bool Shown = false;

} // namespace

int VgaTermOpen(const char** why)
{
    if (!TermRawActive()) {
        *why = "the console is not on a terminal";
        return -1;
    }
    TermImgCaps();
    TermImgBegin();
    Shown = false;
    return 0;
}

int VgaTermShow(VgaTermEncoder encode, const uint8_t (*fb)[VgaW], const char** why)
{
    if (fb != Last)
        memcpy(Last, fb, sizeof Last);
    Shown = true;
    TermPicSize z = TermImgFit(TermImgCaps(), VgaSquare());
    return TermImgPut(encode(fb, z.s, z.h), why);
}

void VgaTermPump(VgaTermEncoder encode)
{
    const char* why;
    if (TermImgLost() && Shown)
        VgaTermShow(encode, Last, &why); // a failure shows at the next frame
}

void VgaTermClose()
{
    TermImgEnd();
    Shown = false;
}
