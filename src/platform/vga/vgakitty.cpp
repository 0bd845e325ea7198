// The picture in a terminal that speaks the kitty graphics protocol: a
// 16-colour PNG sent as one image that each frame replaces, deleted when
// the mode is left.
#include "platform/vga/pngwrite.h"
#include "platform/vga/termimg.h"
#include "platform/console/termraw.h"
#include "platform/vga/vgaterm.h"
#include <cstdio>
#include <cstring>

namespace {

const char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each three bytes become four digits of six bits, so the result's length is a multiple of 4; the
// reserve rounds up the same way: 4 bytes give (4 + 2) / 3 * 4 = 8.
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
    if (i < n) {
        // One byte left gives two digits and "==", two give three digits and "="; the absent bytes
        // count as 0.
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
    snprintf(del, sizeof del, "\033_Ga=d,d=I,i=%d,q=2\033\\", (int)KittyImageId);
    TermRawWrite(del, strlen(del));
    VgaTermClose();
}

} // namespace

// Returns an empty string when encoding fails, never part of a PNG.
std::string VgaPng16(const uint8_t (*fb)[VgaW], int s, int h)
{
    struct Scaled {
        const uint8_t (*fb)[VgaW];
        int s, h;
    } sc = {fb, s, h};
    auto fill = [](const void* ctx, int y, uint8_t* px) {
        auto* c = static_cast<const Scaled*>(ctx);
        const uint8_t* src = c->fb[TermPicRow(y, c->h)];
        // Repeats each pixel s times: with s = 2, columns 0 and 1 both take src[0].
        for (int x = 0; x < VgaW * c->s; x++)
            px[x] = src[x / c->s];
    };
    std::string png;
    if (PngWriteMem(&png, PngPicture{VgaW * s, h, fill, &sc}, 1) != 0) // fastest: every redraw
        png.clear();
    return png;
}

std::string KittyImage(const uint8_t (*fb)[VgaW], int s, int h)
{
    std::string data = Base64(VgaPng16(fb, s, h));
    std::string out;
    out.reserve(data.size() + data.size() / 4096 * 16 + 64);
    const size_t chunk = 4096;
    // 10000 digits go as 4096, 4096 and 1808 with m=1, 1, 0. The at == 0 test lets empty data
    // still produce one complete command. The chunk size must stay a multiple of 4, so that no
    // base64 group is split.
    for (size_t at = 0; at < data.size() || at == 0; at += chunk) {
        bool more = at + chunk < data.size();
        if (at == 0) {
            char head[96];
            snprintf(head, sizeof head, "\033_Ga=T,f=100,i=%d,p=1,q=2,C=1,m=%d;", (int)KittyImageId,
                     more ? 1 : 0);
            out += head;
        } else {
            // Later chunks carry only m; the first one's keys hold for the whole image.
            out += more ? "\033_Gm=1;" : "\033_Gm=0;";
        }
        out.append(data, at, chunk);
        out += "\033\\";
    }
    return out;
}

const VgaPresenter VgaKittyPresenter = {"kitty", VgaTermOpen, Show, Pump, nullptr, Close};
