// The dump on the text screen: one stored line per row without its
// quotes, paged with the arrow and page keys.
#include "dump/display.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "dump/buffer.h"
#include "platform/console/console.h"
#include "ui/screen.h"

void DispDump()
{
    if (DumpBuffer.Count == 0)
        return;
    int w = ScrInfo.width, h = ScrInfo.height;
    // Released however the display is left (a break ends the program here).
    std::unique_ptr<char, void (*)(void*)> hold(static_cast<char*>(malloc(size_t(w) + 1)), free);
    char* area = hold.get();
    if (!area) {
        ConClear();
        PutAt(12, 20, "DispDump: no temporary line space");
        return;
    }
    int count = DumpBuffer.Count;
    int top = 0;
    for (;;) {
        ConClear();
        for (int r = 1; r <= h - 1 && top + r - 1 < count; ++r) {
            const char* s = DumpBuffer.Lines[top + r - 1];
            int n = 0;
            for (; *s && n < w; ++s) {
                if (*s == '"')
                    continue;
                // The console's control codes would ring or move the cursor.
                area[n++] = (*s == 7 || *s == 10 || *s == 13) ? '?' : *s;
            }
            area[n] = 0;
            PutAt(r, 1, area);
        }
        char prompt[96];
        snprintf(prompt, sizeof prompt,
                 "(%d of %d) Press ESC or X to exit; Page Up/Down; Arrow Up/Down.", top + 1, count);
        DispPrompt(prompt);
        for (;;) {
            KeyPress k = WaitKey();
            // the arrows' codes are upper-case letters' too: H scrolls up
            // as the up arrow does, h does not
            int key = k.code;
            if (k.upper == KeyEsc || k.upper == 'X')
                return;
            if (key == KeyUp && top > 0) {
                --top;
            } else if (key == KeyDown && top < count - 1) {
                ++top;
            } else if (key == KeyPgUp && top > 0) {
                top = top - (h - 1) < 0 ? 0 : top - (h - 1);
            } else if (key == KeyPgDn && top + h - 1 < count) {
                top += h - 1;
            } else {
                Bell();
                continue;
            }
            break;
        }
    }
}
