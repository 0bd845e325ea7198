// The change-status screen: one meter setting per key, each asked for,
// sent to the meter and stored as the meter reports it back.
#include "meter/change.h"
#include "meter/detect.h"
#include "meter/exchange.h"
#include "meter/ops.h"
#include "ui/keys.h"
#include "meter/status.h"
#include "base/convert.h"
#include "platform/console/console.h"
#include "base/settings.h"
#include "ui/getinp.h"
#include "ui/screen.h"
#include <cstdio>
#include <cstring>

using Question = ChangeQuestion;

// The key both picks the row and goes to the meter as the item letter. The order of the two
// answers decides the value, not their order in the prompt: "avgs" is the second answer of row E,
// so it sends '1', and "noavgs" sends '0'. Each field points into MeterStatus and receives the
// meter's reply.
const ChangeQuestion ChangeQuestions[NumChangeQuestions] = {
    {'B', "Beep or nobeep?", "beep", "nobeep", MeterStatus.Beeper, false},
    {'D', "M.D.Y or D.M.Y?", "m.d.y", "d.m.y", MeterStatus.DateFmt, false},
    {'E', "Event Averages AVGS or NOAVGS?", "NOAVGS", "AVGS", MeterStatus.EvtAverages, true},
    {'I', "Insulin prompt INSL or NOINSL?", "NOINSL", "INSL", MeterStatus.InsulinPrompt, true},
    {'P', "DEC PT or COMMA?", "dec pt", "comma", MeterStatus.Punct, false},
    {'T', "AM/PM or 24:00?", "am/pm", "24:00", MeterStatus.TimeFmt, false},
    {'U', "mg/dL or mmol/L?", "mg/dl", "mmol/l", MeterStatus.Units, false},
};

int AnswerNum(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        p++;
    int sign = 1;
    // Either sign is stepped over, but only a minus makes the result negative: " -12" gives -1
    // times 12.
    if (*p == '+' || *p == '-')
        sign = *p++ == '-' ? -1 : 1;
    long v = ScanNum(p, &p, 99999);
    return (int)(sign * v);
}

// "DMS%c%c"; the meter's new text from its reply's first double quote.
static OpResult ChangeItem(const MeterAsk& a, int letter, int value, char* result)
{
    // The value is a character, not a number: letter 'B' with '1' makes "DMSB1", while a numeric 0
    // would end the command early.
    char cmd[8] = {'D', 'M', 'S', (char)letter, (char)value, '\0'};
    result[0] = '\0';
    if (OpResult r = MeterCommand(a, {cmd, letter, MsgCmdFailed, nullptr, false, false}))
        return r;
    // MeterCommand leaves the reply line in ReplyBuf. A reply without a quote carries no new text
    // and counts as refused.
    const char* q = strchr(ReplyBuf, '"');
    if (q == nullptr)
        return OpRefused;
    CopyQuoted(q + 1, result, StatusLen);
    return OpOk;
}

int SetStatusItem(int letter, int value, char* result)
{
    return ChangeItem(ScreenAsk(), letter, value, result) == OpOk;
}

// Looks in the question table first, then handles C, K and L, which need steps of their own. A
// status text is replaced only after the exchange succeeded, so a failure keeps the old one. An
// unknown key is refused without sending anything.
OpResult ChangeSetting(const MeterAsk& a, int key, int value)
{
    char result[StatusLen];
    MeterStatusRec& s = MeterStatus;
    for (const Question& q : ChangeQuestions)
        if (key == q.key) {
            if (OpResult r = ChangeItem(a, q.key, value, result))
                return r;
            strcpy(q.field, result);
            return OpOk;
        }
    switch (key) {
    case 'C':
        // Key C goes out under item letter S, so the value 'F' is sent as "DMSSF".
        if (OpResult r = ChangeItem(a, 'S', value, result))
            return r;
        strcpy(s.CalCode, result);
        return OpOk;
    case 'K': {
        char cmd[16];
        // Unlike the other settings, the marker is sent as a decimal number, for example "DM^250",
        // and its reply is left to ParseMarker.
        snprintf(cmd, sizeof cmd, "DM^%d", value);
        if (OpResult r = MeterCommand(a, {cmd, '^', MsgCmdFailed, nullptr, false, false}))
            return r;
        return ParseMarker() ? OpOk : OpRefused;
    }
    case 'L':
        if (OpResult r = ChangeItem(a, 'L', value, result))
            return r;
        strcpy(s.Language, result);
        // The reply brings only the new language text; these three are emptied so that their old
        // texts do not stay beside it.
        s.Punct[0] = '\0';
        s.CalCode[0] = '\0';
        s.Beeper[0] = '\0';
        return OpOk;
    default: return OpRefused;
    }
}

// Repeats the question until one of the two answers is typed in full, in any case. The longest
// answers have six characters, so they fit in ans. The result is 0 both when the user gives up and
// when the change fails.
static int AskQuestion(const Question& q)
{
    char ans[8];
    int value;
    for (;;) {
        ConClear();
        if (!GetInp(12, 10, q.prompt, nullptr, ans, sizeof ans))
            return 0;
        if (AsciiEq(ans, q.ans0)) {
            value = '0';
            break;
        }
        if (AsciiEq(ans, q.ans1)) {
            value = '1';
            break;
        }
        Bell();
    }
    return ChangeSetting(ScreenAsk(), q.key, value) == OpOk;
}

// Asks for a number in lo..hi until one is given; 0 when abandoned.
static int AskNumber(const char* prompt, int size, int lo, int hi, int* n)
{
    // The callers' size must not exceed these 8 bytes.
    char ans[8];
    for (;;) {
        ConClear();
        if (!GetInp(12, 10, prompt, nullptr, ans, size))
            return 0;
        *n = AnswerNum(ans);
        if (*n >= lo && *n <= hi)
            return 1;
        Bell();
    }
}

static int ChgCalCode()
{
    int n;
    if (!AskNumber("1 through 16?", 4, 1, 16, &n))
        return 0;
    // The choice becomes one hexadecimal digit, counted from 0: 1 gives '0', 11 gives 'A' and 16
    // gives 'F'.
    return ChangeSetting(ScreenAsk(), 'C', "0123456789ABCDEF"[n - 1]) == OpOk;
}

static int ChgMarker()
{
    int n;
    if (!AskNumber("New-data-marker (0 through 250)?", 8, 0, 250, &n))
        return 0;
    return ChangeSetting(ScreenAsk(), 'K', n) == OpOk;
}

// Returns 1 so that ChangeStatus takes the key as handled and redraws without a bell.
static int NotPermitted(int col, const char* text)
{
    const MenuItem items[] = {{12, (int16_t)col, text}, {0, 0, nullptr}};
    DispMenu(items, PromptContinue);
    WaitKey();
    return 1;
}

// Each pass shows the status and runs one key, whose result r decides what follows: below 0 rings
// the bell, 0 leaves the screen, and anything else shows the status again with the new texts.
void ChangeStatus()
{
    for (;;) {
        ShowStatus("Change meter status", PromptEsc, 1);
        KeyPress key = WaitKey();
        int k = key.upper;
        bool prof = Settings.meter == MeterProfile;
        int r = -1; // -1: not a command here
        // Extended keys skip both lookups and end in the bell, so their codes are not taken for
        // letters.
        if (!key.ext) {
            for (const Question& q : ChangeQuestions)
                if (k == q.key && (prof || !q.profileOnly))
                    r = AskQuestion(q);
            switch (k) {
            case KeyEsc:
            case 'X': return;
            case 'C': r = ChgCalCode(); break;
            case 'K':
                if (prof)
                    r = ChgMarker();
                break;
            case 'L': r = ChgLanguage(); break;
            case 'M':
                r = NotPermitted(14, "Changing the communications mode is not permitted.");
                break;
            case 'R': r = NotPermitted(19, "Changing the baud rate is not permitted."); break;
            default: break;
            }
        }
        if (r == 0)
            return;
        if (r < 0)
            Bell();
    }
}
