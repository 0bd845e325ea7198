// Line pieces of CR LF or LF text, with a two-character pushback.
#include "base/textline.h"

// Lines are cut into bounded pieces, one character at a time, through a small stack kept in
// TextIn, so the same TextIn must serve every ReadPiece call on a file.
TextIn TextInOf(FILE* f) { return TextIn{f, {0, 0}, 0}; }

static int GetCh(TextIn* in) { return in->nback ? in->back[--in->nback] : getc(in->f); }
static void UngetCh(TextIn* in, int c) { in->back[in->nback++] = c; }

int ReadPiece(TextIn* in, char* buf, int max)
{
    int n = 0;
    bool got = false;
    for (;;) {
        int c = GetCh(in);
        if (c == EOF) {
            if (!got)
                return -1;
            break;
        }
        got = true;
        if (c == '\n')
            break;
        if (c == '\r') {
            int d = GetCh(in);
            if (d == '\n')
                break;
            if (d != EOF)
                UngetCh(in, d);
        }
        // Line ends are tested first, so a line of exactly max characters leaves no empty piece
        // behind.
        if (n == max) {
            UngetCh(in, c);
            break;
        }
        buf[n++] = char(c);
    }
    buf[n] = 0;
    return n;
}
