// Inside the VGA adapter: the framebuffer, the palette and the font, and
// the presenters that show the picture (a window, a terminal image, PNG
// pages). Internal to the platform.
#pragma once
#include <cstdint>

enum { VgaW = 640, VgaH = 350 };

extern uint8_t VgaFb[VgaH][VgaW];     // colour numbers 0-15
extern const uint32_t VgaPalette[16]; // 0xRRGGBB
// 8x8 glyphs of code page 437: row 0 at the top, bit 7 the leftmost pixel.
extern const uint8_t VgaFont[256][8];

// One way of showing the picture to the user.
struct VgaPresenter {
    const char* name; // "window", "kitty", "sixel", "png"
    // Takes hold of the display; 0, or -1 with a reason in *why.
    int (*open)(const char** why);
    // Shows a finished frame; 0, or -1 with a reason in *why.
    int (*show)(const uint8_t (*fb)[VgaW], const char** why);
    // Moves what the user did in the picture (keys, closing a window) into
    // the key buffer (keybuf.h); nullptr when it takes no input.
    void (*pump)();
    // A descriptor that wakes the idle call for pump, -1 none; nullptr none.
    int (*pollFd)();
    void (*close)(); // gives the display back
};

// The choice among them, from GLYTAB_VGA (forced), GLYTAB_VGA_PNG being
// set, what the terminal shows and a display server being there: the
// presenter's name, or nullptr with a reason in *why.
struct TermCaps;
const char* VgaChoose(const char* forced, bool png, const TermCaps& term, bool display,
                      const char** why);
// GLYTAB_VGA_ASPECT=square: the window and the terminal pictures show the
// framebuffer's pixels square; else the picture is 4:3, its rows taller
// than wide, as a VGA monitor showed 640x350.
bool VgaSquare();
// The presenter to use, chosen by GLYTAB_VGA / GLYTAB_VGA_PNG and by what
// the terminal and the desktop offer; nullptr with a reason when none can.
const VgaPresenter* VgaPickPresenter(const char** why);

// The presenters.
extern const VgaPresenter VgaPngPresenter;    // GLYTAB_VGA_PNG=DIR: DIR/page-001.png, ...
extern const VgaPresenter VgaWindowPresenter; // a window on the desktop (SDL2)
extern const VgaPresenter VgaKittyPresenter;  // the kitty graphics protocol
extern const VgaPresenter VgaSixelPresenter;  // sixel graphics

// The tests' way in: VgaEnter opens p instead of choosing; nullptr chooses.
void VgaUsePresenter(const VgaPresenter* p);
// For the poll points and the idle call: the keys of the active presenter
// into the key buffer, and its descriptor (-1 none or not active).
void VgaPump();
int VgaPollFd();
