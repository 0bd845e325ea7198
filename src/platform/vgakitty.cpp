// The picture in a terminal that speaks the kitty graphics protocol: a
// 16-colour PNG sent as one image that each frame replaces, deleted when
// the mode is left.
#include "platform/termimg.h"
#include "platform/termraw.h"
#include "platform/vgaterm.h"
#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace {

// Turns a 16-colour framebuffer into terminal text in three steps: VgaPng16 packs and compresses
// the pixels into a PNG held in memory, Base64 makes that printable, and KittyImage cuts it into
// escape sequences. Show and Pump hand KittyImage to the shared terminal code as the encoder to
// use. Each frame carries the same image id, so Close has a single image to delete.
void Be32(std::string& s, uint32_t v)
{
    s += (char)(v >> 24);
    s += (char)(v >> 16);
    s += (char)(v >> 8);
    s += (char)v;
}

void Chunk(std::string& png, const char* type, const std::string& data)
{
    Be32(png, (uint32_t)data.size());
    // Marks where the type starts, because the CRC covers type and data but not the length written
    // before them.
    size_t at = png.size();
    png += type;
    png += data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at), (uInt)(png.size() - at));
    Be32(png, (uint32_t)crc);
}

const char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::string& in)
{
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    auto* p = reinterpret_cast<const unsigned char*>(in.data());
    size_t n = in.size(), i = 0;
    for (; i + 2 < n; i += 3) {
        uint32_t v = (uint32_t)p[i] << 16 | (uint32_t)p[i + 1] << 8 | p[i + 2];
        out += B64[v >> 18];
        out += B64[(v >> 12) & 63];
        out += B64[(v >> 6) & 63];
        out += B64[v & 63];
    }
    // One or two bytes are left over: the single byte 0x4D gives the indices 19 and 16, then two
    // pads, so "TQ==".
    if (i < n) {
        uint32_t v = (uint32_t)p[i] << 16 | (i + 1 < n ? (uint32_t)p[i + 1] << 8 : 0);
        out += B64[v >> 18];
        out += B64[(v >> 12) & 63];
        out += i + 1 < n ? B64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

int Show(const uint8_t (*fb)[VgaW], const char** why) { return VgaTermShow(KittyImage, fb, why); }
void Pump() { VgaTermPump(KittyImage); }

void Close()
{
    char del[64];
    // Must name the id that KittyImage sends, or the picture would stay on the screen.
    snprintf(del, sizeof del, "\033_Ga=d,d=I,i=%d,q=2\033\\", (int)KittyImageId);
    TermRawWrite(del, strlen(del));
    VgaTermClose();
}

} // namespace

std::string VgaPng16(const uint8_t (*fb)[VgaW], int s, int h)
{
    // Each row is one filter byte plus two pixels per byte, so w has to be even.
    const int w = VgaW * s, stride = 1 + w / 2;
    // The zero fill also sets each row's filter byte to 0, meaning unfiltered.
    std::string raw((size_t)stride * h, '\0');
    for (int y = 0, last = -1; y < h; y++) {
        char* row = &raw[(size_t)y * stride];
        int src = TermPicRow(y, h);
        // Starting last at -1 keeps the first row out of this branch, where there is no row above
        // to copy.
        if (src == last) { // the same framebuffer row again
            memcpy(row, row - stride, stride);
            continue;
        }
        last = src;
        // The left pixel takes the high four bits: colours 3 and 10 become 0x3A. A value above 15
        // would spill into its neighbour.
        for (int x = 0; x < w; x += 2)
            row[1 + x / 2] = (char)(fb[src][x / s] << 4 | fb[src][(x + 1) / s]);
    }
    uLongf zlen = compressBound((uLong)raw.size());
    std::string z(zlen, '\0');
    compress2(reinterpret_cast<Bytef*>(&z[0]), &zlen, reinterpret_cast<const Bytef*>(raw.data()),
              (uLong)raw.size(), Z_BEST_SPEED);
    z.resize(zlen);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Be32(ihdr, (uint32_t)w);
    Be32(ihdr, (uint32_t)h);
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    ihdr += std::string("\x04\x03\x00\x00\x00", 5); // 4 bits, palette
    Chunk(png, "IHDR", ihdr);
    std::string plte;
    for (uint32_t c : VgaPalette) {
        plte += (char)(c >> 16);
        plte += (char)(c >> 8);
        plte += (char)c;
    }
    Chunk(png, "PLTE", plte);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

std::string KittyImage(const uint8_t (*fb)[VgaW], int s, int h)
{
    std::string data = Base64(VgaPng16(fb, s, h));
    std::string out;
    out.reserve(data.size() + data.size() / 4096 * 16 + 64);
    const size_t chunk = 4096;
    // 4096 is a multiple of 4, so no base64 group is split. 10000 characters go out as 4096, 4096
    // and 1808, with m=1, 1 and 0.
    for (size_t at = 0; at < data.size() || at == 0; at += chunk) {
        bool more = at + chunk < data.size();
        if (at == 0) {
            char head[96];
            snprintf(head, sizeof head, "\033_Ga=T,f=100,i=%d,p=1,q=2,C=1,m=%d;", (int)KittyImageId,
                     more ? 1 : 0);
            out += head;
        } else {
            out += more ? "\033_Gm=1;" : "\033_Gm=0;";
        }
        out.append(data, at, chunk);
        out += "\033\\";
    }
    return out;
}

const VgaPresenter VgaKittyPresenter = {"kitty", VgaTermOpen, Show, Pump, nullptr, Close};
