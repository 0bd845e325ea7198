// ParseRange on any text: a range has both ends within 0-1499 and unequal,
// and written back reads back the same; a refusal says why in a message
// that fits RangeMsgSize and leaves the ends it did not reach alone.
#include "fuzz/fuzz.h"
#include "select/parserange.h"
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text = FuzzText(data, size);
    char msg[RangeMsgSize + 8];
    memset(msg, 'x', sizeof msg);
    int16_t start = -7, end = -7;
    int ok = ParseRange(text.c_str(), msg, &start, &end);
    FUZZ_CHECK(ok == 0 || ok == 1);
    if (!ok) {
        FUZZ_CHECK(FitsIn(msg, RangeMsgSize));
        FUZZ_CHECK(msg[0] != 0);
        FUZZ_CHECK(end == -7 || end == start);
        return 0;
    }
    FUZZ_CHECK(start >= 0 && start <= 1499 && end >= 0 && end <= 1499 && start != end);
    char back[40];
    snprintf(back, sizeof back, "%d:%02d-%d:%02d", start / 60, start % 60, end / 60, end % 60);
    int16_t s2 = -1, e2 = -1;
    FUZZ_CHECK(ParseRange(back, msg, &s2, &e2) == 1);
    FUZZ_CHECK(s2 == start && e2 == end);
    return 0;
}
