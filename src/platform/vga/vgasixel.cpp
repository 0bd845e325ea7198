// The picture in a terminal that shows sixel graphics; leaving clears the
// screen and paints the text back. The encoder is the program's own: with
// 16 colours and no dithering it does in a band of six rows what a general
// encoder does with a quantiser, two to four times faster (see the
// benchmarks).
#include "platform/vga/termimg.h"
#include "platform/vga/vgaterm.h"
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One colour's sixels of a band, run-length coded; trailing empty
// columns are left out.
void Runs(std::string& out, const unsigned char* six, int w)
{
    while (w > 0 && six[w - 1] == 0)
        w--;
    for (int x = 0; x < w;) {
        int n = 1;
        while (x + n < w && six[x + n] == six[x])
            n++;
        char ch = (char)('?' + six[x]);
        if (n > 3) {
            char rep[16];
            snprintf(rep, sizeof rep, "!%d", n);
            out += rep;
            out += ch;
        } else {
            out.append((size_t)n, ch);
        }
        x += n;
    }
}

} // namespace

std::string SixelImage(const uint8_t (*fb)[VgaW], int s, int h)
{
    const int w = VgaW * s;
    std::string out;
    out.reserve(64 * 1024);
    char buf[64];
    // square pixels (9), colour 0 drawn like any other, the size given
    snprintf(buf, sizeof buf, "\033P9;1q\"1;1;%d;%d", w, h);
    out += buf;
    for (int i = 0; i < 16; i++) {
        auto pct = [&](int shift) {
            return (int)((VgaPalette[i] >> shift & 255) * 100 + 127) / 255;
        };
        snprintf(buf, sizeof buf, "#%d;2;%d;%d;%d", i, pct(16), pct(8), pct(0));
        out += buf;
    }
    // A band of six rows at a time: for each colour in it, the sixel of
    // each column (bit k for row k).
    std::vector<unsigned char> six((size_t)16 * w);
    for (int top = 0; top < h; top += 6) {
        unsigned used = 0;
        for (int k = 0; k < 6 && top + k < h; k++) {
            const uint8_t* src = fb[TermPicRow(top + k, h)];
            const unsigned char bit = (unsigned char)(1 << k);
            for (int sx = 0; sx < VgaW; sx++) {
                int c = src[sx] & 15;
                unsigned char* p = &six[(size_t)c * w + (size_t)sx * s];
                for (int j = 0; j < s; j++)
                    p[j] |= bit;
                used |= 1u << c;
            }
        }
        bool first = true;
        for (int c = 0; c < 16; c++) {
            if (!(used & 1u << c))
                continue;
            if (!first)
                out += '$';
            first = false;
            snprintf(buf, sizeof buf, "#%d", c);
            out += buf;
            unsigned char* row = &six[(size_t)c * w];
            Runs(out, row, w);
            std::fill(row, row + w, 0);
        }
        out += '-';
    }
    out += "\033\\";
    return out;
}

namespace {

int Show(const uint8_t (*fb)[VgaW], const char** why) { return VgaTermShow(SixelImage, fb, why); }
void Pump() { VgaTermPump(SixelImage); }

} // namespace

const VgaPresenter VgaSixelPresenter = {"sixel", VgaTermOpen, Show, Pump, nullptr, VgaTermClose};
