// Common set-up of the meter scenario tests.
#include "fixture.h"
#include "meter/status.h"
#include "platform/clock.h"
#include "serial/port.h"

// Puts the port and status record into a known state around a test, and queues a late ESC or sets
// up a scripted peer.
void MeterTestStart()
{
    ClosePort();
    TestStart();
    ClearStatus();
}

void MeterTestStop()
{
    ClosePort();
    TestStop();
}

void EscAfterUs(long long us)
{
    long long at = ClkNowUs() + us;
    TestOnIdle([at, done = false]() mutable {
        // The hook can run again after the deadline; without done, ESC would be queued more than
        // once.
        if (!done && ClkNowUs() >= at) {
            done = true;
            TestKey(27);
        }
    });
}

void PeerTest::SetUp()
{
    MeterTestStart();
    peer = &UseScriptPeer();
}
