// The logbook: a row for every day of the period, as a paper logbook has
// one (a day without records stays a blank row, so the gaps show), the
// readings of each slot of the day stacked in its cell, a Profile's insulin
// and carbohydrate in columns of their own.
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "dump/fields.h"
#include "graph/recrow.h"
#include "reading/flag.h"
#include "report/pdf_draw.h"
#include "report/stats.h"

namespace {

// Draws the period as a table with a row per calendar day, broken over pages. PdfLogbook fixes the
// columns, then walks the days and the time-sorted records in step, and MakeEntry turns each
// record into an Entry in one of the day's cells. For a row, Need measures what is left, DrawRow
// moves each cell's next past what fits and paints the background and date, and DrawEntries draws
// the entries just passed. Book carries the geometry, the shared note layouts and the row rules,
// which EndPage strokes before it shows the page.
const double Margin = 40, Pad = 2;

// h is the text line plus the note, the same steps DrawEntries takes down the cell. note is
// borrowed from Book's notes and is not freed with the entry.
struct Entry {
    std::string text;
    PdfRgb rgb;
    int style;
    PangoLayout* note = nullptr; // kind and event name under it, or none
    double h = 0;
};

// next outlives a page break, so the following page goes on where this one stopped.
struct Cell {
    std::vector<Entry> e;
    size_t next = 0; // the first entry not yet drawn
};

// The slots are columns 0 to RepSlots - 1, so the treatment columns follow them directly and
// MaxCols is RepSlots + 2.
enum { ColInsulin = RepSlots, ColCarb, MaxCols };

struct Book {
    PdfCtx* c;
    const ReportData* data;
    bool treatments; // the insulin and carbohydrate columns
    bool dry;        // the pages counted, nothing drawn
    int cols;
    // Column k starts at colX[k + 1] and ends at colX[k + 2]; colX[0] is the date's.
    double colX[MaxCols + 2]; // the date column, then each column's left edge, then the right
    double top, bottom;       // the rows' room on a page
    std::map<std::string, PangoLayout*> notes; // one laid-out layout per note text
    std::vector<double> rules;                 // under each row of the page, stroked as one path
};

std::string Hm(const WallTime& r)
{
    char t[8];
    snprintf(t, sizeof t, "%02d:%02d", r.h, r.mi);
    return t;
}

// The insulin type's name ("Reg.", ..., "60/40"; "type 12" for 12-15).
std::string InsulinText(int type)
{
    return type >= 0 && type < 12 ? InsulinNames[type] : "type " + std::to_string(type);
}

// A whole amount is shown without a decimal: 12 gives "12", 1.5 gives "1.5".
std::string Amount(double v)
{
    char t[24];
    if (v == std::floor(v))
        snprintf(t, sizeof t, "%.0f", v);
    else
        snprintf(t, sizeof t, "%.1f", v);
    return t;
}

// The copy takes over the font, width and wrapping of the PdfEvent layout as they are now, so
// PdfLogbook must set the width before the first call. The map owns the layouts until PdfLogbook
// releases them.
PangoLayout* Note(Book* b, const std::string& text)
{
    auto it = b->notes.find(text);
    if (it != b->notes.end())
        return it->second;
    PangoLayout* l = pango_layout_copy(b->c->lay[PdfEvent]);
    pango_layout_set_text(l, text.data(), int(text.size()));
    b->notes[text] = l;
    return l;
}

// The record as its cell shows it; col gets its column.
Entry MakeEntry(Book* b, const RepRec& rr, int* col)
{
    const Reading& r = rr.rec;
    const bool mm = b->data->mmol;
    Entry e;
    e.text = Hm(rr.at);
    e.rgb = PdfGrey;
    e.style = PdfEntry;
    std::string note;
    *col = 0;
    while (*col < RepSlots - 1 && rr.at.h >= RepSlotStart[*col + 1])
        ++*col;
    switch (r.kind) {
    case RdGlucose:
        if (r.hasValue) {
            // the range of the shares and the bar, in their colour
            int range = RepRange(r, b->data->target);
            e.text += " " + RepValueText(PdfShown(r, mm), mm);
            e.rgb = PdfRange[range].ink;
            e.style = range == 2 ? PdfEntry : PdfEntryBold;
        }
        break;
    case RdHigh:
        e.text += " HIGH";
        e.rgb = PdfRange[RepRange(r, b->data->target)].ink;
        e.style = PdfEntryBold;
        break;
    case RdInsulin:
    case RdBolus:
        *col = ColInsulin;
        e.rgb = PdfBlack;
        e.text += " " + (r.kind == RdInsulin ? InsulinText(r.insulinType) : "bolus");
        if (r.hasAmount)
            e.text += " " + Amount(r.amount) + " U";
        break;
    case RdCarb:
        *col = ColCarb;
        e.rgb = PdfBlack;
        if (r.hasAmount)
            e.text += " " + Amount(r.amount) + " g";
        break;
    default: // the checks and meter errors: shown, greyed, for what they are
        if (r.hasValue)
            e.text += " " + RepValueText(PdfShown(r, mm), mm);
        else if (r.kind == RdStripHigh)
            e.text += " HIGH";
        note = r.kind == RdMeterErr ? "meter error" : ReadingKindName(r.kind);
        break;
    }
    // set aside by the history: greyed, with why and the reason given
    if (r.flag != FlagNone) {
        e.rgb = PdfGrey;
        e.style = PdfEntry;
        std::string why = std::string("set aside: ") + FlagName(r.flag);
        if (!r.flagReason.empty())
            why += " (" + r.flagReason + ")";
        note = why + (note.empty() ? "" : ", ") + note;
    }
    if (!rr.eventName.empty())
        note += (note.empty() ? "" : ", ") + rr.eventName;
    // several meters: each record marked with its own
    if (b->data->meters.size() > 1 && size_t(rr.meter) < b->data->meters.size())
        note += (note.empty() ? "" : ", ") + b->data->meters[size_t(rr.meter)].serial;
    e.h = b->c->lineH[PdfEntry];
    if (!note.empty()) {
        e.note = Note(b, note);
        int w, h;
        pango_layout_get_size(e.note, &w, &h);
        e.h += double(h) / PANGO_SCALE;
    }
    return e;
}

// The height of the fullest cell's undrawn entries. 0 means nothing is left, which is also the
// answer for a blank day.
double Need(const Cell* cells, int n)
{
    double need = 0;
    for (int k = 0; k < n; ++k) {
        double sum = 0;
        for (size_t i = cells[k].next; i < cells[k].e.size(); ++i)
            sum += cells[k].e[i].h;
        need = sum > need ? sum : need;
    }
    return need;
}

void Header(Book* b)
{
    PdfCtx* c = b->c;
    const ReportData& d = *b->data;
    double y = Margin - 4;
    double hh = 2 * c->lineH[PdfSmall] + 2 * Pad;
    b->top = y + c->lineH[PdfHead] + 6 + hh;
    if (b->dry)
        return;
    DrawPageFrame(c, d);
    PdfSetRgb(c, PdfBlack);
    PdfShow(c, PdfHead, "Logbook", Margin, y);
    PdfSetRgb(c, PdfGrey);
    std::string right = d.title + "    " + PdfDate(d.fromY, d.fromMo, d.fromD) + " to " +
                        PdfDate(d.toY, d.toMo, d.toD) + "    " + PdfUnits(d.mmol);
    PdfShow(c, PdfSmall, right, c->w - Margin, y + 3, PdfRight);
    y += c->lineH[PdfHead] + 6;
    cairo_set_source_rgb(c->cr, 0.92, 0.92, 0.92);
    cairo_rectangle(c->cr, Margin, y, c->w - 2 * Margin, hh);
    cairo_fill(c->cr);
    PdfSetRgb(c, PdfBlack);
    PdfShow(c, PdfSmallBold, "Date", b->colX[0] + Pad, y + Pad);
    for (int k = 0; k < b->cols; ++k) {
        double x = b->colX[k + 1] + Pad;
        std::string name, hours;
        if (k < RepSlots) {
            name = RepSlotName[k];
            if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
                name[0] = char(name[0] - 'a' + 'A');
            char t[16];
            snprintf(t, sizeof t, "%d-%d h", RepSlotStart[k], RepSlotStart[k + 1]);
            hours = t;
        } else {
            name = k == ColInsulin ? "Insulin" : "Carbs";
            hours = k == ColInsulin ? "type, units" : "grams";
        }
        PdfSetRgb(c, PdfBlack);
        PdfShow(c, PdfSmallBold, name, x, y + Pad);
        PdfSetRgb(c, PdfGrey);
        PdfShow(c, PdfSmall, hours, x, y + Pad + c->lineH[PdfSmall]);
    }
}

// The columns' rules from the header's top to y, and the page is done.
void EndPage(Book* b, double y)
{
    PdfCtx* c = b->c;
    if (b->dry) {
        b->rules.clear();
        return;
    }
    double headTop = b->top - 2 * c->lineH[PdfSmall] - 2 * Pad;
    PdfSetRgb(c, PdfLightGrey);
    cairo_set_line_width(c->cr, 0.4);
    for (double ry : b->rules) {
        cairo_move_to(c->cr, Margin, ry);
        cairo_line_to(c->cr, c->w - Margin, ry);
    }
    cairo_stroke(c->cr);
    b->rules.clear();
    cairo_set_line_width(c->cr, 0.5);
    for (int k = 1; k <= b->cols; ++k) {
        cairo_move_to(c->cr, b->colX[k], headTop);
        cairo_line_to(c->cr, b->colX[k], y);
    }
    cairo_stroke(c->cr);
    PdfSetRgb(c, PdfGrey);
    cairo_rectangle(c->cr, Margin, headTop, c->w - 2 * Margin, y - headTop);
    cairo_stroke(c->cr);
    cairo_show_page(c->cr);
}

void NewPage(Book* b, double* y)
{
    // Counted up first, because Header prints the number; Header also sets top, which is read
    // after it.
    ++b->c->page;
    Header(b);
    *y = b->top;
}

// The entries of each cell from its next that fit in room, drawn from y.
double DrawRow(Book* b, Cell* cells, const std::string& date, const std::string& weekday,
               bool shade, double y, double room)
{
    PdfCtx* c = b->c;
    double used = 0;
    for (int k = 0; k < b->cols; ++k) {
        double sum = 0;
        Cell& cell = cells[k];
        for (; cell.next < cell.e.size() && sum + cell.e[cell.next].h <= room; ++cell.next)
            sum += cell.e[cell.next].h;
        used = sum > used ? sum : used;
    }
    double h = (used > c->lineH[PdfEntry] ? used : c->lineH[PdfEntry]) + 2 * Pad;
    if (b->dry)
        return h;
    if (shade) {
        cairo_set_source_rgb(c->cr, 0.965, 0.965, 0.965);
        cairo_rectangle(c->cr, Margin, y, c->w - 2 * Margin, h);
        cairo_fill(c->cr);
    }
    PdfSetRgb(c, PdfBlack);
    double dx = b->colX[0] + Pad;
    dx += PdfShow(c, PdfSmallBold, date, dx, y + Pad + 0.5);
    PdfSetRgb(c, PdfGrey);
    PdfShow(c, PdfSmall, weekday, dx + 3, y + Pad + 0.5);
    return h;
}

// The entries themselves: drawn apart from DrawRow's counting so that a
// row split over pages draws each entry once.
void DrawEntries(Book* b, Cell* cells, const size_t* from, double y)
{
    PdfCtx* c = b->c;
    if (b->dry)
        return;
    for (int k = 0; k < b->cols; ++k) {
        double ey = y + Pad, x = b->colX[k + 1] + Pad;
        for (size_t i = from[k]; i < cells[k].next; ++i) {
            const Entry& e = cells[k].e[i];
            PdfSetRgb(c, e.rgb);
            PdfShow(c, e.style, e.text, x, ey);
            ey += c->lineH[PdfEntry];
            if (e.note) {
                PdfSetRgb(c, PdfGrey);
                cairo_move_to(c->cr, x, ey);
                pango_cairo_show_layout(c->cr, e.note);
                int w, h;
                pango_layout_get_size(e.note, &w, &h);
                ey += double(h) / PANGO_SCALE;
            }
        }
    }
}

// One list of records, oldest first, walked a day at a time.
struct DayRecs {
    const std::vector<RepRec>* recs;
    size_t next = 0;
    int64_t DayAt(size_t k) const
    {
        const WallTime& at = (*recs)[k].at;
        return DaysFromCivil(at.y, at.mo, at.d);
    }
    void Skip(int64_t day)
    {
        while (next < recs->size() && DayAt(next) < day)
            ++next;
    }
    const RepRec* On(int64_t day) const
    {
        return next < recs->size() && DayAt(next) == day ? &(*recs)[next] : nullptr;
    }
};

// The logbook's pages from the one after c->page; the number of them.
int Logbook(PdfCtx* c, const ReportData& data, bool dry)
{
    Book b;
    b.c = c;
    b.data = &data;
    b.dry = dry;
    b.treatments = false;
    for (const RepMeter& m : data.meters)
        b.treatments = b.treatments || m.profile;
    for (const auto* recs : {&data.recs, &data.setAside})
        for (const RepRec& r : *recs)
            b.treatments = b.treatments || r.rec.kind == RdInsulin || r.rec.kind == RdBolus ||
                           r.rec.kind == RdCarb;
    b.cols = b.treatments ? int(MaxCols) : int(RepSlots);
    const double dateW = 72, insulinW = 74, carbW = 50;
    double slotW =
        (c->w - 2 * Margin - dateW - (b.treatments ? insulinW + carbW : 0)) / int(RepSlots);
    b.colX[0] = Margin;
    b.colX[1] = Margin + dateW;
    for (int k = 0; k < b.cols; ++k)
        b.colX[k + 2] = b.colX[k + 1] + (k < RepSlots ? slotW : k == ColInsulin ? insulinW : carbW);
    b.bottom = c->h - Margin;
    double noteW = b.treatments && carbW < slotW ? carbW : slotW;
    pango_layout_set_width(c->lay[PdfEvent], int((noteW - 2 * Pad) * PANGO_SCALE));
    pango_layout_set_wrap(c->lay[PdfEvent], PANGO_WRAP_WORD_CHAR);

    static const char* const weekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    int64_t first = DaysFromCivil(data.fromY, data.fromMo, data.fromD);
    int64_t last = DaysFromCivil(data.toY, data.toMo, data.toD);
    if (data.bookTo >= data.bookFrom) {
        first = data.bookFrom;
        last = data.bookTo;
    }
    // the records that count and those set aside, merged by time (the
    // counted first in a second)
    DayRecs counted{&data.recs}, aside{&data.setAside};
    double y = 0;
    const int start = c->page;
    c->page = start + 1;
    Header(&b);
    y = b.top;
    for (int64_t day = first; day <= last; ++day) {
        Cell cells[MaxCols];
        counted.Skip(day);
        aside.Skip(day);
        for (;;) {
            const RepRec* a = counted.On(day);
            const RepRec* s = aside.On(day);
            if (!a && !s)
                break;
            bool takeA = a && (!s || WallSeconds(a->at) <= WallSeconds(s->at));
            const RepRec& rr = takeA ? *a : *s;
            ++(takeA ? counted : aside).next;
            int col;
            Entry e = MakeEntry(&b, rr, &col);
            if (col < b.cols)
                cells[col].e.push_back(std::move(e));
        }
        int dy, dmo, dd;
        CivilFromDays(day, &dy, &dmo, &dd);
        std::string date = PdfDate(dy, dmo, dd);
        const char* weekday = weekdays[((day + 4) % 7 + 7) % 7];
        bool shade = (day - first) % 2 == 1;
        for (;;) {
            double need = Need(cells, b.cols);
            double rowH = (need > c->lineH[PdfEntry] ? need : c->lineH[PdfEntry]) + 2 * Pad;
            if (y + rowH > b.bottom && y > b.top) {
                EndPage(&b, y);
                NewPage(&b, &y);
                continue;
            }
            size_t from[MaxCols];
            for (int k = 0; k < b.cols; ++k)
                from[k] = cells[k].next;
            double h = DrawRow(&b, cells, date, weekday, shade, y, b.bottom - y - 2 * Pad);
            DrawEntries(&b, cells, from, y);
            y += h;
            b.rules.push_back(y);
            if (Need(cells, b.cols) == 0)
                break;
            // a day too long for a whole page goes on over the next
            EndPage(&b, y);
            NewPage(&b, &y);
        }
    }
    EndPage(&b, y);
    for (auto& n : b.notes)
        g_object_unref(n.second);
    pango_layout_set_width(c->lay[PdfEvent], -1);
    int pages = c->page - start;
    if (dry)
        c->page = start;
    return pages;
}

} // namespace

void PdfLogbook(PdfCtx* c, const ReportData& data) { Logbook(c, data, false); }

int PdfLogbookPages(PdfCtx* c, const ReportData& data) { return Logbook(c, data, true); }
