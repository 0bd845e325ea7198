// The export's fields of a reading, as every form writes them: the meter's
// name, the insulin type's and the event's names, numbers as the CSV shows
// them, and text from a file made printable.
#pragma once
#include <string>

#include "reading/reading.h"

// "Profile" or "One Touch 2".
const char* MeterName(bool profile);
// The insulin type's name ("Reg.", ..., "60/40"; "type 12" for 12-15).
std::string InsulinText(int type);
// The Profile's name of an event 1-15, "" for 0 and on a One Touch II.
const char* EventText(bool profile, int event);
// The insulin column: the type's name, "Bolus" for a bolus, else "".
std::string InsulinColumn(const Reading& r);
// The mmol/L of a glucose value as the export gives it (the value shown in
// mmol/L, else mg/dL / 18).
double MmolOf(const Reading& r);
// The amount's printf form: bolus units to a tenth, the rest whole.
const char* AmountFormat(const Reading& r);
// Anything but printable ASCII becomes '?': header fields come from a file
// and every output stays valid UTF-8 (and XML).
std::string AsciiOnly(const std::string& s);
// v by a printf format for one number.
std::string Num(const char* fmt, double v);
// Whether a dump header's units field ("MMOL/L", "MG/DL ") is mmol/L.
bool UnitsMmol(const char* units);
// A HIGH's line shows no units: it takes those of the download that
// showed it (mmol), as r.mmol, so that it is sent as the meter showed it.
void HighUnits(Reading* r, bool mmol);
