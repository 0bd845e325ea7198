// Rows go out as they come (constant memory: a row is flushed to the
// library's temporary when the next begins), so a sheet of any length costs
// the same memory; the column widths, known only at the end, go into the
// sheet's header part, which the library writes at the close.
#include "export/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "export/csv.h"
#include "export/fields.h"
#include "reading/flag.h"

namespace {

void Note(XlsxSheet* x, lxw_error e)
{
    if (x->err == LXW_NO_ERROR)
        x->err = e;
}

void Wide(XlsxSheet* x, int col, size_t n) { x->width[col] = std::max(x->width[col], n); }

// Empty text is an empty cell, as the CSV's empty field.
void Text(XlsxSheet* x, int col, const std::string& t, lxw_format* f = nullptr)
{
    if (t.empty())
        return;
    Note(x, worksheet_write_string(x->ws, x->row, lxw_col_t(col), t.c_str(), f));
    Wide(x, col, t.size());
}

// The number as the CSV shows it (rounded alike), not more exactly.
void Number(XlsxSheet* x, int col, const char* fmt, double v, lxw_format* f = nullptr)
{
    std::string t = Num(fmt, v);
    Note(x, worksheet_write_number(x->ws, x->row, lxw_col_t(col), strtod(t.c_str(), nullptr), f));
    Wide(x, col, t.size());
}

} // namespace

// The date cell's serial number: whole days as the library counts them
// (its epoch and 1900's leap day), and the time of day as the smallest
// decimal of 16 digits not below its exact fraction of a day. The library
// prints numbers with 16 significant digits, and LibreOffice shows a time
// printed a hair below its second as the second before (23:05 as
// 23:04:59); above it by less than a microsecond, every spreadsheet shows
// the second itself.
double XlsxSerial(const WallTime& w)
{
    lxw_datetime date = {w.y, w.mo, w.d, 0, 0, 0};
    double days = lxw_datetime_to_excel_datetime(&date);
    long long secs = w.h * 3600LL + w.mi * 60LL + w.s;
    char whole[32];
    int digits = snprintf(whole, sizeof whole, "%.0f", days);
    int frac = 16 - digits;
    if (secs <= 0 || secs >= 86400 || days < 1 || frac < 1)
        return days + double(secs) / 86400;
    unsigned __int128 scale = 1;
    for (int k = 0; k < frac; ++k)
        scale *= 10;
    unsigned long long part = (unsigned long long)((secs * scale + 86399) / 86400);
    char text[64];
    snprintf(text, sizeof text, "%s.%0*llu", whole, frac, part);
    double v = strtod(text, nullptr);
    // where doubles are coarser than the decimals (from 2079 on), the
    // nearest one may print as the decimal below: the next one up does not
    char back[64];
    snprintf(back, sizeof back, "%.*f", frac, v);
    if (strlen(back) == strlen(text) && strcmp(back, text) < 0)
        v = nextafter(v, INFINITY);
    return v;
}

namespace {

int Cols(const XlsxSheet* x) { return CsvCols + (x->flags & CsvClock ? CsvHistCols : 0); }

} // namespace

bool XlsxBegin(XlsxSheet* x, const char* file, int flags, std::string* why)
{
    *x = XlsxSheet{};
    x->flags = flags;
    lxw_workbook_options opt = {};
    opt.constant_memory = LXW_TRUE;
    opt.use_zip64 = LXW_TRUE;
    // the rows wait in the library's temporaries beside the file, on its
    // disk, rather than in a /tmp that may be memory
    std::string folder(file);
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    opt.tmpdir = folder.data();
    x->wb = workbook_new_opt(file, &opt);
    if (!x->wb) {
        *why = strerror(ENOMEM);
        return false;
    }
    x->ws = workbook_add_worksheet(x->wb, "readings");
    x->bold = workbook_add_format(x->wb);
    x->when = workbook_add_format(x->wb);
    x->tenth = workbook_add_format(x->wb);
    if (!x->ws || !x->bold || !x->when || !x->tenth) {
        x->err = LXW_ERROR_MEMORY_MALLOC_FAILED;
        return true; // said at the end, when the workbook is closed
    }
    format_set_bold(x->bold);
    format_set_num_format(x->when, "yyyy-mm-dd hh:mm:ss");
    format_set_num_format(x->tenth, "0.0");
    for (int c = 0; c < Cols(x); ++c)
        Text(x, c, CsvHead[c], x->bold);
    return true;
}

void XlsxRow(XlsxSheet* x, const Reading& r, const ExportTime& t)
{
    if (!x->ws)
        return;
    ++x->row;
    Text(x, 0, IsoTime(t));
    Note(x, worksheet_write_number(x->ws, x->row, 1, XlsxSerial(t.local), x->when));
    Wide(x, 1, strlen("yyyy-mm-dd hh:mm:ss"));
    Text(x, 2, ReadingKindName(r.kind));
    if (r.hasValue) {
        Number(x, 3, "%.0f", r.mgdl);
        Number(x, 4, "%.1f", MmolOf(r), x->tenth);
    }
    Text(x, 5, InsulinColumn(r));
    if (r.hasAmount) {
        if (r.kind == RdCarb)
            Number(x, 7, "%.0f", r.amount);
        else if (r.kind == RdBolus)
            Number(x, 6, "%.1f", r.amount, x->tenth);
        else
            Number(x, 6, "%.0f", r.amount);
    }
    if (r.event >= 0) {
        Number(x, 8, "%.0f", r.event);
        Text(x, 9, EventText(r.profile, r.event));
    }
    Text(x, 10, MeterName(r.profile));
    Text(x, 11, AsciiOnly(r.serial));
    if (x->flags & CsvClock) {
        Text(x, 12, ClockText(t));
        Text(x, 13, FlagName(r.flag));
        Text(x, 14, AsciiOnly(r.flagReason)); // a cell of text: no formula
    }
}

bool XlsxEnd(XlsxSheet* x, std::string* why)
{
    if (!x->wb)
        return false;
    if (x->ws) {
        worksheet_freeze_panes(x->ws, 1, 0);
        // A character more than the text, for the bold header and the margin.
        for (int c = 0; c < Cols(x); ++c)
            Note(x, worksheet_set_column(x->ws, lxw_col_t(c), lxw_col_t(c), double(x->width[c] + 1),
                                         nullptr));
    }
    errno = 0;
    lxw_error closed = workbook_close(x->wb); // frees wb whatever it returns
    x->wb = nullptr;
    x->ws = nullptr;
    // A failed write or create says why in errno, as the library's own
    // message on standard error does.
    int sys = errno;
    lxw_error le = lxw_error(x->err);
    if (le != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        *why = le == LXW_NO_ERROR && sys ? strerror(sys) : lxw_strerror(le ? le : closed);
        return false;
    }
    return true;
}
