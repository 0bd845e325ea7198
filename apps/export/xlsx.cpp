// The export's list as an .xlsx workbook, through libxlsxwriter.
#include "export/xlsx.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "export/write.h"
#include "platform/dosfile.h"
#include "platform/safefile.h"

namespace {

enum { Cols = 12 };

const char* const Head[Cols] = {"date_time", "local_time", "kind",  "mg_dl",
                                "mmol_l",    "insulin",    "units", "grams",
                                "event",     "event_name", "meter", "serial"};

struct Sheet {
    lxw_worksheet* ws;
    lxw_format *bold, *when, *tenth;
    size_t width[Cols];
    lxw_error err = LXW_NO_ERROR; // the first a write returned
};

void Note(Sheet* s, lxw_error e)
{
    if (s->err == LXW_NO_ERROR)
        s->err = e;
}

void Wide(Sheet* s, int col, size_t n) { s->width[col] = std::max(s->width[col], n); }

// Empty text is an empty cell, as the CSV's empty field.
void Text(Sheet* s, int row, int col, const std::string& t, lxw_format* f = nullptr)
{
    if (t.empty())
        return;
    Note(s, worksheet_write_string(s->ws, row, col, t.c_str(), f));
    Wide(s, col, t.size());
}

// The number as the CSV shows it (rounded alike), not more exactly.
void Number(Sheet* s, int row, int col, const char* fmt, double v, lxw_format* f = nullptr)
{
    char buf[32];
    snprintf(buf, sizeof buf, fmt, v);
    Note(s, worksheet_write_number(s->ws, row, col, strtod(buf, nullptr), f));
    Wide(s, col, strlen(buf));
}

// Header fields come from the file and the sheet is XML: anything but
// printable ASCII becomes '?', as in the CSV.
std::string Printable(const std::string& t)
{
    std::string o;
    for (char c : t)
        o += c >= ' ' && c <= '~' ? c : '?';
    return o;
}

void Rows(Sheet* s, const ExpDump& dump, int* row)
{
    std::string serial = Printable(dump.serial);
    const char* meter = dump.profile ? "Profile" : "One Touch 2";
    for (const ExpRec& r : dump.recs) {
        int y = ++*row;
        Text(s, y, 0, IsoTime(r));
        lxw_datetime dt = {r.y, r.mo, r.d, r.h, r.mi, double(r.s)};
        Note(s, worksheet_write_datetime(s->ws, y, 1, &dt, s->when));
        Wide(s, 1, strlen("yyyy-mm-dd hh:mm:ss"));
        Text(s, y, 2, ExpKindName(r.kind));
        if (r.hasGlucose) {
            Number(s, y, 3, "%.0f", r.mgdl);
            Number(s, y, 4, "%.1f", r.mmol, s->tenth);
        }
        if (r.kind == ExpInsulin)
            Text(s, y, 5, InsulinText(r.insulinType));
        if (r.kind == ExpBolus)
            Text(s, y, 5, "Bolus");
        if (r.hasUnits) {
            if (r.kind == ExpBolus)
                Number(s, y, 6, "%.1f", r.units, s->tenth);
            else
                Number(s, y, 6, "%.0f", r.units);
        }
        if (r.hasGrams)
            Number(s, y, 7, "%.0f", r.grams);
        if (r.event >= 0) {
            Number(s, y, 8, "%.0f", r.event);
            Text(s, y, 9, EventText(dump, r.event));
        }
        Text(s, y, 10, meter);
        Text(s, y, 11, serial);
    }
}

// The sheet of dumps into wb; the first error of a write.
lxw_error Fill(lxw_workbook* wb, const std::vector<ExpDump>& dumps)
{
    Sheet s{};
    s.ws = workbook_add_worksheet(wb, "readings");
    s.bold = workbook_add_format(wb);
    s.when = workbook_add_format(wb);
    s.tenth = workbook_add_format(wb);
    if (!s.ws || !s.bold || !s.when || !s.tenth)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    format_set_bold(s.bold);
    format_set_num_format(s.when, "yyyy-mm-dd hh:mm:ss");
    format_set_num_format(s.tenth, "0.0");
    for (int c = 0; c < Cols; ++c)
        Text(&s, 0, c, Head[c], s.bold);
    int row = 0;
    for (const ExpDump& d : dumps)
        Rows(&s, d, &row);
    worksheet_freeze_panes(s.ws, 1, 0);
    // A character more than the text, for the bold header and the margin.
    for (int c = 0; c < Cols; ++c)
        Note(&s, worksheet_set_column(s.ws, c, c, double(s.width[c] + 1), nullptr));
    return s.err;
}

} // namespace

bool WriteXlsx(const std::vector<ExpDump>& dumps, const char* path, std::string* why)
{
    // libxlsxwriter writes to a name: it gets the temporary's, which
    // SafeCommit then renames over path.
    SafeFile sf{};
    int e = SafeOpen(&sf, path);
    if (e) {
        *why = e == DosNotFile ? "not a regular file" : strerror(e);
        return false;
    }
    lxw_workbook* wb = workbook_new(sf.temp);
    if (!wb) {
        SafeAbandon(&sf);
        *why = strerror(ENOMEM);
        return false;
    }
    lxw_error le = Fill(wb, dumps);
    errno = 0;
    lxw_error closed = workbook_close(wb); // frees wb whatever it returns
    // A failed write or create says why in errno, as the library's own
    // message on standard error does.
    int sys = errno;
    if (le != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        SafeAbandon(&sf);
        *why = le == LXW_NO_ERROR && sys ? strerror(sys) : lxw_strerror(le ? le : closed);
        return false;
    }
    e = SafeCommit(&sf);
    if (e) {
        *why = strerror(e);
        return false;
    }
    return true;
}
