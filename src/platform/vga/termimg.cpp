// What the terminal can show, asked once, and the screen around a picture.
#include "platform/vga/termimg.h"
#include "platform/keybuf.h"
#include "platform/console/termkeys.h"
#include "platform/console/termraw.h"
#include "platform/vga/vgadev.h"
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

TermCaps Caps;
bool Asked = false;
unsigned LossesSeen = 0;

// A terminal that never answers DA1 costs this much, once.
const int ProbeMs = 400;

void Key(std::string& keys, int code) { keys += (char)code; }
void Ext(std::string& keys, int scan)
{
    keys += '\0';
    keys += (char)scan;
}

// An extended key from its sequence, when it is one.
bool ExtOf(std::string& keys, int scan)
{
    if (scan < 0)
        return false;
    Ext(keys, scan);
    return true;
}

// The parameters of a CSI sequence, "\x1b[" ... final; leading '?' skipped.
// A parameter is its digits, held at ParamMost; one with anything else
// in it ("-1") is -1.
const int ParamMost = 1 << 30;
void CsiParams(const std::string& s, int* v, int max, int* n)
{
    *n = 0;
    size_t i = 2;
    if (i < s.size() && s[i] == '?')
        i++;
    while (i < s.size() - 1 && *n < max) {
        int p = 0;
        for (; i < s.size() - 1 && s[i] != ';'; i++) {
            if (s[i] < '0' || s[i] > '9')
                p = -1;
            else if (p >= 0)
                p = p > (ParamMost - 9) / 10 ? ParamMost : p * 10 + (s[i] - '0');
        }
        v[(*n)++] = p;
        i++;
    }
}

// A screen's side in pixels as told by the terminal: unknown (0) unless
// positive, and never more than TermPxMost.
int Believe(int px) { return px <= 0 ? 0 : px > TermPxMost ? TermPxMost : px; }

} // namespace

const char TermKittyQuery[] = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\";
const char TermQueries[] = "\033[14t" // the screen in pixels
                           "\033[c";  // DA1, always answered last

bool TermNoKittyQuery()
{
    const char* term = getenv("TERM");
    const char* tmux = getenv("TMUX");
    return (tmux && *tmux) ||
           (term && (strncmp(term, "screen", 6) == 0 || strncmp(term, "tmux", 4) == 0 ||
                     strcmp(term, "linux") == 0));
}

void TermReplyParser::Feed(const unsigned char* p, size_t n)
{
    for (size_t k = 0; k < n; k++) {
        unsigned char b = p[k];
        if (b == 0) // padding, and never a key: 0 starts a two-code key
            continue;
        if (seq.empty()) {
            if (b == 0x1b)
                seq.assign(1, '\x1b');
            else if (b < 128)
                Key(keys, TermKeyOfByte(b));
            continue; // bytes of other characters are dropped
        }
        seq += (char)b;
        char kind = seq[1];
        if (seq.size() == 2) {
            if (kind == 0x1b) { // the first ESC was the key
                Key(keys, KeyEsc);
                seq.assign(1, '\x1b');
            } else if (kind != '[' && kind != '_' && kind != 'O' && kind != 'P') {
                Key(keys, KeyEsc); // ESC with a key: Alt+key
                seq.clear();
                Feed(&b, 1);
            }
            continue;
        }
        if (seq.size() > 512) { // nothing we asked for
            seq.clear();
            continue;
        }
        if (kind == '_' || kind == 'P') { // APC or DCS: up to ST
            if (b == '\\' && seq[seq.size() - 2] == 0x1b) {
                if (kind == '_' && seq.compare(0, 3, "\x1b_G") == 0 &&
                    seq.find(";OK") != std::string::npos)
                    caps.kitty = true;
                seq.clear();
            }
            continue;
        }
        if (kind == 'O') { // SS3: cursor and F1-F4 keys
            ExtOf(keys, TermKeyOfFinal(char(b), true));
            seq.clear();
            continue;
        }
        // CSI: parameters until a final byte
        if (b < 0x40 || b > 0x7e)
            continue;
        int v[16], nv;
        CsiParams(seq, v, 16, &nv);
        bool priv = seq[2] == '?';
        if (b == 'c' && priv) {
            caps.answered = true;
            for (int i = 1; i < nv; i++)
                if (v[i] == 4)
                    caps.sixel = true;
            done = true;
        } else if (b == 't' && nv == 3 && v[0] == 4) {
            caps.pxH = Believe(v[1]);
            caps.pxW = Believe(v[2]);
        } else if (!priv && !ExtOf(keys, TermKeyOfFinal(char(b), false)) && b == '~') {
            ExtOf(keys, TermKeyOfTilde(nv ? v[0] : 0));
        }
        seq.clear();
    }
}

void TermReplyParser::End()
{
    if (seq == "\x1b")
        Key(keys, KeyEsc);
    seq.clear();
}

const TermCaps& TermImgCaps()
{
    if (Asked)
        return Caps;
    Asked = true;
    Caps = {};
    if (!TermRawActive())
        return Caps;
    TermReplyParser p;
    std::string q = TermNoKittyQuery() ? "" : TermKittyQuery;
    q += TermQueries;
    if (TermRawWrite(q.data(), q.size()) == 0) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ProbeMs);
        unsigned char buf[512];
        while (!p.done) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            until - std::chrono::steady_clock::now())
                            .count();
            if (left <= 0)
                break;
            int n = TermRawRead(buf, sizeof buf, (int)left);
            if (n < 0)
                break;
            p.Feed(buf, (size_t)n);
        }
        p.End();
    }
    Caps = p.caps;
    for (size_t i = 0; i < p.keys.size(); i++) {
        if (p.keys[i] != '\0')
            KbdPut((unsigned char)p.keys[i]);
        else if (++i < p.keys.size())
            KbdPutExt((unsigned char)p.keys[i]);
    }
    int w, h;
    TermRawSize(&w, &h, &Caps.rows, &Caps.cols);
    if (w > 0 && h > 0) {
        Caps.pxW = Believe(w);
        Caps.pxH = Believe(h);
    }
    return Caps;
}

namespace {

// The largest integer scale at which w x h fit above the last row, 0 none.
int Fits(const TermCaps& c, int w, int h)
{
    if (c.pxW <= 0 || c.pxH <= 0 || c.rows <= 0)
        return 0;
    int freeH = c.pxH - c.pxH / c.rows;
    return c.pxW / w < freeH / h ? c.pxW / w : freeH / h;
}

} // namespace

int TermImgScale(const TermCaps& c, int w, int h)
{
    int s = Fits(c, w, h);
    return s < 1 ? 1 : s;
}

TermPicSize TermImgFit(const TermCaps& c, bool square)
{
    // The shape never costs the picture its scale.
    int s = TermImgScale(c, VgaW, VgaH);
    if (!square && Fits(c, VgaW, VgaW * 3 / 4) >= s)
        return {s, s * VgaW * 3 / 4};
    return {s, s * VgaH};
}

int TermPicRow(int y, int h) { return (int)((long long)y * VgaH / h); }

void TermImgBegin()
{
    TermRawCursor(true);
    static const char clear[] = "\033[H\033[2J";
    TermRawWrite(clear, sizeof clear - 1);
    LossesSeen = TermScreenLosses();
}

int TermImgPut(const std::string& bytes, const char** why)
{
    std::string out = "\0337\033[H"; // save the cursor ncurses believes in
    out += bytes;
    out += "\0338";
    errno = 0;
    if (TermRawWrite(out.data(), out.size()) == 0)
        return 0;
    static char buf[128];
    snprintf(buf, sizeof buf, "the terminal took no picture: %s",
             errno ? strerror(errno) : "it is closed");
    *why = buf;
    return -1;
}

void TermImgEnd()
{
    TermRepaint();
    TermRawCursor(false);
}

bool TermImgLost()
{
    unsigned n = TermScreenLosses();
    if (n == LossesSeen)
        return false;
    LossesSeen = n;
    // A resize: the new size, in pixels too when the terminal tells it
    // (else the old pixels in proportion to the cells).
    int w, h, rows, cols;
    TermRawSize(&w, &h, &rows, &cols);
    if (w > 0 && h > 0) {
        Caps.pxW = Believe(w);
        Caps.pxH = Believe(h);
    } else if (Caps.rows > 0 && Caps.cols > 0) {
        Caps.pxW = Believe((int)((long long)Caps.pxW * cols / Caps.cols));
        Caps.pxH = Believe((int)((long long)Caps.pxH * rows / Caps.rows));
    }
    Caps.rows = rows;
    Caps.cols = cols;
    static const char clear[] = "\033[H\033[2J"; // the text painted back goes
    TermRawWrite(clear, sizeof clear - 1);
    return true;
}
