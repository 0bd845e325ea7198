// The clinic pages' frame: a page's title line and number, sections and
// tables flowing from page to page.
#include "report/pdf_clinic.h"

#include <cairo-pdf.h>

namespace {

// Lays out text and tables down as many pages as they need. FlowRoom keeps the open page if the
// height fits; otherwise it ends that page and calls Begin, which sets y back to the top.
// PdfClinic passes one PdfFlow through its sections in turn, so a section can start partway down a
// page. PdfClinicPages runs the same drawing on a surface that keeps nothing.
const double Margin = 40;

void Begin(PdfFlow* f)
{
    PdfCtx* c = f->c;
    const ReportData& d = *f->data;
    // Raised before DrawPageFrame, which prints c->page in the foot.
    ++c->page;
    PdfSetRgb(c, PdfGrey);
    std::string right = d.title + "    " + PdfDate(d.fromY, d.fromMo, d.fromD) + " to " +
                        PdfDate(d.toY, d.toMo, d.toD) + "    " + PdfUnits(d.mmol);
    PdfShow(c, PdfSmall, right, c->w - Margin, Margin - 4, PdfRight);
    DrawPageFrame(c, d);
    f->top = Margin + c->lineH[PdfSmall];
    f->bottom = c->h - Margin;
    f->y = f->top;
    f->open = true;
}

} // namespace

double FlowWidth(const PdfFlow* f) { return f->c->w - 2 * Margin; }

void FlowEnd(PdfFlow* f)
{
    if (!f->open)
        return;
    cairo_show_page(f->c->cr);
    f->open = false;
}

// Begins one new page with no second check, so h should not exceed bottom - top.
void FlowRoom(PdfFlow* f, double h)
{
    if (f->open && f->y + h <= f->bottom)
        return;
    FlowEnd(f);
    Begin(f);
}

void FlowGap(PdfFlow* f, double h)
{
    // A gap at the top of a page would separate nothing, so it is dropped.
    if (f->open && f->y > f->top)
        f->y += h;
}

void FlowHeading(PdfFlow* f, const std::string& text, double need)
{
    FlowGap(f, 12);
    FlowRoom(f, f->c->lineH[PdfHead] + 4 + need);
    PdfSetRgb(f->c, PdfBlack);
    PdfShow(f->c, PdfHead, text, Margin, f->y);
    f->y += f->c->lineH[PdfHead] + 4;
}

void FlowLine(PdfFlow* f, int style, const std::string& text, PdfRgb rgb, double indent)
{
    FlowRoom(f, f->c->lineH[style]);
    PdfSetRgb(f->c, rgb);
    PdfShow(f->c, style, text, Margin + indent, f->y);
    f->y += f->c->lineH[style];
}

static void Row(PdfFlow* f, const std::vector<FlowCol>& cols, const std::vector<std::string>& cells,
                const std::vector<PdfRgb>& rgb, int style)
{
    for (size_t k = 0; k < cells.size() && k < cols.size(); ++k) {
        PdfSetRgb(f->c, k < rgb.size() ? rgb[k] : PdfBlack);
        PdfShow(f->c, style, cells[k], Margin + cols[k].x, f->y, cols[k].align);
    }
    // The extra point matches lh in FlowTable, which checks the room; Row does not.
    f->y += f->c->lineH[style] + 1;
}

void FlowTable(PdfFlow* f, const std::vector<FlowCol>& cols, const std::vector<std::string>& head,
               const std::vector<FlowRow>& rows)
{
    double lh = f->c->lineH[PdfSmall] + 1;
    // Room for the header and one row, so the header is not left alone at the foot.
    FlowRoom(f, 2 * lh);
    Row(f, cols, head, {}, PdfSmallBold);
    for (const FlowRow& r : rows) {
        // Tested here and not through FlowRoom because a new page needs the header again.
        if (f->y + lh > f->bottom) {
            FlowEnd(f);
            Begin(f);
            Row(f, cols, head, {}, PdfSmallBold);
        }
        Row(f, cols, r.cells, r.rgb, PdfSmall);
    }
}

void PdfClinic(PdfCtx* c, const ReportData& data)
{
    PdfFlow f;
    f.c = c;
    f.data = &data;
    PdfMeals(&f);
    PdfLows(&f);
    PdfDays(&f);
    PdfA1c(&f);
    PdfPrevious(&f);
    PdfProvenance(&f);
    FlowEnd(&f);
}

// Drawn once where nothing is kept, to count the pages before the report's
// feet can say "of M".
static cairo_status_t Discard(void*, const unsigned char*, unsigned int)
{
    return CAIRO_STATUS_SUCCESS;
}

int PdfClinicPages(const ReportData& data, double w, double h)
{
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Discard, nullptr, w, h);
    cairo_t* cr = cairo_create(surface);
    PdfCtx c;
    PdfOpen(&c, cr, w, h);
    PdfClinic(&c, data);
    // This context's page starts at 0 and Begin adds one for each page, so it ends as the count.
    int pages = c.page;
    PdfClose(&c);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return pages;
}
