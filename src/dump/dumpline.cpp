// The dump line format: quoted fields, the header, checksums and the
// record parser.
#include "dump/dumpline.h"

#include <cstdio>
#include <cstring>

#include "dump/buffer.h"
#include "meter/detect.h"
#include "meter/status.h"
#include "base/parsetime.h"
#include "base/convert.h"
#include "base/settings.h"

// Turns stored dump lines into header fields and typed records, and checks their checksums.
// GetQField cuts one quoted field and returns where to go on, so both parsers walk a line by
// feeding each result into the next call. ParseDumpHdr runs ReadDumpHdr on a working copy and
// spreads the outcome over DumpBuffer and MeterStatus, while ParseDumpLine writes only to the
// caller's record and flag. VfyCksum and VfyLineCksum start from the buffer's LineLetter, so
// SetDumpCmd has to match the dump before lines are checked. A mismatch leaves its text in
// CksumDetail until the next one overwrites it.
char CksumDetail[64];

const char* GetQField(const char* text, char* buf, int size)
{
    const char* p = strchr(text, '"');
    if (!p)
        return nullptr;
    ++p;
    int n = 0;
    while (*p && *p != '"') {
        // A field that is too long is refused, not cut: with size 16, the 16th character returns
        // nullptr. buf is then left without a terminator, so callers must not read it.
        if (n >= size - 1)
            return nullptr;
        buf[n++] = *p++;
    }
    buf[n] = 0;
    return *p ? p + 1 : p;
}

// The meters write the record count in three digits, and no dump holds
// more records than the buffer has lines.
enum { CountDigits = 3, MaxCount = MaxDumpLines };

int ReadDumpHdr(const char* hdr, DumpHdrRec* h)
{
    h->FirstRec = 0;
    h->BadCount[0] = 0;
    const char* p = strchr(hdr, ' ');
    if (!p)
        return 0;
    while (*p == ' ')
        ++p;
    const char* digits = p;
    int count = 0;
    while (*p >= '0' && *p <= '9') {
        // Only three digits are added up, so a long run of digits cannot overflow count; p still
        // moves on so that the length test below sees them all.
        if (p - digits < CountDigits)
            count = count * 10 + (*p - '0');
        ++p;
    }
    // "256" passes, "257" fails by value and "0012" by length. No digits at all give count 0 and
    // go on to the fields.
    if (p - digits > CountDigits || count > MaxCount) {
        // kept as written: a 16-bit count would wrap into a plausible one
        snprintf(h->BadCount, sizeof h->BadCount, "%.*s", int(p - digits), digits);
        h->Expected = 0;
        return 0;
    }
    h->Expected = int16_t(count);
    char* dest[7] = {h->SerialNo, h->Language,  h->DateFmt,  h->TimeFmt,
                     h->Units,    h->HdrField6, h->HdrField7};
    for (char* d : dest) {
        // A failing GetQField may already have filled part of its buffer, so the field goes
        // through a scratch array and h keeps its former value.
        char field[DumpFieldSize];
        p = GetQField(p, field, DumpFieldSize);
        if (!p)
            return 0;
        strcpy(d, field);
    }
    h->FirstRec = 1;
    return 1;
}

// The header's places in the buffer and the meter's status.
static_assert(sizeof MeterStatus.SerialNo == DumpFieldSize &&
              sizeof DumpBuffer.HdrField6 == DumpFieldSize);
// The memcpy calls below move whole arrays both ways, so unequal sizes would read or write past an
// end.
static_assert(sizeof DumpBuffer.BadCount == sizeof DumpHdrRec::BadCount);

int ParseDumpHdr(const char* hdr)
{
    DumpBufRec& b = DumpBuffer;
    MeterStatusRec& m = MeterStatus;
    DumpHdrRec h;
    // The working copy starts from the held values because everything is written back even after a
    // failure; fields the parse never reached thus return unchanged.
    h.FirstRec = b.FirstRec;
    h.Expected = b.Expected;
    char* held[] = {m.SerialNo, m.Language,  m.DateFmt,  m.TimeFmt,
                    m.Units,    b.HdrField6, b.HdrField7};
    char* mine[] = {h.SerialNo, h.Language,  h.DateFmt,  h.TimeFmt,
                    h.Units,    h.HdrField6, h.HdrField7};
    for (int i = 0; i < 7; ++i)
        memcpy(mine[i], held[i], DumpFieldSize);
    memcpy(h.BadCount, b.BadCount, sizeof h.BadCount);
    int ok = ReadDumpHdr(hdr, &h);
    b.FirstRec = h.FirstRec;
    b.Expected = h.Expected;
    for (int i = 0; i < 7; ++i)
        memcpy(held[i], mine[i], DumpFieldSize);
    memcpy(b.BadCount, h.BadCount, sizeof b.BadCount);
    return ok;
}

uint16_t DumpSum(const char* text, int len, int index)
{
    return DumpSumFor(DumpBuffer.LineLetter, text, len, index);
}

uint16_t DumpSumFor(char letter, const char* text, int len, int index)
{
    uint16_t sum;
    // For letter 'P' (80) the header starts at 80 and a record at 112. A record that still begins
    // with 'P' starts at 0, as the loop counts that letter itself.
    if (index == 0)
        sum = uint16_t(letter);
    else if (text[0] == letter)
        sum = 0;
    else
        sum = uint16_t(letter + 32);
    for (int i = 0; i < len; ++i)
        sum = uint16_t(sum + (signed char)text[i]);
    return sum;
}

int VfyCksum(int len, int index) { return VfyLineCksum(DumpBuffer.Lines[index], len, index); }

int VfyLineCksum(const char* line, int len, int index)
{
    if (!Settings.checksum)
        return 0;
    return CheckLineSum(line, len, index, DumpBuffer.LineLetter, CksumDetail);
}

int CheckLineSum(const char* line, int len, int index, char letter, char* detail)
{
    // The last five characters are a blank and four hex digits. With letter 'P', record "AB 00F3"
    // has length 7, so "AB" is summed: 112 + 65 + 66 = 243, which is 00F3.
    if (len < 5) {
        strcpy(detail, "Record is too short.");
        return 1;
    }
    char comp[8];
    snprintf(comp, sizeof comp, "%04X", DumpSumFor(letter, line, len - 5, index));
    const char* read = line + len - 4;
    if (AsciiEq(comp, read))
        return 0;
    snprintf(detail, sizeof CksumDetail, "Computed %s; read %s.", comp, read);
    return 1;
}

bool DecimalForm(const char* v)
{
    auto bd = [](char c) { return c == ' ' || (c >= '0' && c <= '9'); };
    // The tests stop at the first failure, so a short text is never read past its terminator. "
    // 5.6" is decimal form, "105" is not.
    return bd(v[0]) && bd(v[1]) && v[2] == '.';
}

static void LowerTail(char* day)
{
    // Testing day[i - 1] ends the loop at the terminator, so an empty or one-letter day is not
    // overrun.
    for (int i = 1; i <= 2 && day[i - 1]; ++i)
        if (day[i] >= 'A' && day[i] <= 'Z')
            day[i] = char(day[i] + 32);
}

void NoteProfile(bool profile)
{
    if (profile && Settings.meter == MeterUnknown)
        Settings.meter = MeterProfile;
}

int ParseDumpLine(const char* line, const DumpLineWay& way, DumpRec* rec, bool* profile)
{
    DumpRec& r = *rec;
    const DumpRec* saved = way.match;
    int strip = way.strip;
    if (profile)
        *profile = false;
    const char* p = GetQField(line, r.Day, DumpFieldSize);
    if (!p)
        return DlBad;
    if (saved && !AsciiEq(r.Day, saved->Day))
        return DlBad;
    p = GetQField(p, r.Date, DumpFieldSize);
    if (!p)
        return DlBad;
    if (saved && strcmp(r.Date, saved->Date) != 0)
        return DlBad;
    p = GetQField(p, r.Time, DumpFieldSize);
    if (!p)
        return DlBad;
    // "08:25:00   " becomes "08:25   ". This comes before the comparison, so a saved record must
    // have been read with the same strip setting.
    if (strip && strlen(r.Time) >= 8 && strncmp(r.Time + 5, ":00", 3) == 0)
        memmove(r.Time + 5, r.Time + 8, strlen(r.Time + 8) + 1);
    if (saved && strcmp(r.Time, saved->Time) != 0)
        return DlBad;
    p = GetQField(p, r.Reading, DumpFieldSize);
    if (!p)
        return DlBad;
    LowerTail(r.Day);

    if (*p != ',')
        return DlBad;
    ++p;
    while (*p == ' ')
        ++p;
    if (!*p)
        return DlBad;
    bool neg = false;
    if (*p == '+' || *p == '-')
        neg = *p++ == '-';
    int16_t ev = ScanDec(p, &p);
    r.Event = neg ? int16_t(-ev) : ev;
    // A minus sign therefore passes only in front of zero.
    if (r.Event < 0 || r.Event > 15)
        return DlBad;

    if (way.minutes) {
        const char* t = r.Time;
        char msg[80] = "";
        int m = ParseTime(&t, msg);
        if (m < 0)
            return DlBad;
        r.Minutes = int16_t(m);
    }

    const char* rd = r.Reading;
    // val is null for a reading under two characters. Each case checks rd[1] before using val, so
    // the null never reaches DecimalForm or CvtNum.
    const char* val = rd[0] && rd[1] ? rd + 2 : nullptr;
    int result;
    switch (rd[0]) {
    case ' ':
        // Tested before the second character, because the 'H' there would otherwise make the line
        // bad.
        if (AsciiEq(rd, " HIGH ")) {
            r.Kind = r.Status = KindHigh;
            return DlHigh;
        }
        if (rd[1] != ' ')
            return DlBad;
        r.Kind = r.Status = KindGlucose;
        result = DlWhole;
        break;
    case '!':
        if (rd[1] != ' ')
            return DlBad;
        if (strncmp(rd + 2, "HIGH", 4) == 0) {
            r.Kind = r.Status = KindStripHigh;
            return DlStripHigh;
        }
        r.Kind = r.Status = KindCheckStrip;
        result = DecimalForm(val) ? DlDecimal : DlWhole;
        break;
    case 'C':
    case 'K':
        if (rd[1] != ' ')
            return DlBad;
        r.Kind = r.Status = KindCheckSol;
        result = DecimalForm(val) ? DlDecimal : DlWhole;
        break;
    case 'I':
        if (rd[1] != ' ')
            return DlBad;
        // The decimal test must come first, since "05.2" also starts with '0': "I 05.2" is a
        // bolus, "I 045" a carb and "I  12" insulin.
        if (DecimalForm(val))
            r.Kind = KindBolus;
        else if (val[0] == '0' || val[0] == '1')
            r.Kind = KindCarb;
        else
            r.Kind = KindInsulin;
        r.Status = r.Kind;
        // Set before the value is converted, so an insulin line with an unreadable number still
        // reports a Profile.
        if (profile)
            *profile = true;
        result = DlWhole;
        break;
    case 'M':
        if (rd[1] != 'M')
            return DlBad;
        r.Kind = r.Status = KindGlucose;
        result = DlDecimal;
        break;
    default: return DlBad;
    }

    double num = 0;
    char stop = 0;
    if (CvtNum(val, &num, nullptr, &stop)) {
        r.Value = num;
        return result;
    }
    // Kind keeps what the marker said and only Status turns into the meter error, so the two
    // differ here.
    if (stop == '?') {
        r.Value = num;
        r.Status = KindMeterErr;
        return DlMeterErr;
    }
    r.Value = 0;
    return DlBad;
}
