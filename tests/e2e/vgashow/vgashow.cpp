// A test pattern through the VGA adapter on the user's terminal, for the
// presenters' end-to-end checks. A text screen in colours; key g enters
// the graphics mode and shows a known frame (every colour, single pixels,
// lines, text); every key taken meanwhile is logged; ESC leaves; q ends.
//
//   GLYTAB_VGASHOW_LOG=FILE   the log: entering, the presenter, the keys
//   GLYTAB_VGASHOW_FB=FILE    the frame as a PPM, straight from the framebuffer
//   GLYTAB_VGASHOW_BENCH=N    presents N frames and logs the time they took
#include "platform/console/console.h"
#include "platform/idle.h"
#include "platform/vga/vga.h"
#include "platform/vga/vgadev.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FILE* Log = nullptr;

// One line of the log: what, and the text it names.
void Say(const char* what, const char* text = "")
{
    if (!Log)
        return;
    fprintf(Log, "%s%s\n", what, text);
    fflush(Log);
}

void TextScreen()
{
    ConSetAttr(0x17);
    ConClear();
    ConGoto(1, 1);
    ConPuts("vgashow ready: g shows the picture, q ends");
    for (int a = 0; a < 16; a++) {
        ConSetAttr(a | ((a + 3) & 7) << 4);
        ConGoto(3 + a, 2 + a * 2);
        ConPrintf("colour %2d \xb3\xc4\xdb\xb1", a);
    }
    ConSetAttr(0x70);
    ConGoto(25, 1);
    ConPuts("the last row");
    ConSetAttr(0x07);
    ConGoto(21, 5);
    ConFlush();
}

void Point(int x, int y)
{
    VgaMoveTo(x, y);
    VgaLineTo(x, y);
}

void Frame(int variant)
{
    VgaSetBkColor(1);
    VgaClear();
    for (int c = 0; c < 16; c++) { // a bar of each colour
        VgaSetColor(c);
        for (int x = c * 40; x < c * 40 + 40; x++) {
            VgaMoveTo(x, 20);
            VgaLineTo(x, 99);
        }
    }
    VgaSetColor(15);
    for (int y = 110; y < 150; y++) // single pixels: a chequerboard
        for (int x = (y + variant) & 1; x < 200; x += 2)
            Point(x, y);
    VgaSetColor(14);
    VgaMoveTo(0, 349);
    VgaLineTo(639, 160);
    VgaSetColor(12);
    VgaMoveTo(300, 120);
    VgaLineTo(310, 340);
    VgaSetColor(10);
    VgaOutTextXY(8, 4, "GLYTAB test frame \xb3\xcd\xd8\xdb abc 0123");
    Point(0, 0);
    Point(639, 0);
    Point(639, 349);
}

void WriteFb(const char* path)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return;
    fprintf(f, "P6\n%d %d\n255\n", VgaW, VgaH);
    for (int y = 0; y < VgaH; y++)
        for (int x = 0; x < VgaW; x++) {
            uint32_t c = VgaPalette[VgaFb[y][x]];
            fputc((int)(c >> 16), f);
            fputc((int)(c >> 8) & 255, f);
            fputc((int)c & 255, f);
        }
    fclose(f);
}

void Bench(int n)
{
    double best = 1e9, sum = 0;
    for (int i = 0; i < n; i++) {
        Frame(i & 1);
        auto t0 = std::chrono::steady_clock::now();
        VgaFlush();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
        sum += ms;
        if (ms < best)
            best = ms;
    }
    char line[160];
    snprintf(line, sizeof line, "bench: %d frames, mean %.2f ms, best %.2f ms", n, sum / n, best);
    Say(line);
}

// The graphics mode until ESC; 0 when it could be entered.
int Graphics()
{
    if (VgaEnter() != 0) {
        Say("enter failed: ", VgaWhy());
        ConSetAttr(0x07);
        ConGoto(23, 1);
        ConPrintf("no picture: %s", VgaWhy());
        return -1;
    }
    Say("entered");
    const char* bench = getenv("GLYTAB_VGASHOW_BENCH");
    if (bench && atoi(bench) > 0)
        Bench(atoi(bench));
    Frame(0);
    if (const char* fb = getenv("GLYTAB_VGASHOW_FB"))
        WriteFb(fb);
    for (;;) {
        int k = ConGetch(); // presents the frame first
        if (k == 0) {
            char code[16];
            snprintf(code, sizeof code, "0 %d", ConGetch());
            Say("key ", code);
            continue;
        }
        char code[8];
        snprintf(code, sizeof code, "%d", k);
        Say("key ", code);
        if (k == 27)
            break;
    }
    VgaLeave();
    Say("left");
    return 0;
}

} // namespace

int main()
{
    if (const char* p = getenv("GLYTAB_VGASHOW_LOG"))
        Log = fopen(p, "a");
    BrkInit();
    const char* why = "";
    if (ConOpenTerminal(&why) != 0) {
        fprintf(stderr, "vgashow: %s\n", why);
        return 2;
    }
    TextScreen();
    for (;;) {
        int k = ConGetch();
        if (k == 'q')
            break;
        if (k == 'g')
            Graphics();
        ConFlush();
    }
    ConClose();
    Say("done");
    return 0;
}
