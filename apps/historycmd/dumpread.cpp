// The dump's own parser, header test and checksum over a file held in
// memory, for the import.
#include "historycmd/dumpread.h"

#include <cstring>

#include "dump/dumpline.h"
#include "dump/fields.h"
#include "dump/isdump.h"

// The file's lines, their ends removed.
static std::vector<std::string> SplitLines(const std::string& bytes)
{
    // Cuts at each LF and drops one CR before it, so "a\r\nb" gives "a" and "b". An LF at the very
    // end adds no empty line, and a last line without LF keeps its CR.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos)
            end = bytes.size();
        size_t len = end - at;
        if (len > 0 && bytes[at + len - 1] == '\r' && end < bytes.size())
            --len;
        lines.push_back(bytes.substr(at, len));
        at = next;
    }
    return lines;
}

static bool Blank(const std::string& s)
{
    return s.find_first_not_of(" \t\r") == std::string::npos;
}

// index is 0 for the header and 1 for a record. The line letter is part of the sum, so the right
// text with the wrong letter fails.
static bool SumRight(const std::string& line, int index, char letter, char* detail)
{
    return CheckLineSum(line.c_str(), int(line.size()), index, letter, detail) == 0;
}

// Whether line is the header, and how: its stored form, its line letter,
// and whether it came with that letter in front (as the meter sends it).
struct HeaderFound {
    std::string stored;
    char letter = 'P';
    bool wire = false;
    bool sumRight = false;
    std::string detail;
};

// True means that the line is a header, not that it is sound: sumRight says that, and detail why
// not. h is overwritten for each line tried, so it counts only after true.
static bool FindHeader(const std::string& line, bool profile, HeaderFound* h)
{
    char letters[2] = {profile ? 'I' : 'P', profile ? '\0' : 'I'};
    h->stored = line;
    h->wire = false;
    if (line.size() > 1 && (line[0] == 'P' || line[0] == 'I') && line[1] == ' ') {
        // Only the letter goes; the blank after it belongs to the stored form. The letter in front
        // also settles which one to test.
        h->stored = line.substr(1);
        letters[0] = line[0];
        letters[1] = '\0';
        h->wire = true;
    }
    const char* text = h->stored.c_str();
    if (!IsDumpHeader(text, letters[0]) && !(letters[1] && IsDumpHeader(text, letters[1])))
        return false;
    char detail[sizeof CksumDetail] = "";
    h->letter = letters[0];
    for (char l : letters) {
        if (l && SumRight(h->stored, 0, l, detail)) {
            h->letter = l;
            h->sumRight = true;
            return true;
        }
    }
    // Run again for the first letter, since detail may by now describe the try with the second.
    SumRight(h->stored, 0, letters[0], detail);
    h->detail = detail;
    return true;
}

// One record line, stored form; false, with why, when it is left out.
static bool RecordRight(const std::string& line, char letter, int order, std::string* why)
{
    char detail[sizeof CksumDetail];
    // The checksum comes first, so that a damaged line is reported as such and not as a bad date
    // or time.
    if (!SumRight(line, 1, letter, detail)) {
        *why = std::string("checksum doesn't match: ") + detail;
        return false;
    }
    DumpRec dr{};
    if (ParseDumpLine(line.c_str(), {}, &dr) == DlBad) {
        *why = "bad dump line";
        return false;
    }
    int y, mo, d, h, mi, s;
    // With OrderNone the header's date format gives no order to read the date by, so the date is
    // not tested.
    if (order != OrderNone && !ReadDate(dr.Date, order, &y, &mo, &d)) {
        *why = std::string("bad date \"") + dr.Date + "\"";
        return false;
    }
    if (!ReadTime(dr.Time, &h, &mi, &s)) {
        *why = std::string("bad time \"") + dr.Time + "\"";
        return false;
    }
    return true;
}

// Works in two passes over one index: up to the header, then through the records. Without a usable
// header ok stays unset and why says what failed; after it, a bad record costs only its own line
// and lands in errors.
DumpRead ReadDumpBytes(const std::string& bytes)
{
    DumpRead d;
    std::vector<std::string> lines = SplitLines(bytes);
    size_t i = 0;
    bool profileLine = false;
    HeaderFound h;
    for (; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.compare(0, 4, "TTL:") == 0)
            continue;
        if (l == "PROFILE:") {
            profileLine = true;
            continue;
        }
        if (FindHeader(l, profileLine, &h))
            break;
    }
    if (i == lines.size()) {
        d.why = "no dump header line";
        return d;
    }
    int n = int(i) + 1;
    d.headerLine = n;
    if (!h.sumRight) {
        // The line number in front of the reason is what Import joins to the file name.
        d.why = std::to_string(n) + ": checksum doesn't match for the header: " + h.detail;
        return d;
    }
    DumpHdrRec hdr{};
    if (!ReadDumpHdr(h.stored.c_str(), &hdr)) {
        d.why = std::to_string(n) + ": bad dump header line";
        return d;
    }
    d.ok = true;
    d.header = h.stored;
    d.profile = h.letter == 'I';
    int order = HdrDateOrder(hdr.DateFmt);
    int found = 0;
    for (++i; i < lines.size(); ++i) {
        n = int(i) + 1;
        std::string l = lines[i];
        if (Blank(l))
            continue;
        if (h.wire) {
            // the meter's lines all begin with the letter; what follows is not the dump
            if (l[0] != h.letter)
                break;
            // Takes off the letter and one blank if there is one, so that the record is in stored
            // form for its checksum.
            l.erase(0, l.size() > 1 && l[1] == ' ' ? 2 : 1);
        }
        // Counted before the test, so a damaged line is reported once and does not also make the
        // length wrong. With 10 expected, 9 good and 1 bad give a single error.
        ++found;
        std::string why;
        if (RecordRight(l, h.letter, order, &why))
            d.lines.push_back(l);
        else
            d.errors.push_back({n, why});
    }
    if (found != hdr.Expected)
        d.errors.push_back({0, "dump length incorrect: " + std::to_string(hdr.Expected) +
                                   " records expected, " + std::to_string(found) + " in the file"});
    return d;
}
