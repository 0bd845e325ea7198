// A raw dump file read as the program's dump menu reads it.
#include "report/dumpread.h"

#include <cstring>

#include "dump/dumpline.h"
#include "dump/fields.h"
#include "dump/isdump.h"

// Strips spaces only, no other white space. "  AB " gives a = 2 and b = 3, so two characters from
// index 2; a text of blanks alone gives "".
static std::string Trimmed(const char* t)
{
    std::string s(t);
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool RepReadDump(const std::vector<std::string>& lines, RepDump* dump, std::string* why)
{
    *dump = RepDump{};
    // The loop's ++n also runs after the header is found, so n ends as the header's line number
    // from 1 and, at the same time, the index of the first record. With the header at index 2, n
    // is 3: lines[2] is the header and the records start at lines[3].
    size_t n = 0;
    bool haveHdr = false;
    for (; !haveHdr && n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.compare(0, 4, "TTL:") == 0) {
            if (dump->title.empty())
                dump->title = line.substr(4, 66);
            continue;
        }
        if (line == "PROFILE:") {
            dump->profile = true;
            continue;
        }
        // The first line that is neither title nor profile mark ends the search, whatever it
        // holds; the checks below decide whether it is a header.
        haveHdr = true;
    }
    if (!haveHdr) {
        *why = "no dump header line";
        return false;
    }
    // the line letters of the two dump commands, "DMI" and "DMP"
    char letter = dump->profile ? 'I' : 'P';
    const char* hdr = lines[n - 1].c_str();
    if (!IsDumpHeader(hdr, letter)) {
        *why = "not a dump file";
        return false;
    }
    char detail[sizeof CksumDetail];
    if (CheckLineSum(hdr, int(strlen(hdr)), 0, letter, detail)) {
        *why = std::to_string(n) + ": checksum doesn't match for the header: " + detail;
        return false;
    }
    DumpHdrRec h{};
    if (!ReadDumpHdr(hdr, &h)) {
        *why = std::to_string(n) + ": bad dump header line";
        return false;
    }
    int order = HdrDateOrder(h.DateFmt);
    if (order == OrderNone) {
        *why = std::to_string(n) + ": the header's date format \"" + h.DateFmt +
               "\" is neither M.D.Y nor D.M.Y";
        return false;
    }
    dump->serial = Trimmed(h.SerialNo);
    dump->units = h.Units;
    // Counts the lines after the header, bad ones included. With 100 expected, 98 good and 2 bad
    // lines give two line errors but no length error.
    int found = 0;
    dump->readings.reserve(lines.size() - n);
    for (; n < lines.size(); ++n) {
        ++found;
        const std::string& line = lines[n];
        std::string bad;
        Reading r;
        // A bad record line costs only itself: it goes into errors and the reading goes on. From
        // here on the function no longer returns false.
        if (CheckLineSum(line.c_str(), int(line.size()), 1, letter, detail)) {
            bad = std::string("checksum doesn't match: ") + detail;
        } else if (ReadingFromLine(line, order, &r, &bad)) {
            r.serial = dump->serial;
            r.profile = dump->profile;
            dump->readings.push_back(std::move(r));
            continue;
        }
        dump->errors.push_back({int(n + 1), bad});
    }
    if (found != h.Expected)
        dump->errors.push_back({0, "dump length incorrect: " + std::to_string(h.Expected) +
                                       " records expected, " + std::to_string(found) +
                                       " in the file"});
    return true;
}

void RepReadLines(FILE* in, std::vector<std::string>* lines)
{
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        text.append(buf, n);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        bool lf = end != std::string::npos;
        if (!lf)
            end = text.size();
        size_t len = end - at;
        // A CR is dropped only before an LF: "A\r\nB\r" gives "A" and "B\r". A final LF adds no
        // empty line after it, while an empty line between two LFs is kept.
        if (lf && len > 0 && text[end - 1] == '\r')
            --len;
        lines->emplace_back(text, at, len);
        at = lf ? end + 1 : end;
    }
}
