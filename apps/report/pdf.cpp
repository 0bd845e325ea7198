// The report's PDF: the surface and its context, the pages, and cairo's
// own word when it could not write them.
#include <cairo-pdf.h>

#include "report/pdf.h"
#include "report/pdf_draw.h"

static bool CairoFailed(cairo_status_t st, const std::string& path, std::string* why)
{
    if (st == CAIRO_STATUS_SUCCESS)
        return false;
    if (why)
        *why = path + ": " + cairo_status_to_string(st);
    return true;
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
    cairo_t* cr = cairo_create(surface);
    PdfCtx c;
    PdfOpen(&c, cr, w, h);
    PdfSummary(&c, data);
    cairo_show_page(cr);
    PdfLogbook(&c, data);
    PdfClose(&c);
    cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (st == CAIRO_STATUS_SUCCESS)
        st = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return !CairoFailed(st, path, why);
}
