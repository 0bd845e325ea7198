// ExpandTitle on any title and title variables, at a fixed clock and with a
// fixed environment. The expansion or its message always fits; the same
// title expands the same way twice; the literal text of any title, with
// each '$' doubled, expands back to that text.
// Input: the title, then up to ten title variables, one a line.
#include "fuzz/fuzz.h"
#include "graph/title.h"
#include "platform/clock.h"
#include "base/settings.h"
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "UTC", 1);
    setenv("NAME", "Jane Doe", 1);
    setenv("LONG", std::string(80, 'L').c_str(), 1);
    unsetenv("GONE");
    InitSettings();
    ClkUseFake(828174300); // 1996-03-30 08:25:00 UTC
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string in = FuzzText(data, size);
    std::string title = in.substr(0, in.find('\n'));
    size_t pos = title.size();
    for (int i = 0; i < NumTitleVars; i++) {
        free(Settings.TitleVar[i]);
        Settings.TitleVar[i] = nullptr;
        if (pos < in.size()) {
            size_t next = in.find('\n', pos + 1);
            std::string v =
                in.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
            Settings.TitleVar[i] = strdup(v.c_str());
            pos = next == std::string::npos ? in.size() : next;
        }
    }
    snprintf(Settings.GraphTitle, MaxTitle + 1, "%s", title.c_str());

    int r = ExpandTitle();
    FUZZ_CHECK(r == 0 || r == 1);
    FUZZ_CHECK(FitsIn(TitleExp, MaxTitle + 1));
    FUZZ_CHECK(FitsIn(TitleErr, 64));
    FUZZ_CHECK((r == 1) == (TitleErr[0] != 0));
    std::string first = TitleExp, err = TitleErr;
    FUZZ_CHECK(ExpandTitle() == r);
    FUZZ_CHECK(first == TitleExp && err == TitleErr);

    // the literal text back through the macros
    std::string lit = Settings.GraphTitle, doubled;
    for (char c : lit)
        doubled += c == '$' ? "$$" : std::string(1, c);
    if (doubled.size() <= MaxTitle) {
        snprintf(Settings.GraphTitle, MaxTitle + 1, "%s", doubled.c_str());
        FUZZ_CHECK(ExpandTitle() == 0);
        FUZZ_CHECK(lit == TitleExp);
    }
    return 0;
}
