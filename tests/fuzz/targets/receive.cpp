// The receive path on any bytes from the host line: the UART, its
// interrupt, the driver's ring with RTS flow control, and the line reader
// (alone, or after WaitMeter's idle-text wait). However slowly the program
// reads, nothing overflows and nothing is lost: the lines read are the
// bytes sent, split at CR, without NULs and LFs, cut where a line does not
// fit (the character that did not fit is the only one dropped).
// Input: options (bit 0 WaitMeter first; bits 1-2 how often the reader
// lets the ring fill before it reads a line: never, every 16th, 4th or
// every line), the line buffer size, a byte of gap lengths, then the bytes.
#include "fuzz/fuzz.h"
#include "fuzz/fuzzline.h"
#include "meter/detect.h"
#include "meter/exchange.h"
#include "platform/idle.h"
#include "serial/port.h"
#include "base/settings.h"
#include "support/testcon.h"
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzMuteStderr();
    return 0;
}

// The lines RdLine gives for bytes, with lines of at most size - 1.
static std::vector<std::string> Model(const std::string& bytes, int size, bool* open)
{
    std::vector<std::string> lines;
    std::string cur;
    for (char c : bytes) {
        if (c == 0 || c == '\n')
            continue;
        if (c == '\r') {
            lines.push_back(cur);
            cur.clear();
        } else if (int(cur.size()) + 1 < size) {
            cur += c;
        } else {
            lines.push_back(cur);
            cur.clear();
        }
    }
    *open = !cur.empty();
    return lines;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    bool wait = data[0] & 1;
    int slow = (data[0] >> 1) & 3;
    int lineSize = data[1] % 255 + 2;
    FuzzPeer peer;
    peer.gaps.assign(1, char(data[2]));
    peer.data.assign(reinterpret_cast<const char*>(data + 3), size - 3);
    if (wait)
        peer.data = "INSERT\r\n" + peer.data;
    FuzzPc(1000LL * 1000000); // a safety net: ESC ends the reading
    UseFuzzPeer(&peer);
    FuzzEscWhenQuiet(&peer);

    std::vector<std::string> got;
    bool waited = false;
    try {
        if (wait) {
            waited = WaitMeter(0) == 1;
        } else {
            FUZZ_CHECK(OpenPort() == 1);
        }
        std::vector<char> buf(size_t(lineSize) + 1, 'x');
        static const int Every[4] = {0, 16, 4, 1};
        for (int line = 0;; line++) {
            // a slow reader: the ring fills until RTS holds the line back
            if (slow && line % Every[slow] == 0)
                for (int i = 0; i < 300 && peer.pos < peer.data.size(); i++)
                    PlatPoll();
            FUZZ_CHECK(RxCount() <= RxBufSize);
            int n = RdLine(buf.data(), lineSize);
            if (peer.escSent)
                break; // the line cut short by ESC is not one
            FUZZ_CHECK(n >= 0 && n < lineSize);
            FUZZ_CHECK(n == int(strlen(buf.data())));
            got.push_back(buf.data());
        }
    } catch (const ScriptEnd&) {
        FUZZ_CHECK(wait && !waited); // only a meter never seen may leave it waiting
    }
    FUZZ_CHECK(ComPort.Overrun == 0);
    if (!wait) {
        bool open = false;
        std::vector<std::string> want = Model(peer.data, lineSize, &open);
        // a line that never ended is not among them
        FUZZ_CHECK(got == want);
        FUZZ_CHECK(peer.pos == peer.data.size());
    } else if (waited) {
        FUZZ_CHECK(Settings.meter == 1);
    }
    DropFuzzPeer();
    return 0;
}
