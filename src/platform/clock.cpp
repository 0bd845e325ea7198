// The host's clocks, or the tests' fake one.
#include "platform/clock.h"
#include <cerrno>
#include <ctime>

namespace {
bool Fake = false;
int64_t FakeUs = 0;
time_t FakeStart = 0;
} // namespace

int64_t ClkNowUs()
{
    if (Fake)
        return FakeUs;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

time_t ClkTime() { return Fake ? FakeStart + (time_t)(FakeUs / 1000000) : time(nullptr); }

void ClkLocal(time_t t, struct tm* out) { localtime_r(&t, out); }

void ClkSleepUs(int64_t us)
{
    if (us <= 0)
        return;
    // The fake clock jumps ahead by the length of the pause and returns without waiting.
    if (Fake) {
        FakeUs += us;
        return;
    }
    struct timespec ts = {(time_t)(us / 1000000), (long)(us % 1000000) * 1000};
    // A signal ends nanosleep early with the remaining time stored in ts, so the next round sleeps
    // only what is left.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void ClkUseFake(time_t calendarStart)
{
    Fake = true;
    FakeUs = 1000000; // never 0, so "no time yet" stays distinguishable
    // FakeUs already stands at one second, so this offset makes ClkTime return exactly
    // calendarStart at first.
    FakeStart = calendarStart - 1;
}

void ClkUseReal() { Fake = false; }
void ClkAdvanceUs(int64_t us) { FakeUs += us; }
bool ClkIsFake() { return Fake; }
