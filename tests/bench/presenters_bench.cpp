// What showing a frame costs in each presenter: encoding a graph-like page
// as the kitty command (PNG) and as sixel at scales 1 to 3 (the program's
// own sixel encoder against libsixel's, the reason it has its own, when
// libsixel is there), and
// putting it in a window (SDL2 on its offscreen driver unless a display is
// there).
// Figures to read, not a test; writing to a real terminal or X server
// comes on top (the end-to-end scripts print those figures).
#include "platform/vga/vga.h"
#include "platform/vga/vgadev.h"
#include "platform/vga/vgaterm.h"
#include "support/testcon.h"
#include "support/testvga.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#ifdef GLYTAB_HAVE_LIBSIXEL
#include <sixel.h>
#endif

namespace {

#ifdef GLYTAB_HAVE_LIBSIXEL
int Collect(char* data, int size, void* priv)
{
    static_cast<std::string*>(priv)->append(data, (size_t)size);
    return 0;
}

// libsixel's encoder over the same palette, no dithering.
std::string LibsixelImage(const uint8_t (*fb)[VgaW], int s)
{
    const int w = VgaW * s, h = VgaH * s;
    std::vector<unsigned char> px((size_t)w * h);
    for (int y = 0; y < VgaH; y++) {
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
    if (SIXEL_FAILED(st))
        out.clear();
    return out;
}

#endif

// 37 rows of a reading's texts and a reading line, as a graph page has.
void Page()
{
    TestStart();
    TestVgaUse();
    VgaEnter();
    VgaSetBkColor(1);
    VgaClear();
    VgaSetColor(14);
    char row[96];
    for (int r = 0; r < 37; r++) {
        snprintf(row, sizeof row, "03/%02d/96  8:%02d:00 AM  %3d  Sat \xb3      \xb3", 1 + r % 28,
                 r, 60 + r * 37 % 200);
        VgaOutTextXY(0, 4 + 9 * r, row);
    }
    VgaMoveTo(320, 8);
    for (int r = 1; r < 37; r++)
        VgaLineTo(320 + (r * 53) % 300, 8 + 9 * r);
    VgaOutTextXY(0, 340, "PgUp PgDn arrows  ESC to leave  (1 of 50)");
}

void Done()
{
    VgaLeave();
    TestStop();
}

void KittyEncode(benchmark::State& state)
{
    Page();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = KittyImage(VgaFb, (int)state.range(0), VgaH * (int)state.range(0)).size();
    state.counters["bytes"] = (double)bytes;
    Done();
}
BENCHMARK(KittyEncode)->DenseRange(1, 3)->ArgName("scale")->Unit(benchmark::kMillisecond);

#ifdef GLYTAB_HAVE_LIBSIXEL
void LibsixelEncode(benchmark::State& state)
{
    Page();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = LibsixelImage(VgaFb, (int)state.range(0)).size();
    state.counters["bytes"] = (double)bytes;
    Done();
}
BENCHMARK(LibsixelEncode)->DenseRange(1, 3)->ArgName("scale")->Unit(benchmark::kMillisecond);
#endif

void SixelEncode(benchmark::State& state)
{
    Page();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = SixelImage(VgaFb, (int)state.range(0), VgaH * (int)state.range(0)).size();
    state.counters["bytes"] = (double)bytes;
    Done();
}
BENCHMARK(SixelEncode)->DenseRange(1, 3)->ArgName("scale")->Unit(benchmark::kMillisecond);

void WindowShow(benchmark::State& state)
{
    Page();
    if (!getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("DISPLAY", getenv("DISPLAY") ? getenv("DISPLAY") : ":0", 1);
    const char* why = nullptr;
    if (VgaWindowPresenter.open(&why) != 0) {
        state.SkipWithError(why);
        Done();
        return;
    }
    for (auto _ : state) {
        VgaFb[0][0] ^= 1;
        VgaWindowPresenter.show(VgaFb, &why);
        VgaWindowPresenter.pump();
    }
    VgaWindowPresenter.close();
    Done();
}
BENCHMARK(WindowShow)->Unit(benchmark::kMillisecond);

} // namespace
