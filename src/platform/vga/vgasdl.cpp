// The picture in a window of its own on the desktop (SDL2): 640x350 shown
// 4:3 as a VGA monitor showed it (each row stretched to 480/350 of its
// width, nearest row: crisp), or square (VgaSquare), at an integer scale,
// 2 when the desktop has room, letterboxed when resized.
// Keys typed into it go to the key buffer in the PC's two-code
// form; closing it counts as ESC. SDL2 is loaded at the first window.
#include "platform/console/cp437.h"
#include "platform/idle.h"
#include "platform/keybuf.h"
#include "platform/vga/sdlload.h"
#include "platform/vga/vgadev.h"
#include <SDL_syswm.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

SDL_Window* Win = nullptr;
SDL_Renderer* Ren = nullptr;
SDL_Texture* Tex = nullptr;
char Why[256];

void Draw()
{
    Sdl.SetRenderDrawColor(Ren, 0, 0, 0, 255);
    Sdl.RenderClear(Ren);
    Sdl.RenderCopy(Ren, Tex, nullptr, nullptr);
    Sdl.RenderPresent(Ren);
}

int Fail(const char* what, const char** why)
{
    snprintf(Why, sizeof Why, "%s: %s", what, Sdl.GetError());
    *why = Why;
    if (Tex)
        Sdl.DestroyTexture(Tex);
    if (Ren)
        Sdl.DestroyRenderer(Ren);
    if (Win)
        Sdl.DestroyWindow(Win);
    Tex = nullptr;
    Ren = nullptr;
    Win = nullptr;
    Sdl.QuitSubSystem(SDL_INIT_VIDEO);
    return -1;
}

bool Set(const char* name)
{
    const char* v = getenv(name);
    return v && *v;
}

// Libraries under SDL (Wayland's, Mesa's) may complain on the standard
// error stream, which is the user's terminal under ncurses: quiet while
// SDL starts; SDL_GetError has the reason.
struct QuietStderr {
    int saved = dup(STDERR_FILENO);
    QuietStderr()
    {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStderr()
    {
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
    }
};

int Start(const char** why)
{
    // Only a display server's own drivers: without one SDL would fall back
    // to an offscreen window nobody sees. SDL_VIDEODRIVER still decides.
    std::string drivers = Set("DISPLAY") ? "x11" : "";
    if (Set("WAYLAND_DISPLAY"))
        drivers += drivers.empty() ? "wayland" : ",wayland";
    Sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    Sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");   // Ctrl-C stays the program's
    Sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0"); // crisp pixels
    if (Sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
        snprintf(Why, sizeof Why, "the window could not be opened: %s", Sdl.GetError());
        *why = Why;
        return -1;
    }
    // The window's picture; the framebuffer's rows are stretched to it.
    const int w = VgaW, h = VgaSquare() ? VgaH : VgaW * 3 / 4;
    int scale = 2;
    SDL_DisplayMode dm;
    if (Sdl.GetDesktopDisplayMode(0, &dm) == 0 && (dm.w < 2 * w || dm.h < 2 * h + 64))
        scale = 1;
    Win = Sdl.CreateWindow("GLYTAB graph", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                           w * scale, h * scale, SDL_WINDOW_RESIZABLE);
    if (!Win)
        return Fail("the window could not be opened", why);
    Ren = Sdl.CreateRenderer(Win, -1, 0);
    if (!Ren)
        return Fail("the window has no renderer", why);
    Sdl.RenderSetLogicalSize(Ren, w, h);
    Sdl.RenderSetIntegerScale(Ren, SDL_TRUE);
    Tex = Sdl.CreateTexture(Ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, VgaW, VgaH);
    if (!Tex)
        return Fail("the window has no texture", why);
    Sdl.SetWindowMinimumSize(Win, w, h);
    Sdl.StartTextInput();
    return 0;
}

int Open(const char** why)
{
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        *why = "no display server (DISPLAY and WAYLAND_DISPLAY are not set)";
        return -1;
    }
    if (const char* missing = SdlLoad()) {
        *why = missing;
        return -1;
    }
    QuietStderr quiet;
    return Start(why);
}

void Pump();

int Show(const uint8_t (*fb)[VgaW], const char** why)
{
    if (!Tex) {
        *why = "the window is gone";
        return -1;
    }
    uint32_t argb[16];
    for (int i = 0; i < 16; i++)
        argb[i] = 0xff000000u | VgaPalette[i];
    void* pixels;
    int pitch;
    if (Sdl.LockTexture(Tex, nullptr, &pixels, &pitch) != 0) {
        snprintf(Why, sizeof Why, "the window's picture cannot be changed: %s", Sdl.GetError());
        *why = Why;
        return -1;
    }
    for (int y = 0; y < VgaH; y++) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(pixels) + (size_t)y * pitch);
        for (int x = 0; x < VgaW; x++)
            row[x] = argb[fb[y][x] & 15];
    }
    Sdl.UnlockTexture(Tex);
    Draw();
    Pump(); // what presenting read from the server is taken now
    return 0;
}

// SDL's keys as PC keys (KbdPutWord). The keypad's keys without Num Lock are the cursor
// keys.
struct SdlKey {
    SDL_Keycode sym;
    int pc;
};
const SdlKey SdlKeys[] = {
    {SDLK_UP, KeyExt(KeyUp)},
    {SDLK_KP_8, KeyExt(KeyUp)},
    {SDLK_DOWN, KeyExt(KeyDown)},
    {SDLK_KP_2, KeyExt(KeyDown)},
    {SDLK_LEFT, KeyExt(KeyLeft)},
    {SDLK_KP_4, KeyExt(KeyLeft)},
    {SDLK_RIGHT, KeyExt(KeyRight)},
    {SDLK_KP_6, KeyExt(KeyRight)},
    {SDLK_PAGEUP, KeyExt(KeyPgUp)},
    {SDLK_KP_9, KeyExt(KeyPgUp)},
    {SDLK_PAGEDOWN, KeyExt(KeyPgDn)},
    {SDLK_KP_3, KeyExt(KeyPgDn)},
    {SDLK_HOME, KeyExt(KeyHome)},
    {SDLK_KP_7, KeyExt(KeyHome)},
    {SDLK_END, KeyExt(KeyEnd)},
    {SDLK_KP_1, KeyExt(KeyEnd)},
    {SDLK_DELETE, KeyExt(KeyDel)},
    {SDLK_KP_PERIOD, KeyExt(KeyDel)},
    {SDLK_ESCAPE, KeyEsc},
    {SDLK_RETURN, KeyEnter},
    {SDLK_KP_ENTER, KeyEnter},
    {SDLK_BACKSPACE, KeyBksp},
    {SDLK_TAB, KeyTab},
};

void KeyDown(const SDL_Keysym& k)
{
    for (const SdlKey& m : SdlKeys)
        if (m.sym == k.sym) {
            KbdPutWord(m.pc);
            return;
        }
    // The keypad's digits with Num Lock on come as text, without it as the
    // cursor keys above.
    if (k.sym >= SDLK_F1 && k.sym <= SDLK_F10) {
        KbdPutExt(KeyF1 + (k.sym - SDLK_F1));
    } else if ((k.mod & KMOD_CTRL) && k.sym >= SDLK_a && k.sym <= SDLK_z) {
        if (k.sym == SDLK_c)
            BrkRaise(); // as Ctrl-C in the terminal
        else
            KbdPut(k.sym - SDLK_a + 1);
    }
}

// Typed characters (letters, digits, signs) come here once each, as text.
void Text(const char* s)
{
    auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        uint32_t c = *p++;
        int more = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        c &= more == 3 ? 0x07 : more == 2 ? 0x0f : more == 1 ? 0x1f : 0x7f;
        for (; more > 0 && (*p & 0xc0) == 0x80; more--)
            c = c << 6 | (*p++ & 0x3f);
        if (c >= 32 && c < 127) {
            KbdPut((int)c);
        } else if (c >= 128) {
            int b = Cp437FromWide((wchar_t)c);
            if (b >= 0)
                KbdPut(b);
        }
    }
}

// The keypad's digits with Num Lock on arrive both as a keydown of the
// KP_ key and as text; only the cursor meaning without Num Lock counts.
bool NumLockDigit(const SDL_Keysym& k)
{
    return (k.mod & KMOD_NUM) && k.sym >= SDLK_KP_1 && k.sym <= SDLK_KP_PERIOD;
}

void Pump()
{
    if (!Win)
        return;
    SDL_Event e;
    while (Sdl.PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
            if (!NumLockDigit(e.key.keysym))
                KeyDown(e.key.keysym);
            break;
        case SDL_TEXTINPUT: Text(e.text.text); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                Sdl.HideWindow(Win); // gone at once; ESC leaves the mode
                KbdPut(KeyEsc);
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                Draw();
            }
            break;
        default: break; // SDL_QUIT follows a close, already counted
        }
    }
}

int PollFd()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (Win && Sdl.GetWindowWMInfo(Win, &info) && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
    return -1;
}

void Close()
{
    if (!Win)
        return;
    Sdl.StopTextInput();
    Sdl.DestroyTexture(Tex);
    Sdl.DestroyRenderer(Ren);
    Sdl.DestroyWindow(Win);
    Tex = nullptr;
    Ren = nullptr;
    Win = nullptr;
    Sdl.QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace

const VgaPresenter VgaWindowPresenter = {"window", Open, Show, Pump, PollFd, Close};
