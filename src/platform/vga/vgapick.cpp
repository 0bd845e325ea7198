// Which presenter shows the picture: the one GLYTAB_VGA names, else PNG
// pages when GLYTAB_VGA_PNG is set, else the terminal's own pictures
// (kitty, then sixel: the graph stays where the user works), else a
// window when a display server is there. And the picture's shape.
#include "platform/vga/termimg.h"
#include "platform/console/termraw.h"
#include "platform/vga/vgadev.h"
#include <cstdlib>
#include <cstring>

namespace {

bool Set(const char* name)
{
    const char* v = getenv(name);
    return v && *v;
}

} // namespace

const char* VgaChoose(const char* forced, bool png, const TermCaps& term, bool display,
                      const char** why)
{
    *why = "";
    if (forced && *forced) {
        for (const char* n : {"window", "kitty", "sixel", "png"})
            if (strcmp(forced, n) == 0)
                return n;
        *why = strcmp(forced, "none") == 0
                   ? "GLYTAB_VGA is none"
                   : "GLYTAB_VGA names no way of showing it (window, kitty, sixel, png or none)";
        return nullptr;
    }
    if (png)
        return "png";
    if (term.kitty)
        return "kitty";
    if (term.sixel)
        return "sixel";
    if (display)
        return "window";
    // kept within a screen row: the no-VGA message shows it
    *why = "the terminal shows no pictures; DISPLAY and WAYLAND_DISPLAY are not set";
    return nullptr;
}

const VgaPresenter* VgaPickPresenter(const char** why)
{
    const char* forced = getenv("GLYTAB_VGA");
    bool png = Set("GLYTAB_VGA_PNG");
    static const TermCaps none = {};
    // The terminal is asked only when its answer decides.
    bool ask = !(forced && *forced) && !png && TermRawActive();
    const char* name = VgaChoose(forced, png, ask ? TermImgCaps() : none,
                                 Set("DISPLAY") || Set("WAYLAND_DISPLAY"), why);
    if (!name)
        return nullptr;
    for (const VgaPresenter* p :
         {&VgaPngPresenter, &VgaWindowPresenter, &VgaKittyPresenter, &VgaSixelPresenter})
        if (strcmp(p->name, name) == 0)
            return p;
    return nullptr;
}

bool VgaSquare()
{
    const char* v = getenv("GLYTAB_VGA_ASPECT");
    return v && strcmp(v, "square") == 0;
}
