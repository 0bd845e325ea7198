// Parsers of the Profile's status replies: the all-options answer and the
// new-data marker.
#include "meter/status.h"
#include "meter/exchange.h"
#include <cstdio>
#include <cstring>

// Turns Profile replies into the texts kept in MeterStatus. ParseAllOptions goes from comma to
// comma, taking the character after each as the item and the next one as its value. ParseMarker
// works on ReplyBuf directly, so it has to run before another exchange or error message overwrites
// that buffer. Put cuts a text at 15 characters and ends it with NUL.
static void Put(char* field, const char* text) { snprintf(field, StatusLen, "%s", text); }

// reply: the line after the letter 'S', as in "?,B0,C1,...".
int ParseAllOptions(const char* reply)
{
    if (reply[0] != '?' || reply[1] != ',')
        return 0;
    const char* p = reply;
    // In "?,B0,S3" the first comma leads to item B with value 0, storing BEEP, and the second to
    // item S with value 3, storing 4.
    while ((p = strchr(p, ',')) != nullptr) {
        p++;
        char item = *p;
        if (item == '\0')
            break;
        // item is not NUL here, so p[1] is at worst the text's closing NUL.
        char v = p[1];
        switch (item) {
        case 'B': Put(MeterStatus.Beeper, v == '0' ? "BEEP" : "NOBEEP"); break;
        case 'C': Put(MeterStatus.CommMode, "RS-232"); break;
        case 'D': Put(MeterStatus.DateFmt, v == '0' ? " M.D.Y.  " : " D.M.Y.  "); break;
        case 'E': Put(MeterStatus.EvtAverages, v == '0' ? "NOAVGS" : " AVGS "); break;
        case 'I': Put(MeterStatus.InsulinPrompt, v == '0' ? "NOINSL" : " INSL "); break;
        case 'L':
            for (const LangEntry& e : LangTab)
                if (e.cmd == v) {
                    Put(MeterStatus.Language, e.code);
                    break;
                }
            break;
        case 'P': Put(MeterStatus.Punct, v == '0' ? "DEC PT" : "COMMA "); break;
        case 'R': Put(MeterStatus.MeterBaud, "9600"); break;
        // Values 0 to 9 and then A to F give codes 1 to 16: 9 becomes 10, A becomes 11. Another
        // value leaves CalCode as it was.
        case 'S':
            if (v >= '0' && v <= '9')
                snprintf(MeterStatus.CalCode, StatusLen, "%d", v - '0' + 1);
            else if (v >= 'A' && v <= 'F')
                snprintf(MeterStatus.CalCode, StatusLen, "%d", v - 'A' + 11);
            break;
        case 'T': Put(MeterStatus.TimeFmt, v == '0' ? "AM/PM " : "24:00 "); break;
        case 'U': Put(MeterStatus.Units, v == '0' ? "MG/DL " : "MMOL/L"); break;
        case 'X': Put(MeterStatus.XlatLang, "ENGL.  "); break;
        default: break;
        }
    }
    return 1;
}

int ParseMarker()
{
    char* dm = MeterStatus.DataMarker;
    const char* p = ReplyBuf;
    // Emptied first, so a reply that does not start with a space counts as read but leaves no
    // marker.
    dm[0] = '\0';
    if (p[0] != ' ')
        return 1;
    p++;
    while (*p == ' ')
        p++;
    int n = 0;
    while (n < StatusLen - 1 && *p != '\0') {
        if (*p >= '0' && *p <= '9') {
            dm[n++] = *p++;
        } else if (*p == ' ') {
            break; // a space ends the digits (at least one taken)
        } else {
            dm[0] = '\0';
            return 0;
        }
    }
    dm[n] = '\0';
    return 1;
}
