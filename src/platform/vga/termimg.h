// Pictures in the user's terminal: what the terminal can show (asked once
// a run: the kitty graphics query, the size in pixels, DA1 for sixel), the
// scale that fits the picture in it, and the screen around a picture
// (taken when it is first shown, painted back as it was when it goes).
// Internal to the platform.
#pragma once
#include <cstddef>
#include <string>

struct TermCaps {
    bool answered; // the terminal replied to DA1
    bool kitty;    // it answered the kitty graphics query with OK
    bool sixel;    // 4 among the parameters of its DA1 reply
    int pxW, pxH;  // the screen in pixels, 0 when unknown, at most TermPxMost
    int rows, cols;
};

// The most pixels a side of the screen is believed to have, whatever the
// terminal says: the picture at the scale that fits stays writable.
enum { TermPxMost = 16384 };

// Reads the terminal's replies to the queries out of a stream of input
// bytes; whatever is not a reply is a key typed meanwhile and is kept as
// PC key codes (a NUL is dropped). Fed piece by piece; done once the DA1
// reply is complete.
struct TermReplyParser {
    TermCaps caps = {};
    bool done = false;
    std::string keys; // PC key codes, in order (0 then scan for extended)
    std::string seq;  // an escape sequence not yet complete
    void Feed(const unsigned char* p, size_t n);
    void End(); // no more input: an unfinished lone ESC is a key
};

// The queries written to the terminal, in the order their replies come:
// the kitty query, then the size and DA1. The kitty query is left out
// inside tmux and screen (which take it for a window title and pass it
// nowhere) and on the Linux console (which would print it).
extern const char TermKittyQuery[];
extern const char TermQueries[];
bool TermNoKittyQuery();
const TermCaps& TermImgCaps(); // asks on the first call only

// The largest integer scale (at least 1) at which w x h pixels fit on the
// screen with its last row left free (so that the terminal never scrolls).
int TermImgScale(const TermCaps& c, int w, int h);

// The picture's size on the screen: each framebuffer pixel s pixels wide,
// the framebuffer's rows spread over h rows (TermPicRow).
struct TermPicSize {
    int s, h;
};
// The 640x350 picture at TermImgScale s: as a VGA monitor showed it,
// 640s x 480s (4:3), when that fits too; else, or when square is asked
// for, with square pixels, 640s x 350s.
TermPicSize TermImgFit(const TermCaps& c, bool square);
// The framebuffer row shown on row y of a picture h rows tall (nearest).
int TermPicRow(int y, int h);

// Around a picture: Begin clears the screen and hides the cursor, Put
// writes a picture's bytes at the top left leaving the cursor where
// ncurses has it (0, or -1 with a reason in *why), End gives the text
// screen back as it was.
void TermImgBegin();
int TermImgPut(const std::string& bytes, const char** why);
void TermImgEnd();
// True once the terminal's screen was painted anew behind the picture
// (a resize) since the last call: the screen is cleared again and the
// size taken anew; the picture must be written again.
bool TermImgLost();
