// The report's PDF: the surface and its context, the pages, and cairo's
// own word when it could not write them.
#include <cairo-pdf.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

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

// The PDF's creation date is the time it is made, unless SOURCE_DATE_EPOCH
// (the reproducible-builds convention) names one: then the same readings
// give the same bytes.
static void SetCreated(cairo_surface_t* surface)
{
    const char* epoch = getenv("SOURCE_DATE_EPOCH");
    if (!epoch || !*epoch)
        return;
    char* end = nullptr;
    long long secs = strtoll(epoch, &end, 10);
    if (*end || secs < 0)
        return;
    time_t t = time_t(secs);
    struct tm tm;
    if (!gmtime_r(&t, &tm))
        return;
    char date[32];
    strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &tm);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date);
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
    PdfSummary(&c, data);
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
