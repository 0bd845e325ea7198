// The keyword table and its unique-prefix lookup.
#include "shell/cfkeys.h"
#include "base/convert.h"
#include <cstring>

// Resolves a keyword, possibly shortened, to a row whose handler the caller then runs. An alias is
// a row of its own with the same handler. Row order does not affect the result, and an exact match
// gets no preference: adding a keyword "barchar" would make "bar" ambiguous.
const CfKey CfKeys[NumCfKeys] = {
    {"aftergraph", CfAfterGraph},
    {"ag", CfAfterGraph},
    {"bar", CfBar},
    {"baudrate", CfBaudrate},
    {"br", CfBaudrate},
    {"background", CfBackground},
    {"bk", CfBackground},
    {"beforegraph", CfBeforeGraph},
    {"b4g", CfBeforeGraph},
    {"checksum", CfChecksum},
    {"cksum", CfChecksum},
    {"comport", CfComport},
    {"DSRwait", CfDSRwait},
    {"dump", CfDump},
    {"event", CfEvent},
    {"evtgrp", CfEvtgrp},
    {"framesize", CfFramesize},
    {"gmax", CfGmax},
    {"gmin", CfGmin},
    {"graphname", CfGraphname},
    {"graphtitle", CfGraphTitle},
    {"gttl", CfGraphTitle},
    {"ignore", CfIgnore},
    {"intersection", CfIntersection},
    {"ic", CfIntersection},
    {"line", CfLine},
    {"lpp", CfLpp},
    {"meter", CfMeter},
    {"pcd", CfPgctdisp},
    {"pgctdisp", CfPgctdisp},
    {"port", CfComport},
    {"promptbk", CfPromptBk},
    {"pbk", CfPromptBk},
    {"prompttext", CfPromptText},
    {"ptxt", CfPromptText},
    {"qdumpname", CfQdumpname},
    {"range", CfRange},
    {"rdumpname", CfRdumpname},
    {"rng", CfRange},
    {"parity", CfParity},
    {"printer", CfPrinter},
    {"startstop", CfStartstop},
    {"stst", CfStartstop},
    {"text", CfText},
    {"titlevar", CfTitleVar},
    {"ttlIO", CfTtlIO},
    {"tv", CfTitleVar},
    {"warn", CfWarn},
};

int FindCfKey(const char* part)
{
    int n = (int)strlen(part);
    int found = CfKeyUnknown;
    for (int i = 0; i < NumCfKeys; i++) {
        // Only the length of part is compared, so "gma" finds gmax alone while "gm" also fits
        // gmin.
        if (!AsciiEqN(part, CfKeys[i].keyword, n))
            continue;
        // Rows are counted, not handlers: "st" fits both startstop and stst and is ambiguous,
        // although both lead to CfStartstop.
        if (found != CfKeyUnknown)
            return CfKeyAmbiguous;
        found = i;
    }
    return found;
}
