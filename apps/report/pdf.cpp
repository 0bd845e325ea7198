// The report's PDF: the surface and its context, the pages, and cairo's
// own word when it could not write them.
#include <cairo-pdf.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "report/pdf.h"
#include "report/pdf_clinic.h"
#include "report/pdf_draw.h"

static bool CairoFailed(cairo_status_t st, const std::string& path, std::string* why)
{
    if (st == CAIRO_STATUS_SUCCESS)
        return false;
    if (why)
        *why = path + ": " + cairo_status_to_string(st);
    return true;
}

// The time SOURCE_DATE_EPOCH (the reproducible-builds convention) names,
// if it names one: then the same readings give the same bytes.
static bool SourceDate(struct tm* tm)
{
    const char* epoch = getenv("SOURCE_DATE_EPOCH");
    if (!epoch || !*epoch)
        return false;
    char* end = nullptr;
    long long secs = strtoll(epoch, &end, 10);
    if (*end || secs < 0)
        return false;
    time_t t = time_t(secs);
    return gmtime_r(&t, tm) != nullptr;
}

// The PDF's creation date is the time it is made, or SOURCE_DATE_EPOCH's.
static void SetCreated(cairo_surface_t* surface)
{
    struct tm tm;
    if (!SourceDate(&tm))
        return;
    char date[32];
    strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &tm);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date);
}

// The foot's "made on": SOURCE_DATE_EPOCH's time in UTC, else now in the
// local zone.
static std::string MadeOn()
{
    struct tm tm;
    char text[48];
    if (SourceDate(&tm)) {
        strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &tm);
        return text;
    }
    time_t now = time(nullptr);
    if (!localtime_r(&now, &tm))
        return "";
    strftime(text, sizeof text, "%Y-%m-%d %H:%M %Z", &tm);
    return text;
}

const double FrameTop = 24, FrameFoot = 30;

double PdfFrameTop() { return FrameTop; }
double PdfFrameBottom(const PdfCtx* c) { return c->h - FrameFoot; }

void DrawPageFrame(PdfCtx* c, const ReportData& data)
{
    const double margin = 40;
    auto given = [](const std::string& s) { return s.empty() ? std::string("not given") : s; };
    std::string who = "Patient: " + given(data.patient) + "    Born: " + given(data.born) +
                      "    ID: " + given(data.patientId);
    PdfSetRgb(c, PdfBlack);
    PdfShow(c, PdfSmallBold, who, margin, FrameTop - c->lineH[PdfSmallBold] - 2);
    PdfSetRgb(c, PdfLightGrey);
    cairo_set_line_width(c->cr, 0.5);
    cairo_move_to(c->cr, margin, FrameTop);
    cairo_line_to(c->cr, c->w - margin, FrameTop);
    cairo_stroke(c->cr);
    PdfSetRgb(c, PdfGrey);
    double fy = c->h - FrameFoot + 12;
    PdfShow(c, PdfSmall, "made on " + c->madeOn + " by glytab-report " GLYTAB_VERSION, margin, fy);
    char page[32];
    snprintf(page, sizeof page, "Page %d of %d", c->page, c->pages);
    PdfShow(c, PdfSmall, page, c->w - margin, fy, PdfRight);
}

bool WriteReportPdf(const ReportData& data, const std::string& path, std::string* why)
{
    double w = data.letter ? 612 : 595, h = data.letter ? 792 : 842;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), w, h);
    if (CairoFailed(cairo_surface_status(surface), path, why)) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, data.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "glytab-report");
    SetCreated(surface);
    cairo_t* cr = cairo_create(surface);
    PdfCtx c;
    PdfOpen(&c, cr, w, h);
    c.madeOn = MadeOn();
    // the pages counted first: every foot says "of M", and a PDF page
    // cannot be gone back to
    c.pages = 1 + PdfLogbookPages(&c, data) + PdfClinicPages(data, w, h);
    c.page = 1;
    PdfSummary(&c, data);
    DrawPageFrame(&c, data);
    cairo_show_page(cr);
    PdfLogbook(&c, data);
    // the clinic's pages: meal context, lows, day by day, provenance
    PdfClinic(&c, data);
    PdfClose(&c);
    cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (st == CAIRO_STATUS_SUCCESS)
        st = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return !CairoFailed(st, path, why);
}
