// The picture in a terminal that shows sixel graphics (libsixel's encoder
// over the 16-colour palette, no dithering); leaving clears the screen and
// paints the text back.
#include "platform/termimg.h"
#include "platform/termraw.h"
#include "platform/vgaterm.h"
#include <cstring>
#include <sixel.h>
#include <vector>

namespace {

// Shows frames as sixel text and keeps a copy of the latest one in Last, so that Pump can draw it
// again after the terminal has lost the image. Open resets that state and starts image mode, Show
// scales and encodes through SixelImage, and Close ends the mode.
uint8_t Last[VgaH][VgaW];
bool Shown = false;

// Output callback for libsixel: it may run many times in one encode, and priv is the string that
// gathers the pieces.
int Collect(char* data, int size, void* priv)
{
    static_cast<std::string*>(priv)->append(data, (size_t)size);
    return 0;
}

int Open(const char** why)
{
    if (!TermRawActive()) {
        *why = "the console is not on a terminal";
        return -1;
    }
    TermImgCaps();
    TermImgBegin();
    // Keeps Pump from repainting a frame left over from an earlier session.
    Shown = false;
    return 0;
}

int Show(const uint8_t (*fb)[VgaW])
{
    // Pump passes Last itself, and memcpy must not be given overlapping buffers.
    if (fb != Last)
        memcpy(Last, fb, sizeof Last);
    Shown = true;
    std::string img = SixelImage(fb, TermImgScale(TermImgCaps(), VgaW, VgaH));
    return img.empty() ? -1 : TermImgPut(img);
}

void Pump()
{
    if (TermImgLost() && Shown)
        Show(Last);
}

void Close()
{
    TermImgEnd();
    Shown = false;
}

} // namespace

std::string SixelImage(const uint8_t (*fb)[VgaW], int s)
{
    const int w = VgaW * s, h = VgaH * s;
    std::vector<unsigned char> px((size_t)w * h);
    for (int y = 0; y < VgaH; y++) {
        // Each source row is widened once and then copied s - 1 times: with s = 2, row 5 fills
        // output rows 10 and 11.
        unsigned char* row = &px[(size_t)y * s * w];
        for (int x = 0; x < w; x++)
            row[x] = fb[y][x / s];
        for (int k = 1; k < s; k++)
            memcpy(row + (size_t)k * w, row, (size_t)w);
    }
    unsigned char pal[16 * 3];
    for (int i = 0; i < 16; i++) {
        pal[i * 3] = (unsigned char)(VgaPalette[i] >> 16);
        pal[i * 3 + 1] = (unsigned char)(VgaPalette[i] >> 8);
        pal[i * 3 + 2] = (unsigned char)VgaPalette[i];
    }
    std::string out;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&output, Collect, &out, nullptr)))
        return "";
    if (SIXEL_FAILED(sixel_dither_new(&dither, 16, nullptr))) {
        sixel_output_unref(output);
        return "";
    }
    sixel_dither_set_palette(dither, pal);
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    SIXELSTATUS st = sixel_encode(px.data(), w, h, 8, dither, output);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    // Drops a partly written image; Show reports the empty string as -1.
    if (SIXEL_FAILED(st))
        out.clear();
    return out;
}

const VgaPresenter VgaSixelPresenter = {"sixel", Open, Show, Pump, nullptr, Close};
