// Where every reading came from: each download or dump file with its meter,
// its record count against the meter's own, its checksums checked again,
// the meter's clock offset and the file's SHA-256.
#include "report/pdf_clinic.h"
#include "report/provenance.h"

// Sums up the sources of the readings in a few lines, then lists them in a table. The first loop
// over p.origins gathers the totals for the text; the second builds a row for each origin, with a
// second row beneath for its file name and hash if it has either. p.fromFiles picks the wording,
// for dump files or for a history of downloads. When p.known is false, one line says so and
// nothing else is written.
void PdfProvenance(PdfFlow* f)
{
    const RepProvenance& p = f->data->provenance;
    FlowHeading(f, "Where the readings came from", 60);
    if (!p.known) {
        FlowLine(f, PdfBody, "The sources of these readings were not read.", PdfGrey);
        return;
    }
    int64_t records = 0, verified = 0, downloads = 0, files = 0, short_ = 0;
    for (const RepOrigin& o : p.origins) {
        records += o.records;
        verified += o.verified;
        (o.fromFile ? files : downloads) += 1;
        // A negative meterCount means the meter's own count is not known: it is not reckoned as a
        // difference here, and the table shows "?" for it.
        short_ += o.meterCount >= 0 && o.meterCount != o.records;
    }
    char t[300];
    if (p.fromFiles)
        snprintf(t, sizeof t, "%lld dump files, %lld record lines, %lld with a right checksum.",
                 (long long)files, (long long)records, (long long)verified);
    else
        snprintf(t, sizeof t,
                 "%lld downloads and %lld imported files of the history, %lld record lines, "
                 "%lld with a right checksum.",
                 (long long)downloads, (long long)files, (long long)records, (long long)verified);
    FlowLine(f, PdfBody, t);
    snprintf(t, sizeof t,
             "Record counts other than the meter's own: %lld. Readings typed in: %lld.",
             (long long)short_, (long long)p.typedIn);
    FlowLine(f, PdfBody, t);
    // Read only when LargestDrift returns true; otherwise a line says why there is no offset.
    int64_t drift = 0;
    if (LargestDrift(p, &drift))
        FlowLine(f, PdfBody,
                 "Largest clock offset at a download (the PC's time less the meter's): " +
                     RepOffsetText(drift) + ".");
    else
        FlowLine(f, PdfBody,
                 p.fromFiles ? "A dump file holds no reading of the meter's clock."
                             : "No meter's clock was read at a download.",
                 PdfGrey);
    FlowGap(f, 6);
    std::vector<FlowRow> rows;
    for (const RepOrigin& o : p.origins) {
        std::string what = o.fromFile ? "file" : "download";
        std::string count = std::to_string(o.records) + " of " +
                            (o.meterCount >= 0 ? std::to_string(o.meterCount) : "?");
        std::string sums = std::to_string(o.verified) + (o.headerOk ? " + header" : "");
        // The good colour needs all three: equal counts, every checksum right and the header
        // right. With 120 of 120 records but 119 right sums, both cells take the other colour, as
        // they do when the count is unknown.
        PdfRgb mark = o.meterCount == o.records && o.verified == o.records && o.headerOk
                          ? PdfRange[2].ink
                          : PdfRange[1].ink;
        // the PC's time to the minute: "2026-03-10 09:00"
        std::string when = o.when.substr(0, 16);
        // The cut to 16 characters drops the seconds. The length is tested first, because an empty
        // or short text has no character at 10.
        if (when.size() > 10 && when[10] == 'T')
            when[10] = ' ';
        rows.push_back(
            {{when.empty() ? "-" : when,
              o.serial.empty() ? "?" : o.serial + (o.profile ? " Profile" : " One Touch II"), what,
              count, sums, o.hasClock ? RepOffsetText(o.offset) : "-"},
             {PdfBlack, PdfBlack, PdfBlack, mark, mark, PdfBlack}});
        std::string file = o.file.empty() ? "" : o.file + "  ";
        if (!o.sha256.empty())
            file += "SHA-256 " + o.sha256;
        // Two cells only, the first left empty, so that the file name and hash start under the
        // meter's column.
        if (!file.empty())
            rows.push_back({{"", file}, {PdfGrey, PdfGrey}});
    }
    FlowTable(f,
              {{0, PdfLeft},
               {100, PdfLeft},
               {240, PdfLeft},
               {360, PdfRight},
               {440, PdfRight},
               {515, PdfRight}},
              {"When", "Meter", "Source", "Records", "Sums right", "Clock"}, rows);
}
