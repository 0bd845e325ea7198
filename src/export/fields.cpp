/*
 * Turns a reading's codes and numbers into the text the exports print. The functions keep no
 * state, and codes are range-checked before they index a name table, so an unknown one gives a
 * fallback text.
 */
#include "export/fields.h"

#include <cstdio>
#include <cstring>

#include "graph/recrow.h"
#include "select/events.h"

const char* MeterName(bool profile) { return profile ? "Profile" : "One Touch 2"; }

std::string InsulinText(int type)
{
    if (type >= 0 && type < 12)
        return InsulinNames[type];
    return "type " + std::to_string(type);
}

const char* EventText(bool profile, int event)
{
    return profile && event > 0 && event < 16 ? EvtNames[event].name : "";
}

std::string InsulinColumn(const Reading& r)
{
    if (r.kind == RdInsulin)
        return InsulinText(r.insulinType);
    return r.kind == RdBolus ? "Bolus" : "";
}

// A reading not shown in mmol/L is converted: 99 mg/dL gives 5.5.
double MmolOf(const Reading& r) { return r.mmol ? r.value : r.mgdl / 18; }

const char* AmountFormat(const Reading& r) { return r.kind == RdBolus ? "%.1f" : "%.0f"; }

std::string AsciiOnly(const std::string& s)
{
    std::string o;
    for (char c : s)
        o += c >= ' ' && c <= '~' ? c : '?';
    return o;
}

std::string Num(const char* fmt, double v)
{
    char buf[32];
    snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Only the first four characters count, so padding after the units does no harm.
bool UnitsMmol(const char* units) { return strncmp(units, "MMOL", 4) == 0; }

void HighUnits(Reading* r, bool mmol)
{
    if (r->kind == RdHigh)
        r->mmol = mmol;
}
