// PC attributes to terminal looks: colour pairs given out as combinations
// appear, bold for bright foregrounds on 8 colours, reverse video without
// colours.
#include "platform/console/termattr.h"

TermLook TermLookOf(TermPalette* pal, int attr, int plainAttr)
{
    TermLook k = {0, false, false, false, attr & 15, (attr >> 4) & 7};
    if (pal->colours < 8) {
        k.fg = k.bg = 0;
        k.reverse = (attr & 0x7f) != (plainAttr & 0x7f);
        return k;
    }
    if (pal->colours < 16) {
        k.bold = (k.fg & 8) != 0;
        k.fg &= 7;
    }
    short& p = pal->pairOf[k.bg * 16 + k.fg];
    if (p == 0 && pal->given + 1 < pal->pairs) {
        p = (short)++pal->given;
        k.fresh = true;
    }
    // With every pair given out, a further combination takes the default.
    k.pair = p;
    return k;
}

bool TermColourWanted(const char* noColor) { return !noColor || !*noColor; }
