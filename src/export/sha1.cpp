// SHA-1 as FIPS 180-4 gives it.
#include "export/sha1.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

static uint32_t Rol(uint32_t x, int n) { return x << n | x >> (32 - n); }

// Folds one block into h in place. It reads exactly 64 bytes at p, so the caller has to pad a
// shorter remainder first.
static void Block(uint32_t h[5], const unsigned char* p)
{
    uint32_t w[80];
    // The bytes are joined most significant first, whatever the host's byte order. The cast comes
    // before the shift because a byte promoted to int could overflow at << 24.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 |
               uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
    for (int i = 16; i < 80; ++i)
        w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5a827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ed9eba1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8f1bbcdc;
        } else {
            f = b ^ c ^ d;
            k = 0xca62c1d6;
        }
        uint32_t t = Rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

void Sha1(const void* data, size_t n, unsigned char digest[20])
{
    uint32_t h[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t whole = n - n % 64;
    for (size_t at = 0; at < whole; at += 64)
        Block(h, p + at);
    // the rest, the 0x80 byte, zeros and the length in bits: one block or two
    unsigned char tail[128] = {};
    size_t rest = n - whole;
    memcpy(tail, p + whole, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8 length bytes need 9 bytes after the rest: 55 left over just fill one
    // block (55 + 1 + 8 = 64), while 56 take a second.
    size_t len = rest < 56 ? 64 : 128;
    uint64_t bits = uint64_t(n) * 8;
    for (int i = 0; i < 8; ++i)
        tail[len - 1 - i] = (unsigned char)(bits >> (8 * i));
    for (size_t at = 0; at < len; at += 64)
        Block(h, tail + at);
    for (int i = 0; i < 20; ++i)
        digest[i] = (unsigned char)(h[i / 4] >> (24 - 8 * (i % 4)));
}

std::string Sha1Hex(const void* data, size_t n)
{
    unsigned char d[20];
    Sha1(data, n, d);
    // Each snprintf puts two digits and a terminator that the next pair overwrites; the last
    // terminator lands in hex[40], hence 41.
    char hex[41];
    for (int i = 0; i < 20; ++i)
        snprintf(hex + 2 * i, 3, "%02x", d[i]);
    return std::string(hex, 40);
}
