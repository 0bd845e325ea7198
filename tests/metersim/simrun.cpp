// The engine tests' driver (see simrun.h).
#include "simrun.h"

#include <cstdio>

// Runs a MeterSim on a made-up clock: Cmd feeds a command at the current time, and Listen steps
// the clock and drains what SimTake has ready at each step. The text is then cut by SplitLines and
// ReplyLines, and CksumOk compares a line's end with TestCksum.
std::string SimRun::Listen(int64_t us, int64_t stepUs)
{
    std::string out;
    uint8_t buf[512];
    const int64_t end = t + us;
    while (t < end) {
        t += stepUs;
        int n;
        while ((n = SimTake(m, buf, sizeof buf, t)) > 0)
            out.append((const char*)buf, n);
        if (n < 0)
            gone = true;
    }
    return out;
}

std::string SimRun::Cmd(const std::string& cmd, int64_t us)
{
    std::string c = cmd + "\r";
    SimFeed(m, (const uint8_t*)c.data(), (int)c.size(), t);
    return Listen(us);
}

std::vector<std::string> SplitLines(const std::string& s)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find("\r\n", i);
        if (e == std::string::npos) {
            out.push_back(s.substr(i));
            break;
        }
        out.push_back(s.substr(i, e - i));
        i = e + 2;
    }
    return out;
}

static bool IsIdle(const MeterSim& m, const std::string& l)
{
    const std::string text = SimIdleText(m);
    if (m.model == SimOneTouch)
        return l.rfind(text, 0) == 0;
    // Other models carry the idle text at offset 8, behind an empty quoted field at offset 2. The
    // size test comes first to keep the indexing in range.
    return l.size() > 8 && l[1] == ',' && l.compare(2, 2, "\"\"") == 0 && l.find(text) == 8;
}

std::vector<std::string> ReplyLines(const MeterSim& m, const std::string& out)
{
    std::vector<std::string> r;
    for (const std::string& l : SplitLines(out)) {
        if (IsIdle(m, l))
            break;
        r.push_back(l);
    }
    return r;
}

std::string TestCksum(const std::string& line)
{
    int sum = 0;
    // Adding 5 to i, not subtracting it from the unsigned size, keeps short lines from wrapping;
    // they sum to 0.
    for (size_t i = 0; i + 5 < line.size(); i++)
        sum = (sum + (signed char)line[i]) & 0xffff;
    char buf[8];
    snprintf(buf, sizeof buf, "%04X", sum);
    return buf;
}

bool CksumOk(const std::string& line)
{
    return line.size() > 5 && line[line.size() - 5] == ' ' &&
           line.substr(line.size() - 4) == TestCksum(line);
}
