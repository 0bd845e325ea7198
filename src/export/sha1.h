// SHA-1 of a text: Nightscout takes its API secret as the hex digest of it,
// and a reading's identifier (a name-based UUID) is made from the digest.
#pragma once
#include <cstddef>
#include <string>

// The digest's 20 bytes.
void Sha1(const void* data, size_t n, unsigned char digest[20]);
// The digest as 40 lower-case hex digits.
std::string Sha1Hex(const void* data, size_t n);
