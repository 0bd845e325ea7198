// The tests' display for the graphics mode.
#include "support/testvga.h"
#include "platform/vga/vga.h"
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>

namespace {

std::vector<TestFrame> Frames;
// OpensLeft below 0 means no limit; 0 makes each further open fail.
int Opens = 0, Closes = 0, OpensLeft = -1;

// After TestVgaUse(2) two opens succeed, taking OpensLeft to 1 and then 0, and the third fails.
// Failed opens are not counted in Opens.
int OpenMem(const char** why)
{
    if (OpensLeft == 0) {
        *why = "the tests' display went away";
        return -1;
    }
    if (OpensLeft > 0)
        OpensLeft--;
    Opens++;
    return 0;
}

int ShowMem(const uint8_t (*fb)[VgaW], const char**)
{
    Frames.emplace_back();
    // The size comes from the stored frame, since fb is only a pointer to its first row and its
    // sizeof would be that of a pointer.
    memcpy(Frames.back().px, fb, sizeof Frames.back().px);
    return 0;
}

void CloseMem() { Closes++; }

int OpenNone(const char** why)
{
    *why = "the tests have no display";
    return -1;
}

const VgaPresenter Mem = {"memory", OpenMem, ShowMem, nullptr, nullptr, CloseMem};
const VgaPresenter None = {"none", OpenNone, nullptr, nullptr, nullptr, nullptr};

} // namespace

void TestVgaUse(int opens)
{
    Frames.clear();
    Opens = Closes = 0;
    OpensLeft = opens;
    VgaUsePresenter(&Mem);
}

void TestVgaNone() { VgaUsePresenter(&None); }

// This is the live list: a frame presented later may move its elements, so references into it
// should not be kept across further drawing.
const std::vector<TestFrame>& TestVgaFrames() { return Frames; }
int TestVgaOpens() { return Opens; }
int TestVgaCloses() { return Closes; }

// Compares each 8 x 8 cell with the font in both directions: set bits must have colour c and clear
// bits must not. Other colours therefore count as background, and a stray pixel of colour c makes
// the cell a '?'.
std::string TestVgaText(const TestFrame& f, int x, int y, int n, int c)
{
    std::string s;
    for (int k = 0; k < n; k++, x += 8) {
        char got = '?';
        // printable ASCII first, so that a blank cell reads as a space
        for (int i = 0; i < 256 && got == '?'; i++) {
            // Starts at 32 and wraps: i = 223 gives 255 and i = 224 gives 0. Where two glyphs look
            // the same, the one met first in this order is normally reported.
            int ch = (i + 32) & 255;
            bool same = true;
            for (int r = 0; r < 8 && same; r++)
                for (int b = 0; b < 8 && same; b++) {
                    int px = x + b, py = y + r;
                    // Pixels outside the frame count as not lit, so a cell wholly past the edge
                    // matches a blank glyph.
                    bool on = px >= 0 && px < VgaW && py >= 0 && py < VgaH && f.px[py][px] == c;
                    // Bit 7 is the leftmost pixel: b = 0 tests 0x80, b = 7 tests 0x01.
                    same = on == ((VgaFont[ch][r] & (0x80 >> b)) != 0);
                }
            if (same)
                got = static_cast<char>(ch);
        }
        s += got;
    }
    return s;
}

// Looks only at the glyph's set bits, unlike TestVgaText, so it also finds a glyph that others
// overlap. A glyph without set bits is found anywhere; a set bit outside the frame gives false.
bool TestVgaHas(const TestFrame& f, int x, int y, unsigned char ch, int c)
{
    for (int r = 0; r < 8; r++)
        for (int b = 0; b < 8; b++)
            if (VgaFont[ch][r] & (0x80 >> b)) {
                int px = x + b, py = y + r;
                if (px < 0 || px >= VgaW || py < 0 || py >= VgaH || f.px[py][px] != c)
                    return false;
            }
    return true;
}

int TestVgaCount(const TestFrame& f, int c)
{
    int n = 0;
    for (int y = 0; y < VgaH; y++)
        for (int x = 0; x < VgaW; x++)
            n += f.px[y][x] == c;
    return n;
}

bool TestReadPng(const std::string& path, std::vector<uint32_t>* rgb, int* w, int* h)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here, so a failure in the calls below ends in this
    // clean-up. The test of info comes first because png_jmpbuf needs a valid png.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    // The transforms bring palette, grey, 16-bit and alpha images to three 8-bit samples per
    // pixel, which the 3 * x below relies on.
    png_read_png(png, info,
                 PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_STRIP_ALPHA |
                     PNG_TRANSFORM_GRAY_TO_RGB,
                 nullptr);
    *w = static_cast<int>(png_get_image_width(png, info));
    *h = static_cast<int>(png_get_image_height(png, info));
    // The rows belong to the png structures, so they are copied out before those are destroyed.
    png_bytepp rows = png_get_rows(png, info);
    rgb->assign(static_cast<size_t>(*w) * *h, 0);
    for (int y = 0; y < *h; y++)
        for (int x = 0; x < *w; x++) {
            // Samples 10, 20, 30 become 0x0A141E.
            const png_byte* p = rows[y] + 3 * x;
            (*rgb)[static_cast<size_t>(y) * *w + x] = p[0] << 16 | p[1] << 8 | p[2];
        }
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return true;
}

std::vector<uint32_t> TestVgaRgb(const uint8_t (*px)[VgaW])
{
    std::vector<uint32_t> v;
    v.reserve(VgaW * VgaH);
    // Row by row from the top, the order TestReadPng uses, so the two vectors can be compared
    // directly. The mask keeps the palette index within 0-15.
    for (int y = 0; y < VgaH; y++)
        for (int x = 0; x < VgaW; x++)
            v.push_back(VgaPalette[px[y][x] & 15]);
    return v;
}
