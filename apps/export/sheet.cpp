/*
 * Writes readings as workbook rows straight into the named output, which is kept only if each step
 * succeeds.
 */
#include "export/sheet.h"

#include "companion/output.h"
#include "export/workbook.h"

bool WriteSheet(const std::vector<Reading>& readings, const char* name, std::string* why)
{
    Output o;
    if (!OutputOpen(&o, name, stdout, true, why))
        return false;
    XlsxSheet x;
    bool ok = XlsxBegin(&x, OutputFile(&o), 0, why);
    if (ok) {
        for (const Reading& r : readings)
            XlsxRow(&x, r, ExportTimeOf(r, true));
        ok = XlsxEnd(&x, why);
    }
    if (!ok) {
        // An opened output must end in either OutputAbandon or OutputClose.
        OutputAbandon(&o);
        return false;
    }
    return OutputClose(&o, why);
}
