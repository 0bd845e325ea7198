// The configuration keywords: the 48-row table of keyword and handler,
// its unique-prefix lookup, the handlers (shared with the command-line
// options), the printer table and the checks run after the file and the
// options. Every message goes to stderr and starts with the program name.
#pragma once

// A handler gets the whole line (for messages) and the value after '=';
// 1 when it stored the value, 0 after its message.
typedef int (*CfHandler)(const char* line, const char* value);

struct CfKey {
    const char* keyword;
    CfHandler handler;
};

enum { NumCfKeys = 48 };
extern const CfKey CfKeys[NumCfKeys];

enum { CfKeyUnknown = -1, CfKeyAmbiguous = -2 };
// Index of the one keyword that begins with part (ignoring case), or
// CfKeyUnknown / CfKeyAmbiguous.
int FindCfKey(const char* part);

struct PrinterEntry {
    const char* name;
    const char* after;
    const char* before;
};
enum { NumPrinters = 3 };
extern const PrinterEntry PrinterTab[NumPrinters]; // epson, pcl4, ppds

// Handlers, one per keyword group (an alias shares its keyword's).
int CfAfterGraph(const char* line, const char* value);
int CfBeforeGraph(const char* line, const char* value);
int CfBar(const char* line, const char* value);
int CfIntersection(const char* line, const char* value);
int CfLine(const char* line, const char* value);
int CfBaudrate(const char* line, const char* value);
int CfFramesize(const char* line, const char* value);
int CfStartstop(const char* line, const char* value);
int CfParity(const char* line, const char* value);
int CfComport(const char* line, const char* value);
int CfDSRwait(const char* line, const char* value);
int CfMeter(const char* line, const char* value);
int CfText(const char* line, const char* value);
int CfBackground(const char* line, const char* value);
int CfPromptText(const char* line, const char* value);
int CfPromptBk(const char* line, const char* value);
int CfWarn(const char* line, const char* value);
int CfChecksum(const char* line, const char* value);
int CfPgctdisp(const char* line, const char* value);
int CfDump(const char* line, const char* value);
int CfTtlIO(const char* line, const char* value);
int CfRdumpname(const char* line, const char* value);
int CfQdumpname(const char* line, const char* value);
int CfGraphname(const char* line, const char* value);
int CfGmax(const char* line, const char* value);
int CfGmin(const char* line, const char* value);
int CfLpp(const char* line, const char* value);
int CfPrinter(const char* line, const char* value);
int CfGraphTitle(const char* line, const char* value);
int CfTitleVar(const char* line, const char* value);
int CfEvent(const char* line, const char* value);
int CfEvtgrp(const char* line, const char* value);
int CfIgnore(const char* line, const char* value);
int CfRange(const char* line, const char* value);

// Replaces *target with a copy of value once value decodes as a control
// string; name goes into the message.
int SetCtlStr(char** target, const char* name, const char* value);
// Replaces both printer control strings with copies of the two texts.
int SetPrinter(const char* after, const char* before);
// 0 after a message when gmin >= gmax (both given).
int ChkGraphLvl();

// Writes fmt with the program name and line to stderr; returns 0 for the
// handler to pass on.
int CfRefuse(const char* fmt, const char* line);

// Decimal integer from the start of a text as the keywords read numbers:
// leading blanks and a sign allowed, stops at the first non-digit, no
// digits reads as 0. Saturates instead of overflowing.
long CfNumber(const char* text);
