/*
 * Turns a raw dump file into readings, each with its line number, and a list of errors.
 * ReadDumpFile gathers the bytes up to a size limit, LinesOf splits them, and ReadDumpLines takes
 * the header and then one record per line. The header has to be accepted first, because the
 * records need its serial number and, unless the caller gives one, its date order. A fault up to
 * that point returns LoadFailed with the reason in why; a bad record is listed and the rest still
 * read, giving LoadPartial.
 */
#include "export/dumpfile.h"

#include <cerrno>
#include <cstring>

#include "dump/dumpline.h"
#include "dump/fields.h"
#include "dump/isdump.h"
#include "platform/inread.h"

// True for an empty line as well; false means the file ended before any character. A last line
// without LF is still returned.
bool ReadTextLine(FILE* in, std::string* line)
{
    line->clear();
    int c;
    bool got = false;
    while ((c = getc(in)) != EOF) {
        got = true;
        if (c == '\n')
            break;
        line->push_back(char(c));
    }
    // c is still the character that ended the loop, so a CR is dropped as part of CR LF but kept
    // at the end of the file.
    if (!line->empty() && line->back() == '\r' && c == '\n')
        line->pop_back();
    return got;
}

static std::string Trimmed(const char* t)
{
    std::string s(t);
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    // Text of blanks alone has no first position, so it is answered before substr could be given
    // one.
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// One record line of a dump of line letter letter; false, with why, when
// it is left out.
static bool RecordOf(const std::string& line, char letter, int order, Reading* r, std::string* why)
{
    char detail[sizeof CksumDetail];
    // The 1 stands for any record, since the check just tells index 0 from the others. It runs
    // before parsing, so a damaged digit is not taken for a value.
    if (CheckLineSum(line.c_str(), int(line.size()), 1, letter, detail)) {
        *why = std::string("checksum doesn't match: ") + detail;
        return false;
    }
    return ReadingFromLine(line, order, r, why);
}

int ReadDumpLines(const std::vector<std::string>& lines, int order, bool count, DumpReadings* out,
                  std::string* why)
{
    *out = DumpReadings{};
    size_t n = 0;
    bool haveHdr = false;
    // The ++n still runs after the header is found, leaving n just past it: with "TTL:" and
    // "PROFILE:" lines before it the header is lines[2] and n is 3, which is also its line number
    // counted from 1.
    for (; !haveHdr && n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.compare(0, 4, "TTL:") == 0)
            continue;
        if (line == "PROFILE:") {
            out->profile = true;
            continue;
        }
        haveHdr = true;
    }
    if (!haveHdr) {
        *why = "no dump header line";
        return LoadFailed;
    }
    // the line letters of the two dump commands, "DMI" and "DMP"
    char letter = out->profile ? 'I' : 'P';
    const char* hdr = lines[n - 1].c_str();
    // Passes when either the fields or the checksum are right, which separates a foreign file from
    // a damaged dump; the two tests below then demand both.
    if (!IsDumpHeader(hdr, letter)) {
        *why = "not a dump file";
        return LoadFailed;
    }
    char detail[sizeof CksumDetail];
    if (CheckLineSum(hdr, int(strlen(hdr)), 0, letter, detail)) {
        *why = std::to_string(n) + ": checksum doesn't match for the header: " + detail;
        return LoadFailed;
    }
    DumpHdrRec h{};
    if (!ReadDumpHdr(hdr, &h)) {
        *why = std::to_string(n) + ": bad dump header line";
        return LoadFailed;
    }
    // An order given by the caller wins over the header's.
    if (order == OrderNone)
        order = HdrDateOrder(h.DateFmt);
    if (order == OrderNone) {
        *why = std::to_string(n) + ": the header's date format \"" + h.DateFmt +
               "\" is neither M.D.Y nor D.M.Y: give --date-order";
        return LoadFailed;
    }
    out->serial = Trimmed(h.SerialNo);
    out->header = hdr;
    int expected = h.Expected, found = 0;
    out->readings.reserve(lines.size() - n);
    for (; n < lines.size(); ++n) {
        // Counts lines left out as well, so a damaged record gives its own error without a second
        // one about the length.
        ++found;
        Reading r;
        r.serial = out->serial;
        r.profile = out->profile;
        std::string bad;
        if (RecordOf(lines[n], letter, order, &r, &bad)) {
            out->readings.push_back(std::move(r));
            // Added together with the reading, so lineNo[i] belongs to readings[i].
            out->lineNo.push_back(int(n + 1));
        } else {
            out->errors.push_back({int(n + 1), bad});
        }
    }
    // Line number 0 marks an error about the file as a whole.
    if (count && found != expected)
        out->errors.push_back({0, "dump length incorrect: " + std::to_string(expected) +
                                      " records expected, " + std::to_string(found) +
                                      " in the file"});
    return out->errors.empty() ? LoadOk : LoadPartial;
}

// bytes split as ReadTextLine reads them.
static std::vector<std::string> LinesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        // Without another LF the line runs to the end of the bytes. "a\r\nb" gives "a" and "b",
        // and a final LF adds no empty line.
        size_t lf = bytes.find('\n', at), end = lf == std::string::npos ? bytes.size() : lf;
        size_t len = end - at;
        if (lf != std::string::npos && len && bytes[end - 1] == '\r')
            --len;
        lines.emplace_back(bytes, at, len);
        at = lf == std::string::npos ? bytes.size() : lf + 1;
    }
    return lines;
}

int ReadDumpFile(FILE* in, int order, DumpReadings* out, std::string* why)
{
    *out = DumpReadings{};
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0) {
        // a device or an endless pipe stops here, not at the memory's end
        if (bytes.size() + n > InFileMax) {
            *why = "larger than 1 MiB";
            return LoadFailed;
        }
        bytes.append(buf, n);
    }
    // fread returns 0 at the end and on an error alike; without this test a file read halfway
    // would pass for a short dump.
    if (ferror(in)) {
        *why = std::string("read error: ") + strerror(errno);
        return LoadFailed;
    }
    return ReadDumpLines(LinesOf(bytes), order, true, out, why);
}
