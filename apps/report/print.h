// The report's PDF sent to a printer through CUPS.
#pragma once
#include <string>

// Prints the PDF file at path on printer (nullptr: CUPS's default
// destination). false, with CUPS's reason in why, when there is no such
// printer or the job was not accepted, or with the print service's
// address when it cannot be reached.
bool PrintReport(const std::string& path, const char* printer, std::string* why);
