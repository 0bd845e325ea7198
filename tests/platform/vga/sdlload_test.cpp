// SDL2 loaded at the first window only: not at start, a missing library
// or function is a reason and no window, never a crash.
#include "platform/vga/sdlload.h"
#include "platform/vga/vga.h"
#include "platform/vga/vgadev.h"
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace {

const char* const Real = "libSDL2-2.0.so.0";

// The failures first: once loaded, SDL2 stays for the rest of the process.

TEST(SdlLoad, MissingLibraryOrFunction)
{
    struct Case {
        const char* lib;
        const char* starts; // the reason's beginning
        const char* names;  // and what it names
    } cases[] = {
        {"libglytab-none.so.0", "SDL2 is not installed (", "libglytab-none.so.0"},
        {"libc.so.6", "SDL2 cannot be used: ", "SDL_CreateRenderer"}, // the first looked up
    };
    if (Sdl.GetError)
        GTEST_SKIP() << "SDL2 already loaded in this process";
    for (const Case& c : cases) {
        SdlLibrary = c.lib;
        const char* why = SdlLoad();
        ASSERT_NE(why, nullptr) << c.lib;
        EXPECT_EQ(std::string(why).rfind(c.starts, 0), 0u) << why;
        EXPECT_NE(std::string(why).find(c.names), std::string::npos) << why;
        EXPECT_EQ(Sdl.CreateWindow, nullptr);
        EXPECT_EQ(Sdl.GetError, nullptr);
    }
    SdlLibrary = Real;
}

TEST(SdlLoad, WindowWithoutSdlIsNoDisplay)
{
    if (Sdl.GetError)
        GTEST_SKIP() << "SDL2 already loaded in this process";
    const char* old = getenv("DISPLAY");
    std::string saved = old ? old : "";
    setenv("DISPLAY", ":glytab-test", 1);
    SdlLibrary = "libglytab-none.so.0";
    VgaUsePresenter(&VgaWindowPresenter);
    EXPECT_EQ(VgaEnter(), VgaErrNoDisplay);
    EXPECT_FALSE(VgaActive());
    EXPECT_EQ(std::string(VgaWhy()).rfind("SDL2 is not installed (", 0), 0u) << VgaWhy();
    VgaUsePresenter(nullptr);
    SdlLibrary = Real;
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

TEST(SdlLoad, OnlyWhenAskedThenEveryFunction)
{
    if (!Sdl.GetError) { // nothing in this process has loaded it yet
        EXPECT_EQ(dlopen(Real, RTLD_NOW | RTLD_NOLOAD), nullptr) << "SDL2 is linked";
    }
    SdlLibrary = Real;
    ASSERT_EQ(SdlLoad(), nullptr);
    EXPECT_NE(dlopen(Real, RTLD_NOW | RTLD_NOLOAD), nullptr);
#define GLYTAB_SDL_CHECK(f) EXPECT_NE(Sdl.f, nullptr) << #f;
    GLYTAB_SDL_FUNCTIONS(GLYTAB_SDL_CHECK)
    GLYTAB_SDL_CHECK(GetWindowWMInfo)
#undef GLYTAB_SDL_CHECK
    EXPECT_EQ(SdlLoad(), nullptr); // once loaded, stays
}

} // namespace
