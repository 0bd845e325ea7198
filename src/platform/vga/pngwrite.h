// The one PNG writer: a 16-colour palette PNG (4 bits a pixel, the VGA
// palette) through libpng, into a file (the PNG pages) or into memory (the
// kitty picture). Internal to the platform.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// The picture, a row at a time: fill writes row y's w colour numbers
// (0-15) into px. w is even.
struct PngPicture {
    int w, h;
    void (*fill)(const void* ctx, int y, uint8_t* px);
    const void* ctx;
};

// level is zlib's, 1 (fastest) to 9. 0, else an errno value (ENOMEM when
// libpng itself failed; a failed write leaves its own).
int PngWriteFile(FILE* f, const PngPicture& pic, int level);
int PngWriteMem(std::string* out, const PngPicture& pic, int level);
