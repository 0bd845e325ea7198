// Which presenter shows the picture: the one GLYTAB_VGA names, else PNG
// pages when GLYTAB_VGA_PNG gives their folder.
#include "platform/vgadev.h"
#include <cstdlib>
#include <cstring>

namespace {

struct Named {
    const char* name;
    const VgaPresenter* p;
};
const Named Presenters[] = {
    {"png", &VgaPngPresenter},
};

} // namespace

const VgaPresenter* VgaPickPresenter(const char** why)
{
    const char* force = getenv("GLYTAB_VGA");
    if (force && *force) {
        for (const Named& n : Presenters)
            if (!strcmp(force, n.name))
                return n.p;
        *why = !strcmp(force, "none") ? "GLYTAB_VGA is none"
                                      : "GLYTAB_VGA names no presenter this program has";
        return nullptr;
    }
    const char* png = getenv("GLYTAB_VGA_PNG");
    if (png && *png)
        return &VgaPngPresenter;
    *why = "no display can show the picture";
    return nullptr;
}
