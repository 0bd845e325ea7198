// The meter status record, the language table and the reading of the
// meter's settings (status inspection).
#pragma once

enum { StatusLen = 16, SwVersionLen = 24 };

// What the meter last reported about itself; every text NUL-ended.
struct MeterStatusRec {
    char SwVersion[SwVersionLen]; // at most 22 characters used
    char DataMarker[StatusLen];
    char XlatLang[StatusLen];
    char InsulinPrompt[StatusLen];
    char EvtAverages[StatusLen];
    char CommMode[StatusLen];
    char CalCode[StatusLen];
    char Beeper[StatusLen];
    char MeterBaud[StatusLen];
    char Units[StatusLen];
    char TimeFmt[StatusLen];
    char SerialNo[StatusLen];
    char Punct[StatusLen];
    char Language[StatusLen];
    char DateFmt[StatusLen];
};
extern MeterStatusRec MeterStatus;

void ClearStatus();

struct LangEntry {
    const char* code; // as the meter reports it, trailing blanks count
    const char* name;
    char cmd; // value character of "DMSL%c"
};
enum { NumLang = 19 };
extern const LangEntry LangTab[NumLang];
// Name of a language code text (compared whole, any case); "" if unknown.
const char* LangName(const char* code);

// Copies src up to a NUL, a double quote or size - 1 characters.
void CopyQuoted(const char* src, char* dst, int size);

// WaitMeter(1), SendCmd with the "Command failed" retry screen, then the
// reply line into ReplyBuf. 1 when a reply line was read, 0 when given up.
int MeterXchg(const char* cmd, int letter);
// MeterXchg, then the reply's text from its first double quote into dst
// (CopyQuoted). 1, or 0 when the exchange failed or there is no quote.
int XchgQuoted(const char* cmd, int letter, char* dst, int size);

int GetStatusItem(int letter, char* field);
int GetAllOptions();                    // "DMS?" (Profile); also used by the dump
int ParseAllOptions(const char* reply); // the walk of a "DMS?" reply
int GetMarker();
int ParseMarker(); // DataMarker from ReplyBuf
int GetSerial();
int GetVersion();

void ShowStatus(const char* title, const char* prompt, int changeMode);
void InspectStatus();
void StatusMenu();
