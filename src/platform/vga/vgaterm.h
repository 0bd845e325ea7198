// The picture as an image for the user's terminal, at an integer scale:
// a kitty graphics command carrying a PNG, or a sixel stream, and the
// frame keeping the two terminal presenters share. Internal to the
// platform (the terminal presenters, their tests and benchmarks).
#pragma once
#include "platform/vga/vgadev.h"
#include <string>

enum { KittyImageId = 7514 }; // the one image this program shows

// 16-colour PNG (4 bits a pixel) of the picture 640s x h: each pixel s
// wide, the rows spread over h (TermPicRow; h = 350s keeps them square).
std::string VgaPng16(const uint8_t (*fb)[VgaW], int s, int h);
// A kitty command that shows it at the cursor, leaving the cursor there,
// in base64 chunks of 4096 bytes; no reply asked.
std::string KittyImage(const uint8_t (*fb)[VgaW], int s, int h);
// A sixel stream of it: the 16 colours in registers 0-15 (in whole
// percent, as sixel has them), bands of six rows, runs counted.
std::string SixelImage(const uint8_t (*fb)[VgaW], int s, int h);

// What both terminal presenters do around their encoder (KittyImage or
// SixelImage): open only on a terminal and clear its screen; show a frame
// at the size that fits (TermImgFit), keeping it; show the kept frame again after the
// screen was painted anew behind it (a resize); give the text screen back.
using VgaTermEncoder = std::string (*)(const uint8_t (*fb)[VgaW], int s, int h);
int VgaTermOpen(const char** why);
int VgaTermShow(VgaTermEncoder encode, const uint8_t (*fb)[VgaW], const char** why);
void VgaTermPump(VgaTermEncoder encode);
void VgaTermClose();
