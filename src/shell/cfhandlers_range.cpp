// The range/rng keyword: a time range with an optional title into the
// first free slot of the range table.
#include "shell/cfkeys.h"
#include "base/progname.h"
#include "base/settings.h"
#include "select/parserange.h"
#include "platform/printable.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Splits the value into a range and an optional title, and fills the first entry of
// Settings.Ranges whose text is null. The entry is written only after the parse and the copies
// have succeeded, so a failure leaves the table unchanged.
int CfRange(const char* line, const char* value)
{
    int slot = 0;
    while (slot < NumRanges && Settings.Ranges[slot].text)
        slot++;
    if (slot == NumRanges) {
        fprintf(stderr, "%s: maximum (%d) time ranges already defined: %s\n", ProgName, NumRanges,
                Printable(line).c_str());
        return 0;
    }
    // Only the first comma splits, so a title may hold commas itself. No comma leaves the title
    // null, while a comma at the very end gives an empty title.
    const char* comma = strchr(value, ',');
    size_t len = comma ? (size_t)(comma - value) : strlen(value);
    char* text = strndup(value, len);
    if (!text) {
        fprintf(stderr, "%s: no space for %s.\n", ProgName,
                Printable(std::string_view(value, len)).c_str());
        return 0;
    }
    char msg[RangeMsgSize + 4];
    int16_t start, end;
    if (!ParseRange(text, msg, &start, &end)) {
        fprintf(stderr, "%s: %s: %s\n", ProgName, Printable(msg).c_str(), Printable(line).c_str());
        free(text);
        return 0;
    }
    char* title = nullptr;
    if (comma) {
        title = strdup(comma + 1);
        if (!title) {
            fprintf(stderr, "%s: no space for %s.\n", ProgName, Printable(comma + 1).c_str());
            free(text);
            return 0;
        }
    }
    // Nothing can fail from here on; the entry takes over both heap strings, and its text marks it
    // as taken.
    TimeRange& r = Settings.Ranges[slot];
    r.text = text;
    r.title = title;
    r.start = start;
    r.end = end;
    return 1;
}
