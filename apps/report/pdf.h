// The report drawn with cairo's PDF surface and pango's text: page 1 the
// summary and the modal day, page 2 on the logbook; every font embedded.
#pragma once
#include <string>

#include "report/report.h"

// Writes the PDF to path (the caller renames it into place). false, with
// why, when cairo could not write it.
bool WriteReportPdf(const ReportData& data, const std::string& path, std::string* why);
