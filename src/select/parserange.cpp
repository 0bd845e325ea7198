// ParseRange: "start-end", each end read by ParseTime.
#include "select/parserange.h"
#include "base/parsetime.h"
#include <cstring>

// Reads the two times in turn, moving p along the text, and stops at the first error with its
// message in msg.
int ParseRange(const char* text, char* msg, int16_t* start, int16_t* end)
{
    const char* p = text;
    // ParseTime is given the opening words so that its message names the end at fault.
    strcpy(msg, "The starting hour ");
    int t1 = ParseTime(&p, msg);
    if (t1 < 0)
        return 0;
    if (*p != '-') {
        strcpy(msg, "The times aren't separated by a minus sign.");
        return 0;
    }
    *start = (int16_t)t1;
    p++;
    strcpy(msg, "The ending hour ");
    int t2 = ParseTime(&p, msg);
    if (t2 < 0)
        return 0;
    if (*p) {
        strcpy(msg, "The time range ends with unrecognized characters.");
        return 0;
    }
    *end = (int16_t)t2;
    // A start later than the end is allowed and means a range over midnight.
    if (t1 == t2) {
        strcpy(msg, "The ending time can't equal the starting time.");
        return 0;
    }
    return 1;
}
