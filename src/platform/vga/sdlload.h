// SDL2 loaded when the window is first opened rather than linked: the
// library and the ones under it would cost every start of the program
// time and memory, and the program runs without it. The SDL headers give
// the functions' types; Sdl holds them once SdlLoad has succeeded.
#pragma once
#include <SDL.h>

struct SDL_SysWMinfo; // SDL_syswm.h brings in Xlib's macros: only where needed

#define GLYTAB_SDL_FUNCTIONS(X)                                                                    \
    X(CreateRenderer)                                                                              \
    X(CreateTexture)                                                                               \
    X(CreateWindow)                                                                                \
    X(DestroyRenderer)                                                                             \
    X(DestroyTexture)                                                                              \
    X(DestroyWindow)                                                                               \
    X(GetDesktopDisplayMode)                                                                       \
    X(GetError)                                                                                    \
    X(HideWindow)                                                                                  \
    X(InitSubSystem)                                                                               \
    X(LockTexture)                                                                                 \
    X(PollEvent)                                                                                   \
    X(QuitSubSystem)                                                                               \
    X(RenderClear)                                                                                 \
    X(RenderCopy)                                                                                  \
    X(RenderPresent)                                                                               \
    X(RenderSetIntegerScale)                                                                       \
    X(RenderSetLogicalSize)                                                                        \
    X(SetHint)                                                                                     \
    X(SetRenderDrawColor)                                                                          \
    X(SetWindowMinimumSize)                                                                        \
    X(StartTextInput)                                                                              \
    X(StopTextInput)                                                                               \
    X(UnlockTexture)

struct SdlApi {
#define GLYTAB_SDL_FIELD(f) decltype(&SDL_##f) f;
    GLYTAB_SDL_FUNCTIONS(GLYTAB_SDL_FIELD)
#undef GLYTAB_SDL_FIELD
    SDL_bool (*GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*);
};

extern SdlApi Sdl;             // all null until SdlLoad succeeds
extern const char* SdlLibrary; // the library SdlLoad opens

// Opens SdlLibrary and fills Sdl, once; a failed attempt leaves Sdl empty
// and is tried again next time. nullptr when ready, else the reason.
const char* SdlLoad();
