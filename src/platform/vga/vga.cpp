// The VGA adapter's 640x350 16-colour mode: the framebuffer, the palette,
// the drawing state and the operations of vga.h. The picture reaches the
// user through the presenter taken on entering, when the program next
// waits for a key (VgaFlush).
#include "platform/vga/vga.h"
#include "platform/console/console.h"
#include "platform/vga/vgadev.h"
#include <cstdio>
#include <cstring>

uint8_t VgaFb[VgaH][VgaW];

const uint32_t VgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

const VgaPresenter* Pres = nullptr; // while the mode is active
const VgaPresenter* Forced = nullptr;
int Result = VgaOk;
char Why[256] = "";
int Bk = 0, Fg = 15;
int CurX = 0, CurY = 0;
bool Dirty = false;
bool ShowFailed = false; // the presenter could not show a frame
bool NoWay = false;      // the last VgaEnter found none

// Positions are 16-bit on the adapter; holding them there also bounds the
// length of a line walked pixel by pixel.
int Hold(int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

bool Active()
{
    Result = Pres ? VgaOk : VgaErrNotActive;
    return Pres != nullptr;
}

void Plot(int x, int y)
{
    if (x >= 0 && x < VgaW && y >= 0 && y < VgaH)
        VgaFb[y][x] = static_cast<uint8_t>(Fg);
}

void Glyph(int x, int y, unsigned char ch)
{
    const uint8_t* g = VgaFont[ch];
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++)
            if (g[r] & (0x80 >> c))
                Plot(x + c, y + r);
}

void Text(int x, int y, const char* s)
{
    for (; *s; s++, x += 8)
        Glyph(x, y, static_cast<unsigned char>(*s));
    Dirty = true;
}

} // namespace

void VgaUsePresenter(const VgaPresenter* p) { Forced = p; }

int VgaEnter()
{
    Why[0] = '\0';
    NoWay = false;
    if (!Pres) {
        const char* why = nullptr;
        const VgaPresenter* p = Forced ? Forced : VgaPickPresenter(&why);
        if (p && p->open(&why) != 0)
            p = nullptr;
        if (!p) {
            snprintf(Why, sizeof Why, "%s", why ? why : "no display can show the picture");
            NoWay = true;
            Result = VgaErrNoDisplay;
            return Result;
        }
        Pres = p;
    }
    memset(VgaFb, 0, sizeof VgaFb);
    Bk = 0;
    Fg = 15;
    CurX = CurY = 0;
    Dirty = true;
    Result = VgaOk;
    return Result;
}

void VgaLeave()
{
    if (!Pres)
        return;
    const VgaPresenter* p = Pres;
    Pres = nullptr;
    Dirty = false;
    ShowFailed = false;
    p->close();
    ConRepaint();
    Result = VgaOk;
}

bool VgaActive() { return Pres != nullptr; }
int VgaResult() { return Result; }
const char* VgaWhy() { return Why; }

const char* VgaHint()
{
    // kept within a screen row: the no-VGA message shows it
    return NoWay ? "Set GLYTAB_VGA_PNG=DIR for PNG pages, or use a sixel or kitty graphics terminal"
                 : "";
}

void VgaSetBkColor(int c)
{
    if (Active())
        Bk = c & 15;
}

void VgaSetColor(int c)
{
    if (Active())
        Fg = c & 15;
}

int VgaMaxX() { return VgaW - 1; }
int VgaMaxY() { return VgaH - 1; }
int VgaTextHeight(const char*) { return 8; }
int VgaTextWidth(const char* s) { return 8 * static_cast<int>(strlen(s)); }

void VgaClear()
{
    if (!Active())
        return;
    memset(VgaFb, Bk, sizeof VgaFb);
    CurX = CurY = 0;
    Dirty = true;
}

void VgaMoveTo(int x, int y)
{
    if (!Active())
        return;
    CurX = Hold(x);
    CurY = Hold(y);
}

void VgaOutText(const char* s)
{
    if (!Active())
        return;
    Text(CurX, CurY, s);
    CurX = Hold(CurX + VgaTextWidth(s));
}

void VgaOutTextXY(int x, int y, const char* s)
{
    if (Active())
        Text(Hold(x), Hold(y), s);
}

void VgaLineTo(int x, int y)
{
    if (!Active())
        return;
    x = Hold(x);
    y = Hold(y);
    // Bresenham over every octant: each pixel of the segment, both ends
    int x0 = CurX, y0 = CurY;
    int dx = x > x0 ? x - x0 : x0 - x, sx = x0 < x ? 1 : -1;
    int dy = y > y0 ? y0 - y : y - y0, sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Plot(x0, y0);
        if (x0 == x && y0 == y)
            break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    CurX = x;
    CurY = y;
    Dirty = true;
}

int VgaFlush()
{
    if (ShowFailed)
        return VgaErrShow;
    if (!Pres || !Dirty)
        return VgaOk;
    Dirty = false;
    const char* why = nullptr;
    if (Pres->show(VgaFb, &why) != 0) {
        snprintf(Why, sizeof Why, "%s", why ? why : "the picture could not be shown");
        ShowFailed = true;
        Result = VgaErrShow;
        return Result;
    }
    return VgaOk;
}

void VgaPump()
{
    if (Pres && Pres->pump)
        Pres->pump();
}

int VgaPollFd() { return Pres && Pres->pollFd ? Pres->pollFd() : -1; }
