// The meter status menu, the status screen and the inspection screen on
// which each key reads one setting from the meter.
#include "meter/status.h"
#include "meter/change.h"
#include "meter/detect.h"
#include "ui/keys.h"
#include "platform/console/console.h"
#include "base/settings.h"
#include "ui/screen.h"
#include <cstdarg>
#include <cstdio>

// One line of the status screen at column 15 of the next row.
static void StatusLine(int* row, const char* fmt, ...)
{
    // A line longer than 127 characters is cut by vsnprintf, so a long value cannot run past this
    // buffer.
    char text[128];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    ClrLine(*row, 15);
    PutAt(*row, 15, text);
    (*row)++;
}

// Draws from MeterStatus alone and asks the meter nothing, so a setting not read yet shows as a
// label with no value. StatusLine hands out the rows from 4 on, so lines left out for another
// meter or in change mode leave no gap: with changeMode 0 a Profile fills rows 4 to 20, other
// meters rows 4 to 14.
void ShowStatus(const char* title, const char* prompt, int changeMode)
{
    const MeterStatusRec& s = MeterStatus;
    bool prof = Settings.meter == MeterProfile;
    int row = 4;
    ConClear();
    PutAt(2, 15, title);
    DispPrompt(prompt);
    if (prof && !changeMode)
        StatusLine(&row, "A - All Profile option settings");
    StatusLine(&row, "B - Beeper status: %s", s.Beeper);
    StatusLine(&row, "C - strip lot Calibration code: %s", s.CalCode);
    StatusLine(&row, "D - Date format: %s", s.DateFmt);
    if (prof) {
        StatusLine(&row, "E - event averages: %s", s.EvtAverages);
        StatusLine(&row, "I - Profile Insulin prompt: %s", s.InsulinPrompt);
        StatusLine(&row, "K - Profile new-data-marKer: %s", s.DataMarker);
    }
    // LangName answers an unknown or still empty code with an empty text, so the line then ends
    // after its label.
    StatusLine(&row, "L - message and prompt Language: %s", LangName(s.Language));
    if (prof)
        StatusLine(&row, "    Profile language translation: %s", LangName(s.XlatLang));
    StatusLine(&row, "M - communications Mode: %s", s.CommMode);
    StatusLine(&row, "P - mmol/L Punctuation: %s", s.Punct);
    StatusLine(&row, "R - baud Rate: %s", s.MeterBaud);
    // InspectStatus takes key S for a Profile only, so other meters get blanks where the key
    // letter would stand.
    if (!changeMode)
        StatusLine(&row, "%s Serial number: %s", prof ? "S -" : "   ", s.SerialNo);
    StatusLine(&row, "T - Time display format: %s", s.TimeFmt);
    StatusLine(&row, "U - glucose Units: %s", s.Units);
    if (prof && !changeMode)
        StatusLine(&row, "V - Profile software version and date: %s", s.SwVersion);
    StatusLine(&row, "X - eXit");
    DispMeterType();
}

// Every pass redraws the whole screen, which is how a value just stored by a reader becomes
// visible. The reader's result steers the loop: 1 goes round again, 0 leaves the screen, and -1,
// kept when no reader ran, rings the bell. A Profile-only key on another meter therefore just
// beeps.
void InspectStatus()
{
    MeterStatusRec& s = MeterStatus;
    for (;;) {
        ShowStatus("Inspect meter status", PromptEsc, 0);
        KeyPress key = WaitKey();
        int k = key.upper;
        bool prof = Settings.meter == MeterProfile;
        int r = -1; // -1: not a command here
        // An extended key skips the switch and keeps r at -1, so its code is not mistaken for a
        // letter with the same number.
        if (!key.ext) {
            switch (k) {
            case KeyEsc:
            case 'X': return;
            case 'A':
                if (prof)
                    r = GetAllOptions();
                break;
            case 'B': r = GetStatusItem('B', s.Beeper); break;
            // The key and the meter's item letter differ here: calibration is item S, sent as
            // "DMSS?", while key S below reads the serial number.
            case 'C': r = GetStatusItem('S', s.CalCode); break;
            case 'D': r = GetStatusItem('D', s.DateFmt); break;
            case 'E':
                if (prof)
                    r = GetStatusItem('E', s.EvtAverages);
                break;
            case 'I':
                if (prof)
                    r = GetStatusItem('I', s.InsulinPrompt);
                break;
            case 'K':
                if (prof)
                    r = GetMarker();
                break;
            case 'L': r = GetStatusItem('L', s.Language); break;
            // Communications mode is item C to the meter, but key C already stands for calibration
            // on this screen, hence M.
            case 'M': r = GetStatusItem('C', s.CommMode); break;
            case 'P': r = GetStatusItem('P', s.Punct); break;
            case 'R': r = GetStatusItem('R', s.MeterBaud); break;
            case 'S':
                if (prof)
                    r = GetSerial();
                break;
            case 'T': r = GetStatusItem('T', s.TimeFmt); break;
            case 'U': r = GetStatusItem('U', s.Units); break;
            case 'V':
                if (prof)
                    r = GetVersion();
                break;
            default: break;
            }
        }
        // 0 can mean ESC at the retry screen, a reply without a quoted text or a marker with a
        // stray character; each goes back to the caller.
        if (r == 0)
            return;
        if (r < 0)
            Bell();
    }
}

static const MenuItem StatusItems[] = {
    {2, 25, "Inspect or change meter status."},
    {10, 25, "C - Change meter status"},
    {12, 25, "I - Inspect meter status"},
    {14, 25, "X - eXit"},
    {0, 0, nullptr},
};

void StatusMenu()
{
    for (;;) {
        DispMenu(StatusItems, PromptEsc);
        KeyPress key = WaitKey();
        int k = key.upper;
        // Tested before the switch because extended codes overlap the letters: F9, for one, has
        // scan code 67, the same number as C.
        if (key.ext) {
            Bell();
            continue;
        }
        switch (k) {
        case KeyEsc:
        case 'X': return;
        case 'C': ChangeStatus(); break;
        case 'I': InspectStatus(); break;
        default: Bell(); break;
        }
    }
}
