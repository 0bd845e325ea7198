/*
 * Rewrites an ISO date and time as the clock menu's text and finds the year whose calendar matches
 * another's.
 */
#include "clocktext.h"

#include "dump/fields.h"

static bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The weekday as 0 to 6, used only for comparing; adding 7 keeps negative day counts in range, so
// -3 gives 4.
static int Jan1(int y) { return int(((DaysFromCivil(y, 1, 1) % 7) + 7) % 7); }

int EquivalentYear(int year)
{
    // Counting down makes the first match the latest: 2025 gives 2014, 2024 gives 1996.
    for (int y = 2014; y >= 1984; --y)
        if (Jan1(y) == Jan1(year) && Leap(y) == Leap(year))
            return y;
    return 0; // every kind of year comes within any 28 years
}

bool IsoClock(const std::string& iso, std::string* text, int* year)
{
    // positions of the digits in YYYY-MM-DDThh:mm[:ss]
    static const char form[] = "dddd-dd-ddTdd:dd:dd";
    size_t n = iso.size();
    if (n != 16 && n != 19)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char f = form[i], c = iso[i];
        bool ok = f == 'd' ? c >= '0' && c <= '9' : f == 'T' ? c == 'T' || c == ' ' : c == f;
        if (!ok)
            return false;
    }
    *year = std::stoi(iso.substr(0, 4));
    *text = iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(2, 2) + " " +
            iso.substr(11, 5) + (n == 19 ? iso.substr(16) : ":00");
    return true;
}
