// The settings' invariants, for the configuration and option targets.
#include "fuzz/settingscheck.h"
#include "fuzz/fuzz.h"
#include "base/settings.h"
#include <cmath>

// Reads the global Settings after a target has run its input and changes nothing, so it can follow
// either a success or a refusal. Plain numbers and buffers come first, then the event lists, time
// ranges and ignore flags, where an empty slot has rules of its own.
void CheckSettings()
{
    const SettingsRec& s = Settings;
    FUZZ_CHECK(s.comport >= 0 && s.comport <= 3);
    FUZZ_CHECK(s.irq == 0 || s.irq == 3 || s.irq == 4 || s.irq == 5 || s.irq == 7);
    FUZZ_CHECK(s.baudrate >= 0 && s.baudrate < 4);
    FUZZ_CHECK(s.framesize == 7 || s.framesize == 8);
    FUZZ_CHECK(s.parity >= 0 && s.parity < NumParity);
    FUZZ_CHECK(s.startstop == 1 || s.startstop == 2);
    FUZZ_CHECK(s.meter >= 0 && s.meter <= 2);
    for (int c : {s.text, s.background, s.prompttext, s.promptbk, s.warn})
        FUZZ_CHECK(c >= 0 && c <= 15);
    // Their order is left open here; the options target compares them itself, when both are
    // nonzero.
    FUZZ_CHECK(std::isfinite(s.gmin) && std::isfinite(s.gmax));
    FUZZ_CHECK(FitsIn(s.rdumpname, MaxFName + 1) && FitsIn(s.qdumpname, MaxFName + 1));
    FUZZ_CHECK(FitsIn(s.graphname, MaxFName + 1));
    FUZZ_CHECK(FitsIn(s.GraphTitle, MaxTitle + 1) && FitsIn(s.DumpTitle, MaxTitle + 1));
    if (s.CfTitle)
        FUZZ_CHECK(strlen(s.CfTitle) >= 1 && strlen(s.CfTitle) <= MaxTitle);
    for (int i = 0; i < NumGroups; i++) {
        int n = 0;
        for (const EvtNode* e = s.EvtGroups[i].members; e; e = e->next, n++) {
            FUZZ_CHECK(e->evt >= 1 && e->evt <= NumEvents);
            // Stops a list linked back on itself, which would otherwise loop forever; the 1001st
            // node fails.
            FUZZ_CHECK(n < 1000);
        }
        if (!s.EvtGroups[i].members)
            FUZZ_CHECK(!s.EvtGroups[i].title);
    }
    for (int i = 0; i < NumRanges; i++) {
        const TimeRange& r = s.Ranges[i];
        // Without text the slot is unused and its ends don't count.
        if (!r.text)
            continue;
        // 1499 is 24:59 (24 * 60 + 59). Start may exceed end: 1320 to 360 passes.
        FUZZ_CHECK(r.start >= 0 && r.start <= 1499 && r.end >= 0 && r.end <= 1499);
        FUZZ_CHECK(r.start != r.end);
    }
    for (int i = 1; i <= NumEvents; i++)
        FUZZ_CHECK(s.IgnoreList[i] == 0 || s.IgnoreList[i] == 1);
}
