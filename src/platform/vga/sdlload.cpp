// SDL2's functions looked up in the library at the first window.
#include "platform/vga/sdlload.h"
#include <SDL_syswm.h>
#include <cstdio>
#include <dlfcn.h>
#include <type_traits>

// Loads SDL2 at run time and fills the Sdl function table. SdlLoad opens the library, looks up
// each function into a local table, and publishes it only when complete; a later call then returns
// at once. The assertion checks the one field whose type is written out by hand against SDL's own
// declaration.
static_assert(std::is_same_v<decltype(SdlApi::GetWindowWMInfo), decltype(&SDL_GetWindowWMInfo)>);

SdlApi Sdl;
const char* SdlLibrary = "libSDL2-2.0.so.0";

namespace {

void* Handle = nullptr;
char Why[512];

} // namespace

const char* SdlLoad()
{
    if (Handle)
        return nullptr;
    // Local: SDL's symbols stay out of the way of anything loaded later.
    void* h = dlopen(SdlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        snprintf(Why, sizeof Why, "SDL2 is not installed (%s)", dlerror());
        return Why;
    }
    SdlApi api{};
    const char* missing = nullptr;
// The first dlerror call drops any older message, so the one read after a null result belongs to
// this lookup. Once a name is missing, the remaining lookups are skipped and the first reason is
// kept.
#define GLYTAB_SDL_LOOKUP(f)                                                                       \
    if (!missing) {                                                                                \
        dlerror();                                                                                 \
        api.f = reinterpret_cast<decltype(api.f)>(dlsym(h, "SDL_" #f));                            \
        if (!api.f)                                                                                \
            missing = dlerror();                                                                   \
        if (!api.f && !missing)                                                                    \
            missing = "SDL_" #f " is null";                                                        \
    }
    GLYTAB_SDL_FUNCTIONS(GLYTAB_SDL_LOOKUP)
    GLYTAB_SDL_LOOKUP(GetWindowWMInfo)
#undef GLYTAB_SDL_LOOKUP
    if (missing) {
        // Copied before dlclose, since missing may point at dlerror's own text, which a later dl
        // call can overwrite.
        snprintf(Why, sizeof Why, "SDL2 cannot be used: %s", missing);
        dlclose(h);
        return Why;
    }
    Sdl = api;
    Handle = h;
    return nullptr;
}
