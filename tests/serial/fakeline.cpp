#include "fakeline.h"
#include "support/fakehost.h"

FakeLineState Fake;

namespace {

FakeHostLine Calls()
{
    FakeHostLine c;
    c.open = [](std::string* err) {
        Fake.opens++;
        if (Fake.openErr && err)
            *err = "fake: " + std::to_string(Fake.openErr);
        return Fake.openErr;
    };
    c.configure = [](const LineParams& p) { Fake.configs.push_back(p); };
    c.setModem = [](bool dtr, bool rts) { Fake.modemSets.push_back({dtr, rts}); };
    c.getModem = [] {
        Fake.modemGets++;
        return Fake.modem;
    };
    c.read = [](uint8_t* buf, int max) {
        Fake.reads++;
        int n = 0;
        while (n < max && !Fake.in.empty()) {
            buf[n++] = Fake.in.front();
            Fake.in.pop_front();
        }
        if (n == 0 && Fake.readErr)
            return -Fake.readErr;
        return n;
    };
    c.write = [](const uint8_t* buf, int n) {
        if (Fake.writeErr)
            return -Fake.writeErr;
        if (Fake.writeBlocked)
            return 0;
        Fake.out.append(reinterpret_cast<const char*>(buf), n);
        return n;
    };
    c.close = [] { Fake.closes++; };
    return c;
}

} // namespace

void UseFakeLines()
{
    UseFakeHost({[](int com) { return Fake.exists[com & 3]; },
                 [](int) {
                     static const FakeHostLine calls = Calls();
                     return &calls;
                 },
                 [](int com) { return "/dev/fake" + std::to_string(com); }});
}
