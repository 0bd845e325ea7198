// Time ranges as typed or configured: two times of day joined by '-'.
#pragma once
#include <cstdint>

enum { RangeMsgSize = 60 }; // room ParseRange's messages need

// 1 with *start and *end set (minutes since midnight) when text is a valid
// range; 0 with the complete message in msg (at least RangeMsgSize bytes).
int ParseRange(const char* text, char* msg, int16_t* start, int16_t* end);
