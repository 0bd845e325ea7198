// The scripted COM1 peer of the meter tests.
#include "scriptline.h"
#include "platform/clock.h"
#include "platform/uart/hostfactory.h"
#include "platform/pc.h"
#include <memory>

namespace {

// Plays the far end of COM1 from a test's script: reads hand out pending bytes at line speed, and
// writes gather a command up to its CR, log it and queue its reply. The line object and the test
// share one peer through this pointer, so UseScriptPeer must run before a line is read or written.
// Calling it again frees the former peer and leaves old references to it dangling.
std::unique_ptr<ScriptPeer> Peer;
const long long ByteUs = 1042; // one character at 9600 baud

class ScriptLine : public HostLine {
  public:
    int Open(std::string*) override { return 0; }
    void Configure(const LineParams&) override {}
    void SetModem(bool, bool) override {}
    unsigned GetModem() override { return ModemDSR | ModemCTS | ModemDCD; }
    int Read(uint8_t* buf, int max) override
    {
        ScriptPeer& p = *Peer;
        if (p.gone)
            return -1;
        long long now = ClkNowUs();
        if (p.pending.empty() && now >= p.nextIdleUs) {
            p.pending = p.idle;
            p.nextIdleUs = now + p.idleEveryUs;
        }
        int n = 0;
        while (n < max && !p.pending.empty() && now >= p.nextByteUs) {
            buf[n++] = (uint8_t)p.pending[0];
            p.pending.erase(0, 1);
            // The new due time is later than now, so one call gives at most one byte. Due at 5000
            // and read at 5500, the next is due at 6042; read at 9000, it is due at 10042 and the
            // lost time is not made up.
            p.nextByteUs = (p.nextByteUs > now - ByteUs ? p.nextByteUs : now) + ByteUs;
        }
        return n;
    }
    int Write(const uint8_t* buf, int n) override
    {
        ScriptPeer& p = *Peer;
        if (p.gone)
            return -1;
        if (!p.takesBytes)
            return 0;
        for (int i = 0; i < n; i++) {
            if (buf[i] != '\r') {
                if (p.rx.empty())
                    p.pending.clear(); // a command stops the idle text
                p.rx += (char)buf[i];
                p.nextIdleUs = ClkNowUs() + 10 * p.idleEveryUs;
                continue;
            }
            p.cmds.push_back(p.rx);
            auto it = p.replies.find(p.rx);
            // The reply replaces what was still pending; a command without a script entry leaves
            // nothing to send, which is how a test gets silence.
            p.pending = it != p.replies.end() ? it->second : "";
            p.nextIdleUs = ClkNowUs() + 10 * p.idleEveryUs;
            p.rx.clear();
        }
        return n;
    }
    int PollFd() override { return -1; }
    void Close() override {}
};

HostLine* MakeLine(int com) { return com == 0 ? new ScriptLine : nullptr; }
bool Exists(int com) { return com == 0; }
const HostLineFactory Factory = {MakeLine, Exists};

} // namespace

ScriptPeer& UseScriptPeer()
{
    Peer = std::make_unique<ScriptPeer>();
    SetHostLineFactory(&Factory);
    PcReset();
    return *Peer;
}
