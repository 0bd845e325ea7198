// The VGA adapter in its 640x350, 16-colour graphics mode: the drawing
// operations the screen graph uses. The picture is an indexed framebuffer
// that a presenter (vgadev.h) shows to the user; what the user sees is
// brought up to date when the program waits for a key, not after each
// operation.
#pragma once

enum { VgaOk = 0, VgaErrNoDisplay = -2, VgaErrNotActive = -3, VgaErrShow = -4 };

// Enter the mode: 0 done, else VgaErrNoDisplay when no presenter can show
// the picture (the reason is kept for VgaWhy). Clears the picture to 0.
int VgaEnter();
void VgaLeave(); // back to the text screen as it was
bool VgaActive();
int VgaResult(); // result of the last operation (VgaOk = 0)
// Why the last VgaEnter failed or the picture could not be shown, "" else.
const char* VgaWhy();
// How to get a picture, when the last VgaEnter found no way to show it;
// "" else (a way that failed while showing has its reason in VgaWhy).
const char* VgaHint();

void VgaSetBkColor(int c);        // 0-15
void VgaSetColor(int c);          // 0-15, the drawing colour
int VgaMaxX();                    // 639
int VgaMaxY();                    // 349
int VgaTextHeight(const char* s); // 8 for any text of the 8x8 font
int VgaTextWidth(const char* s);  // 8 a character
void VgaClear();                  // everything to the background, position (0, 0)
void VgaMoveTo(int x, int y);
// Text is transparent: only the glyph's set pixels are drawn, in the
// drawing colour; (x, y) is the top left of the first glyph.
void VgaOutText(const char* s); // at the position, which moves past it
void VgaOutTextXY(int x, int y, const char* s);
void VgaLineTo(int x, int y); // both end points drawn; the position moves there

// Shows the picture when something was drawn since it was last shown.
// The key waits call it; so does the idle call. VgaOk, or VgaErrShow once
// the presenter could not show a frame (the reason kept for VgaWhy): it is
// not asked again until the mode is left.
int VgaFlush();
