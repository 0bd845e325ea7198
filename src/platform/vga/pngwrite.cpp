// The PNG writer on libpng. Kept free of objects with destructors between
// setjmp and the end: libpng leaves by longjmp.
#include "platform/vga/pngwrite.h"
#include "platform/vga/vgadev.h"
#include <cerrno>
#include <csetjmp>
#include <png.h>
#include <vector>

namespace {

// Encodes a picture as a 4-bit palette PNG, one row at a time, to an open file or a string. Both
// entry points go through WriteTo, which owns the row buffers, so they are freed normally after
// Write returns, even when a libpng error has jumped back to Write's setjmp. A failure comes back
// as an errno value.
void OnPngError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void OnPngWarning(png_structp, png_const_charp) {}

void ToMem(png_structp png, png_bytep data, size_t n)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}
void NoFlush(png_structp) {}

int Write(FILE* f, std::string* mem, const PngPicture& pic, int level, uint8_t* px,
          png_bytep packed)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!png)
        return ENOMEM;
    png_infop info = png_create_info_struct(png);
    // Cleared so that an errno left from earlier work isn't reported as this failure; if it's
    // still 0 after a libpng error, ENOMEM stands in.
    errno = 0;
    if (!info || setjmp(png_jmpbuf(png))) {
        int err = errno ? errno : ENOMEM;
        png_destroy_write_struct(&png, &info);
        return err;
    }
    if (f)
        png_init_io(png, f);
    else
        png_set_write_fn(png, mem, ToMem, NoFlush);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, (png_uint_32)pic.w, (png_uint_32)pic.h, 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color pal[16];
    for (int i = 0; i < 16; i++) {
        // Entries are 0xRRGGBB and the cast keeps the low byte: 0xAA5500 gives red AA, green 55,
        // blue 00.
        pal[i].red = static_cast<png_byte>(VgaPalette[i] >> 16);
        pal[i].green = static_cast<png_byte>(VgaPalette[i] >> 8);
        pal[i].blue = static_cast<png_byte>(VgaPalette[i]);
    }
    png_set_PLTE(png, info, pal, 16);
    png_write_info(png, info);
    for (int y = 0; y < pic.h; y++) {
        pic.fill(pic.ctx, y, px);
        // Two pixels share a byte, the left one in the high half: colours 1 and 12 become 0x1C.
        for (int x = 0; x < pic.w; x += 2)
            packed[x / 2] = static_cast<png_byte>((px[x] & 15) << 4 | (px[x + 1] & 15));
        png_write_row(png, packed);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return 0;
}

int WriteTo(FILE* f, std::string* mem, const PngPicture& pic, int level)
{
    std::vector<uint8_t> px((size_t)pic.w), packed((size_t)pic.w / 2 + 1);
    return Write(f, mem, pic, level, px.data(), packed.data());
}

} // namespace

int PngWriteFile(FILE* f, const PngPicture& pic, int level)
{
    return WriteTo(f, nullptr, pic, level);
}

int PngWriteMem(std::string* out, const PngPicture& pic, int level)
{
    // ToMem only appends, so old contents must go first. After a failure the string may hold part
    // of a PNG.
    out->clear();
    return WriteTo(nullptr, out, pic, level);
}
