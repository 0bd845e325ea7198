// The meter's replies, whatever bytes follow a command: the clock, a
// status item, the all-options walk, the data marker, the serial number
// and the version. The command sent is exactly the one asked for; every
// status text fits its field; what is kept of a reply is what a model of
// the line reader and the copy rules gives; the clock shows that text.
// Input: the reply kind, the status item letter, then the meter's bytes
// after the command.
#include "fuzz/fuzz.h"
#include "fuzz/fuzzline.h"
#include "meter/clock.h"
#include "meter/exchange.h"
#include "meter/status.h"
#include "base/settings.h"
#include "support/testcon.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzMuteStderr();
    return 0;
}

// The line RdLine hands over after SendCmd saw the letter: the bytes after
// the letter's first appearance up to CR, without NULs and LFs, at most
// ReplySize - 1 characters. false when the letter or the CR never comes
// (the program is then still waiting).
static bool ModelLine(const std::string& bytes, char letter, std::string* line)
{
    size_t at = bytes.find(letter);
    if (at == std::string::npos)
        return false;
    line->clear();
    for (size_t i = at + 1; i < bytes.size(); i++) {
        char c = bytes[i];
        if (c == 0 || c == '\n')
            continue;
        if (c == '\r')
            return true;
        if (int(line->size()) + 1 >= ReplySize)
            return true; // cut; the character is lost
        *line += c;
    }
    return false;
}

// CopyQuoted of the text after the first double quote.
static std::string Quoted(const std::string& line, size_t size)
{
    size_t q = line.find('"');
    if (q == std::string::npos)
        return "";
    std::string out;
    for (size_t i = q + 1; i < line.size() && line[i] != '"' && out.size() < size - 1; i++)
        out += line[i];
    return out;
}

static bool Printable(const std::string& s)
{
    for (char c : s)
        if (c < 32 || c > 126)
            return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    int kind = data[0] % 6;
    char item = char('A' + data[1] % 26);
    FuzzPeer peer;
    peer.idle = ")))   \r\n"; // an idle text without letters
    peer.data.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    FuzzPc(5LL * 1000000); // a safety net: ESC ends the waits
    ClearStatus();
    UseFuzzPeer(&peer);
    FuzzEscWhenQuiet(&peer);
    char field[StatusLen];
    memset(field, 'x', sizeof field);
    static const char* const Cmds[6] = {"DMF", nullptr, "DM^?", "DM@", "DM?", "DMS?"};
    static const char Letters[6] = {'F', 0, '^', '@', '?', 'S'};
    std::string cmd = Cmds[kind] ? Cmds[kind] : std::string("DMS") + item + "?";
    char letter = Letters[kind] ? Letters[kind] : item;
    int r = -1;
    try {
        switch (kind) {
        case 0: ReadMeterTime(); break;
        case 1: r = GetStatusItem(item, field); break;
        case 2: r = GetMarker(); break;
        case 3: r = GetSerial(); break;
        case 4: r = GetVersion(); break;
        default: r = GetAllOptions(); break;
        }
    } catch (const ScriptEnd&) {
        FUZZ_CHECK(!"a wait that ESC did not end");
    }
    FUZZ_CHECK(peer.sent == cmd + "\r");
    const MeterStatusRec& m = MeterStatus;
    for (const char* f :
         {m.DataMarker, m.XlatLang, m.InsulinPrompt, m.EvtAverages, m.CommMode, m.CalCode, m.Beeper,
          m.MeterBaud, m.Units, m.TimeFmt, m.SerialNo, m.Punct, m.Language, m.DateFmt})
        FUZZ_CHECK(FitsIn(f, StatusLen));
    FUZZ_CHECK(FitsIn(m.SwVersion, 23));
    FUZZ_CHECK(FitsIn(ReplyBuf, ReplySize));
    for (const char* p = m.DataMarker; *p; p++)
        FUZZ_CHECK(*p >= '0' && *p <= '9');

    std::string line;
    bool answered = ModelLine(peer.data, letter, &line);
    if (answered) {
        FUZZ_CHECK(line == ReplyBuf);
        switch (kind) {
        case 0: {
            // shown at row 12 from column 22: without "F " and the quotes
            std::string shown;
            size_t i = 0;
            if (i < line.size() && line[i] == 'F' && ++i < line.size() && line[i] == ' ')
                i++;
            for (; i < line.size() && shown.size() < 63; i++)
                if (line[i] != '"')
                    shown += line[i];
            if (Printable(shown) && 21 + shown.size() <= 80)
                FUZZ_CHECK(TestRow(12).substr(21, shown.size()) == shown);
            break;
        }
        case 1:
            FUZZ_CHECK(r == (line.find('"') != std::string::npos));
            FUZZ_CHECK(Quoted(line, StatusLen) == field);
            break;
        case 3:
            if (line.find('"') != std::string::npos)
                FUZZ_CHECK(Quoted(line, 15) == m.SerialNo);
            break;
        case 4: {
            std::string v;
            int spaces = 0;
            for (char c : line) {
                if (v.size() >= 22 || (c == ' ' && ++spaces == 2))
                    break;
                v += c;
            }
            FUZZ_CHECK(v == m.SwVersion);
            break;
        }
        default: break;
        }
    }
    DropFuzzPeer();
    return 0;
}
