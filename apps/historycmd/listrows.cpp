/*
 * Formats meter and download rows as tab-separated lines or as a JSON array, and words the clock
 * warning. Both forms draw on the same rows: free text goes through TsvField or JsonString so that
 * it cannot break a line or a string, and a missing value becomes a dash or word in one form and
 * null in the other. Nothing is printed here; each function returns its text, line ends included.
 */
#include "historycmd/listrows.h"

#include <cstdio>

#include "historycmd/listtext.h"

std::string TsvField(const std::string& text)
{
    std::string o;
    for (char c : text) {
        // The backslash is doubled so that the escapes can be undone: a backslash followed by t in
        // the text comes out as \\t, a real tab as \t.
        switch (c) {
        case '\t': o += "\\t"; break;
        case '\n': o += "\\n"; break;
        case '\r': o += "\\r"; break;
        case '\\': o += "\\\\"; break;
        default: o += c;
        }
    }
    return o;
}

// How many bytes of well-formed UTF-8 start at s[i] (0 when none do).
static size_t Utf8At(const std::string& s, size_t i)
{
    unsigned char c = s[i];
    // The length follows from the lead byte. C0 and C1 could only begin overlong forms and give 0,
    // as do continuation bytes and ASCII, which the caller handles before. F5 and above get 3 here
    // and are refused on the next test.
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (c >= 0xF5 || !n || i + n > s.size())
        return 0;
    // Each further byte must have the form 10xxxxxx.
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    unsigned char d = s[i + 1];
    // Some lead bytes narrow the second byte: E0 and F0 would otherwise allow overlong forms, ED
    // the surrogates from U+D800, and F4 code points above U+10FFFF.
    if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) ||
        (c == 0xF4 && d > 0x8F))
        return 0;
    return n;
}

std::string JsonString(const std::string& text)
{
    std::string o = "\"";
    // Room for one escape: six characters and the ending null.
    char buf[8];
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = text[i];
        if (c == '"' || c == '\\') {
            o += '\\';
            o += char(c);
        } else if (c == '\t' || c == '\n' || c == '\r') {
            o += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            snprintf(buf, sizeof buf, "\\u%04x", c);
            o += buf;
        } else if (c < 0x80) {
            o += char(c);
        } else if (size_t n = Utf8At(text, i)) {
            // Well-formed bytes are copied as they are; the loop's own ++i accounts for the last
            // of them.
            o.append(text, i, n);
            i += n - 1;
        } else {
            snprintf(buf, sizeof buf, "\\u%04x", c);
            o += buf;
        }
    }
    return o + "\"";
}

static std::string JsonOrNull(bool has, const std::string& text)
{
    return has ? JsonString(text) : "null";
}

bool ClockFarOff(const HistMeterRow& m)
{
    // Exactly 300 seconds either way is still accepted, 301 is not. Without a clock reading the
    // error is not looked at.
    return m.hasClock && (m.clockError > 5 * 60 || m.clockError < -5 * 60);
}

std::string ClockWarning(const HistMeterRow& m)
{
    // The years are told apart from the rest of the error, and their sign becomes a word: -28
    // reads "28 back". Whether a warning is due is not checked here; that is ClockFarOff's part.
    if (m.clockYears)
        return "warning: meter " + m.serial + "'s clock was " + OffsetText(m.clockError) +
               " off the PC's at its last download, beside its year set " +
               std::to_string(m.clockYears < 0 ? -m.clockYears : m.clockYears) +
               (m.clockYears < 0 ? " back" : " on") +
               "; 'glytab-meter clock --set now --equivalent-year' sets it\n";
    return "warning: meter " + m.serial + "'s clock was " + OffsetText(m.clockError) +
           " off the PC's at its last download; 'glytab-meter clock --set now' sets it\n";
}

std::string MetersHeaderLine()
{
    // The names must stay in the order in which MeterLine puts its fields.
    return "serial\tmodel\tunits\treadings\tfirst\tlast\tperson\tdownloaded\tclock\tdrift\n";
}

std::string MeterLine(const HistMeterRow& m)
{
    std::string first = "-", last = "-";
    DateSpan(m.dates, m.dateFmt, &first, &last);
    // The clock column shows clockOffset, while the warning is judged by clockError; the JSON form
    // gives both.
    return TsvField(m.serial) + "\t" + TsvField(m.model) + "\t" + TsvField(UnitsText(m.units)) +
           "\t" + std::to_string(m.readings) + "\t" + first + "\t" + last + "\t" +
           (m.person.empty() ? std::string("unassigned") : TsvField(m.person)) + "\t" +
           (m.lastDownload.empty() ? std::string("-") : TsvField(m.lastDownload)) + "\t" +
           (m.hasClock ? OffsetText(m.clockOffset) : std::string("-")) + "\t" +
           (m.hasDrift ? OffsetText(m.drift) : std::string("-")) + "\n";
}

std::string MetersJson(const std::vector<HistMeterRow>& rows)
{
    std::string o = "[";
    for (const HistMeterRow& m : rows) {
        std::string first, last;
        bool dated = DateSpan(m.dates, m.dateFmt, &first, &last);
        // A size above 1 means a row already follows the bracket, so a comma is due.
        o += std::string(o.size() > 1 ? ",\n" : "\n") + "{\"serial\":" + JsonString(m.serial) +
             ",\"model\":" + JsonString(m.model) + ",\"units\":" + JsonString(UnitsText(m.units)) +
             ",\"readings\":" + std::to_string(m.readings) +
             ",\"first\":" + JsonOrNull(dated, first) + ",\"last\":" + JsonOrNull(dated, last) +
             ",\"person\":" + JsonOrNull(!m.person.empty(), m.person) +
             ",\"last_download\":" + JsonOrNull(!m.lastDownload.empty(), m.lastDownload) +
             ",\"clock_offset\":" + (m.hasClock ? std::to_string(m.clockOffset) : "null") +
             ",\"clock_error\":" + (m.hasClock ? std::to_string(m.clockError) : "null") +
             ",\"drift_per_30_days\":" + (m.hasDrift ? std::to_string(m.drift) : "null") +
             ",\"clock_warning\":" + (ClockFarOff(m) ? "true" : "false") + "}";
    }
    // No rows give "[]" on one line; otherwise the closing bracket gets its own.
    return o + (o.size() > 1 ? "\n]\n" : "]\n");
}

std::string DownloadsHeaderLine() { return "time\tserial\tfile\trecords\tnew\tclock\n"; }

std::string DownloadLine(const HistDownloadRow& d)
{
    // A row not from a file shows the word download in the file column; the JSON form says this in
    // source and leaves file null.
    return TsvField(d.pcTime) + "\t" + TsvField(d.serial) + "\t" +
           (d.fromFile ? TsvField(d.fileName) : std::string("download")) + "\t" +
           std::to_string(d.records) + "\t" + std::to_string(d.fresh) + "\t" +
           (d.hasClock ? OffsetText(d.clockOffset) : std::string("-")) + "\n";
}

std::string DownloadsJson(const std::vector<HistDownloadRow>& rows)
{
    std::string o = "[";
    for (const HistDownloadRow& d : rows) {
        o += std::string(o.size() > 1 ? ",\n" : "\n") + "{\"time\":" + JsonString(d.pcTime) +
             ",\"serial\":" + JsonString(d.serial) +
             ",\"source\":" + (d.fromFile ? "\"file\"" : "\"download\"") +
             ",\"file\":" + JsonOrNull(d.fromFile, d.fileName) +
             ",\"records\":" + std::to_string(d.records) + ",\"new\":" + std::to_string(d.fresh) +
             ",\"clock_offset\":" + (d.hasClock ? std::to_string(d.clockOffset) : "null") + "}";
    }
    return o + (o.size() > 1 ? "\n]\n" : "]\n");
}
