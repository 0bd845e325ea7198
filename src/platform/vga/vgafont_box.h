// The box-drawing, block and shade glyphs of code page 437 (176-223),
// built from their structure at compile time. Every stroke sits at one of
// a few shared positions, so lines meet exactly across neighbouring cells:
// a single vertical is columns 3-4, a double one columns 1-2 and 5-6; a
// single horizontal is row 3, a double one rows 2 and 4.
// Internal to the font (vgafont.cpp).
#pragma once
#include <cstdint>

namespace vgafont {

// Arms of each box glyph 179-218: up, down, left, right; 0 none,
// 1 single, 2 double.
inline constexpr const char* BoxArms[40] = {
    "1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200", // │┤╡╢╖╕╣║
    "0220", "2020", "2010", "1020", "0110", "1001", "1011", "0111", // ╗╝╜╛┐└┴┬
    "1101", "0011", "1111", "1102", "2201", "2002", "0202", "2022", // ├─┼╞╟╚╔╩
    "0222", "2202", "0022", "2222", "1022", "2011", "0122", "0211", // ╦╠═╬╧╨╤╥
    "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101", // ╙╘╒╓╫╪┘┌
};

constexpr void HLine(uint8_t* g, int row, int x0, int x1)
{
    for (int x = x0; x <= x1; x++)
        g[row] |= uint8_t(0x80 >> x);
}

// Strokes of vertical lines are two pixels wide; col is the left one.
constexpr void VLine(uint8_t* g, int col, int y0, int y1)
{
    for (int y = y0; y <= y1; y++)
        g[y] |= uint8_t(0xC0 >> col);
}

// Each arm runs from its edge to where it meets the others: through the
// centre when the opposite arm continues it, else to the near line of a
// double crossing stroke (a tee) or to its far line (a corner), so that
// the inner and outer lines of double corners nest.
constexpr void Box(uint8_t* g, int u, int d, int l, int r)
{
    bool hd = l == 2 || r == 2, vd = u == 2 || d == 2;
    bool tee = l && r, vtee = u && d;
    if (u == 1)
        VLine(g, 3, 0, d ? 3 : hd ? (tee ? 2 : 4) : 3);
    if (d == 1)
        VLine(g, 3, u ? 3 : hd ? (tee ? 4 : 2) : 3, 7);
    if (u == 2) {
        VLine(g, 1, 0, l == 2 ? 2 : d == 2 ? 3 : r == 2 ? 4 : 3);
        VLine(g, 5, 0, r == 2 ? 2 : d == 2 ? 3 : l == 2 ? 4 : 3);
    }
    if (d == 2) {
        VLine(g, 1, l == 2 ? 4 : u == 2 ? 3 : r == 2 ? 2 : 3, 7);
        VLine(g, 5, r == 2 ? 4 : u == 2 ? 3 : l == 2 ? 2 : 3, 7);
    }
    if (l == 1)
        HLine(g, 3, 0, r ? 4 : vd && vtee ? 2 : vd ? 6 : 4);
    if (r == 1)
        HLine(g, 3, l ? 3 : vd && vtee ? 5 : vd ? 1 : 3, 7);
    if (l == 2) {
        HLine(g, 2, 0, u == 2 ? 2 : r == 2 ? 4 : d == 2 ? 6 : 4);
        HLine(g, 4, 0, d == 2 ? 2 : r == 2 ? 4 : u == 2 ? 6 : 4);
    }
    if (r == 2) {
        HLine(g, 2, u == 2 ? 5 : l == 2 ? 3 : d == 2 ? 1 : 3, 7);
        HLine(g, 4, d == 2 ? 5 : l == 2 ? 3 : u == 2 ? 1 : 3, 7);
    }
}

// Fills glyphs 176-223 of font; shades repeat every two rows so that they
// tile without seams.
constexpr void DrawBoxAndBlocks(uint8_t (*font)[8])
{
    const uint8_t shade[3][2] = {{0x22, 0x88}, {0x55, 0xAA}, {0xDD, 0x77}};
    for (int s = 0; s < 3; s++)
        for (int y = 0; y < 8; y++)
            font[176 + s][y] = shade[s][y % 2];
    for (int i = 0; i < 40; i++) {
        const char* a = BoxArms[i];
        Box(font[179 + i], a[0] - '0', a[1] - '0', a[2] - '0', a[3] - '0');
    }
    for (int y = 0; y < 8; y++) {
        font[219][y] = 0xFF;                 // full block
        font[220][y] = y >= 4 ? 0xFF : 0x00; // lower half
        font[221][y] = 0xF0;                 // left half
        font[222][y] = 0x0F;                 // right half
        font[223][y] = y < 4 ? 0xFF : 0x00;  // upper half
    }
}

} // namespace vgafont
