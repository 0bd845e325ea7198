// ParseTime on any text. A time is 0-1499 minutes and moves the cursor
// forward within the text, past its digits; an error leaves the cursor and
// appends exactly one of its three messages. The time written back in the
// 24-hour and the AM/PM form reads back the same.
#include "fuzz/fuzz.h"
#include "base/parsetime.h"
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

static int Parse(const char* text)
{
    const char* p = text;
    return ParseTime(&p, nullptr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text = FuzzText(data, size);
    const char* cur = text.c_str();
    char msg[80] = "";
    int m = ParseTime(&cur, msg);
    if (m < 0) {
        FUZZ_CHECK(m == -1);
        FUZZ_CHECK(cur == text.c_str());
        std::string s = msg;
        FUZZ_CHECK(s == "has a bad hour value." || s == "has a bad minute value." ||
                   s == "has a bad AM/PM indicator.");
        return 0;
    }
    FUZZ_CHECK(m <= 1499);
    FUZZ_CHECK(msg[0] == 0);
    FUZZ_CHECK(cur > text.c_str() && cur <= text.c_str() + text.size());
    FUZZ_CHECK(*cur != ' ');
    char back[32];
    snprintf(back, sizeof back, "%d:%02d", m / 60, m % 60);
    FUZZ_CHECK(Parse(back) == m);
    if (m < 24 * 60) {
        int h = m / 60 % 12 == 0 ? 12 : m / 60 % 12;
        snprintf(back, sizeof back, "%d:%02d %s", h, m % 60, m < 12 * 60 ? "AM" : "p.m.");
        FUZZ_CHECK(Parse(back) == m);
    }
    return 0;
}
