// SHA-256 of a file's bytes, for telling an imported file again by its
// contents whatever its name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct Sha256 {
    uint32_t h[8];
    uint64_t length = 0; // bytes taken so far
    unsigned char block[64];
    size_t used = 0;
};

void Sha256Start(Sha256* s);
void Sha256Add(Sha256* s, const void* data, size_t n);
// The digest as 64 lower-case hex digits; s is used up.
std::string Sha256Hex(Sha256* s);
