// Keyword handlers for the serial line, the meter type, the colours, the
// on/off switches and the dump settings.
#include "shell/cfkeys.h"
#include "base/convert.h"
#include "base/progname.h"
#include "base/settings.h"
#include "platform/printable.h"
#include <climits>
#include <cstdio>
#include <cstring>

// Checks the value of one configuration keyword per handler and stores it in Settings. A handler
// gets the whole line, used only for messages, and the value; it returns 1 once the setting is
// stored, or 0 with the setting left as it was, mostly by way of CfRefuse. Numbers go through
// CfNumber, which skips leading white space, takes one sign and ignores whatever follows the
// digits. Colours, switches and file names share the helpers SetColor, SetOnOff and SetFName,
// which are given the field to fill and the wording of the refusal.
long CfNumber(const char* p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    bool neg = false;
    if (*p == '+' || *p == '-')
        neg = *p++ == '-';
    long v = ScanNum(p, &p, LONG_MAX / 10 - 11);
    return neg ? -v : v;
}

// fmt must hold exactly two %s, for the program name and then the line, and must never be text
// from the configuration itself. The constant 0 lets a handler refuse and return in one statement.
int CfRefuse(const char* fmt, const char* line)
{
    fprintf(stderr, fmt, ProgName, Printable(line).c_str());
    return 0;
}

// "on" -> 1, "off" -> 0, else -1.
static int OnOff(const char* value)
{
    if (AsciiEq(value, "on"))
        return 1;
    if (AsciiEq(value, "off"))
        return 0;
    return -1;
}

int CfBaudrate(const char* line, const char* value)
{
    long n = CfNumber(value);
    // The zero that ends BaudTab also ends the search, so a value of 0 is refused. What is stored
    // is the index, which CurBaud turns back into a rate.
    for (int i = 0; BaudTab[i]; i++)
        if (BaudTab[i] == n) {
            Settings.baudrate = (int16_t)i;
            return 1;
        }
    return CfRefuse("%s: unknown baud rate: %s\n", line);
}

int CfFramesize(const char* line, const char* value)
{
    long n = CfNumber(value);
    // Tested as a long, before the cast: 65544 would otherwise be cut to 8 and pass.
    if (n != 7 && n != 8)
        return CfRefuse("%s: illegal frame size: %s\n", line);
    Settings.framesize = (int16_t)n;
    return 1;
}

int CfStartstop(const char* line, const char* value)
{
    long n = CfNumber(value);
    if (n != 1 && n != 2)
        return CfRefuse("%s: illegal start/stop bit count: %s\n", line);
    Settings.startstop = (int16_t)n;
    return 1;
}

int CfParity(const char* line, const char* value)
{
    // Stores the position in ParityTab, not the driver's parity code; OpenPort looks that code up.
    for (int i = 0; i < NumParity; i++)
        if (AsciiEq(value, ParityTab[i].name)) {
            Settings.parity = (int16_t)i;
            return 1;
        }
    return CfRefuse("%s: unknown parity: %s\n", line);
}

int CfDSRwait(const char* line, const char* value)
{
    int v = OnOff(value);
    if (v < 0)
        return CfRefuse("%s: unknown transmi DSR wait status: %s\n", line);
    Settings.DSRwait = (int16_t)v;
    return 1;
}

int CfMeter(const char* line, const char* value)
{
    if (AsciiEq(value, "onetouch2")) {
        Settings.meter = MeterOneTouch;
        return 1;
    }
    if (AsciiEq(value, "profile")) {
        // A non-zero result refuses the keyword before the meter type is touched, and CfRefuse
        // adds no message here.
        if (ChkProfile(1))
            return 0;
        Settings.meter = MeterProfile;
        return 1;
    }
    return CfRefuse("%s: unknown meter type: %s\n", line);
}

// FindColor's negative result means an unknown name and is caught before the field is written.
static int SetColor(int16_t* field, const char* fmt, const char* line, const char* value)
{
    int c = FindColor(value);
    if (c < 0)
        return CfRefuse(fmt, line);
    *field = (int16_t)c;
    return 1;
}

int CfText(const char* line, const char* value)
{
    return SetColor(&Settings.text, "%s: unknown text color: %s\n", line, value);
}

int CfBackground(const char* line, const char* value)
{
    return SetColor(&Settings.background, "%s: unknown background color: %s\n", line, value);
}

int CfPromptText(const char* line, const char* value)
{
    return SetColor(&Settings.prompttext, "%s: unknown prompt text color: %s\n", line, value);
}

int CfPromptBk(const char* line, const char* value)
{
    int c = FindColor(value);
    if (c < 0)
        return CfRefuse("%s: unknown prompt background color: %s\n", line);
    // A known colour can still be out of range here: 7 is stored, 8 is refused with its own
    // message. This second test is why SetColor is not used.
    if (c > 7)
        return CfRefuse("%s: illegal prompt background color: %s\n", line);
    Settings.promptbk = (int16_t)c;
    return 1;
}

// Only the two words OnOff knows are accepted; its -1 never reaches the field.
static int SetOnOff(int16_t* field, const char* fmt, const char* line, const char* value)
{
    int v = OnOff(value);
    if (v < 0)
        return CfRefuse(fmt, line);
    *field = (int16_t)v;
    return 1;
}

int CfWarn(const char* line, const char* value)
{
    return SetOnOff(&Settings.warn, "%s: unknown display warning status: %s\n", line, value);
}

int CfChecksum(const char* line, const char* value)
{
    return SetOnOff(&Settings.checksum, "%s: unknown checksum status: %s\n", line, value);
}

int CfPgctdisp(const char* line, const char* value)
{
    return SetOnOff(&Settings.pgctdisp, "%s: unknown page count status: %s\n", line, value);
}

int CfDump(const char* line, const char* value)
{
    // Only the first letter counts, so "q" and "quattro" are the same. An empty value has the
    // terminator here and is refused.
    switch (value[0]) {
    case 'Q':
    case 'q': Settings.dump = 1; return 1;
    case 'R':
    case 'r': Settings.dump = 0; return 1;
    default: return CfRefuse("%s: unknown dump type: %s\n", line);
    }
}

int CfTtlIO(const char* line, const char* value)
{
    // The sense is the reverse of OnOff: yes is stored as 0 and no as 1.
    switch (value[0]) {
    case 'Y':
    case 'y': Settings.ttlIO = 0; return 1;
    case 'N':
    case 'n': Settings.ttlIO = 1; return 1;
    default: return CfRefuse("%s: bad title I/O state: %s\n", line);
    }
}

static int SetFName(char* field, const char* fmt, const char* line, const char* value)
{
    // This test is what bounds the strcpy, so each field passed in needs room for MaxFName
    // characters and the terminator. A name of exactly MaxFName characters is accepted.
    if (strlen(value) > MaxFName)
        return CfRefuse(fmt, line);
    strcpy(field, value);
    return 1;
}

int CfRdumpname(const char* line, const char* value)
{
    return SetFName(Settings.rdumpname, "%s: raw dump file name too long: %s\n", line, value);
}

int CfQdumpname(const char* line, const char* value)
{
    return SetFName(Settings.qdumpname, "%s: QuattroPro dump file name too long: %s\n", line,
                    value);
}

int CfGraphname(const char* line, const char* value)
{
    return SetFName(Settings.graphname, "%s: graph file name too long: %s\n", line, value);
}
