// SHA-1 of a text: Nightscout takes its API secret as the hex digest of it.
#pragma once
#include <cstddef>
#include <string>

// The digest as 40 lower-case hex digits.
std::string Sha1Hex(const void* data, size_t n);
