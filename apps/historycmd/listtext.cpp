/*
 * Formats stored header fields, date texts and clock offsets for display, each function working
 * from its arguments alone.
 */
#include "historycmd/listtext.h"

#include <cstdio>

#include "dump/fields.h"

static std::string Trimmed(const std::string& s)
{
    // A text of blanks only has no first character to find, and gives an empty string.
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string UnitsText(const std::string& units)
{
    std::string t = Trimmed(units);
    if (t == "MG/DL")
        return "mg/dL";
    if (t == "MMOL/L")
        return "mmol/L";
    return t;
}

// first and last are written only when a date was read. Texts that do not parse are passed over,
// and without a known date order that is all of them.
bool DateSpan(const std::vector<std::string>& dates, const std::string& dateFmt, std::string* first,
              std::string* last)
{
    int order = HdrDateOrder(dateFmt.c_str());
    bool any = false;
    int lo = 0, hi = 0;
    for (const std::string& t : dates) {
        int y, mo, d;
        if (order == OrderNone || !ReadDate(t.c_str(), order, &y, &mo, &d))
            continue;
        // As one number, dates compare in calendar order: 2026-12-25 becomes 20261225, and text
        // takes it apart again.
        int key = y * 10000 + mo * 100 + d;
        if (!any || key < lo)
            lo = key;
        if (!any || key > hi)
            hi = key;
        any = true;
    }
    auto text = [](int k) {
        char buf[16];
        snprintf(buf, sizeof buf, "%04d-%02d-%02d", k / 10000, k / 100 % 100, k % 100);
        return std::string(buf);
    };
    if (any) {
        *first = text(lo);
        *last = text(hi);
    }
    return any;
}

std::string OffsetText(int64_t seconds)
{
    char sign = seconds < 0 ? '-' : '+';
    // Negated as unsigned, since the lowest int64_t has no positive counterpart. 90061 seconds
    // become 1 day and 3661, shown as "+1d 01:01:01".
    uint64_t s = seconds < 0 ? uint64_t(0) - uint64_t(seconds) : uint64_t(seconds);
    uint64_t days = s / 86400;
    s %= 86400;
    char buf[48];
    if (days)
        snprintf(buf, sizeof buf, "%c%llud %02llu:%02llu:%02llu", sign, (unsigned long long)days,
                 (unsigned long long)(s / 3600), (unsigned long long)(s / 60 % 60),
                 (unsigned long long)(s % 60));
    else
        snprintf(buf, sizeof buf, "%c%02llu:%02llu:%02llu", sign, (unsigned long long)(s / 3600),
                 (unsigned long long)(s / 60 % 60), (unsigned long long)(s % 60));
    return buf;
}
