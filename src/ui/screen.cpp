// Screen set-up, the attributes and the helpers every screen is built from.
#include "ui/screen.h"
#include "platform/console/console.h"
#include "platform/vga/vga.h"
#include "base/exitprog.h"
#include "base/settings.h"
#include <cstring>

// Holds the text screen's size and colours in shared variables and draws menus, messages and the
// prompt line from them. SaveScr has to come first, since InitScr decides by the saved mode
// whether to switch; InitScr then fills ScrInfo, which ChkDisplay checks while it works out the
// two attributes from the settings. After that a menu or message goes through NewScreen, which
// takes a changed window size before clearing, then PutAt for the texts and DispPrompt for the
// bottom row.
ScrState ScrInfo = {ModeC80, 25, 80};
ScrState SavedScr = {ModeC80, 25, 80};
int SavedAttr = 7;
// Background 1 and text 14, in the form background * 16 + text; ChkDisplay replaces it from the
// settings.
int NormAttr = 0x1e;
int PromptAttr = 0x4f;
static bool PromptOnGraph = false;
static int GrMaxY = 0;
static int GrTextH = 0;

void SetGraphPrompt(bool shown) { PromptOnGraph = shown; }

void SetGraphPromptPlace(int maxy, int textH)
{
    GrMaxY = maxy;
    GrTextH = textH;
}

const char PromptContinue[] = "Press any key to continue.";
const char PromptEscCont[] = "Press ESC to exit; any other key to continue.";
const char PromptAbort[] = "Press any key to abort.";
const char PromptRetry[] = "Press ESC to exit; any other key to retry.";
const char PromptEsc[] = "Press ESC to exit.";

static void ReadScrInfo(ScrState* s)
{
    ConState st;
    ConGetState(&st);
    s->mode = st.mode;
    s->height = st.height;
    s->width = st.width;
}

// The last step of ExitProg: the console as SaveScr found it.
static void RestoreScr()
{
    // With the console already closed there is nothing to put back.
    if (!ConIsOpen())
        return;
    ConSetMode(SavedScr.mode);
    ConSetAttr(SavedAttr);
    ConCursor(true);
    // The saved size counts here, not ScrInfo, because the old mode has just been set again.
    ConGoto(SavedScr.height, SavedScr.width);
    ConPutc(10);
    ConFlush();
    ConClose();
    ConHostNewline();
}

void SaveScr()
{
    ReadScrInfo(&SavedScr);
    SavedAttr = ConGetAttr();
    // Registered only after the state is saved, so that RestoreScr never works from the initial
    // values of SavedScr.
    OnExit(ExitScreen, RestoreScr);
}

void InitScr()
{
    if (SavedScr.mode != ModeC80)
        ConSetMode(ModeC80);
    // Read back rather than assumed: ChkDisplay compares this mode with ModeC80 to learn whether
    // the switch worked.
    ReadScrInfo(&ScrInfo);
    ConCursor(false);
}

// Waits for any key after a warning; ESC ends the program.
static void WarnWait()
{
    if ((WaitKey() & 0xff) == KeyEsc)
        ExitProg(1);
    ConClear();
}

void ChkDisplay()
{
    ConClear();
    // The background keeps three bits, the text four: background 9 and text 14 give 1 * 16 + 14 =
    // 0x1e.
    NormAttr = (Settings.background & 7) * 16 + (Settings.text & 15);
    PromptAttr = (Settings.promptbk & 7) * 16 + (Settings.prompttext & 15);
    ConSetAttr(NormAttr);
    if (ScrInfo.mode != ModeC80 && Settings.warn == 1) {
        ConClear();
        DispPrompt(PromptEscCont);
        PutAt(11, 15, "Warning: the display cannot be put in C80 mode.");
        PutAt(13, 15, "This means that display operations, including color");
        PutAt(14, 15, "selections, may be incorrect.");
        WarnWait();
    }
    // A background of 9, for example, shows as colour 1 on menus, and the warning names both.
    if (ScrInfo.mode == ModeC80 && Settings.background > 7 && Settings.warn == 1) {
        ConClear();
        DispPrompt(PromptEscCont);
        PutAt(11, 15, "Warning: for menus the display is in C80 mode.");
        PutAt(13, 15, "Since C80 is limited to 8 background colors, the");
        ConGoto(14, 15);
        ConPrintf("background color \"%s\" will be displayed as",
                  ColorName[Settings.background & 15]);
        ConGoto(15, 15);
        ConPrintf("\"%s\" on menus; \"%s\" will be used only on",
                  ColorName[Settings.background & 7], ColorName[Settings.background & 15]);
        PutAt(16, 15, "graph output.");
        WarnWait();
    }
}

void ClrLine(int row, int col)
{
    // The bottom row is cleared one column short (to 79 of 80), as a character in a console's last
    // cell can make it scroll.
    int right = row == ScrInfo.height ? ScrInfo.width - 1 : ScrInfo.width;
    for (int c = col; c <= right; c++) {
        ConGoto(row, c);
        ConPutc(' ');
    }
}

void DispPrompt(const char* text)
{
    if (PromptOnGraph) {
        // no background is painted: the text stands over the picture
        VgaMoveTo(0, GrMaxY - GrTextH - 1);
        VgaSetColor(Settings.prompttext & 15);
        VgaOutText(text);
        // Drawing goes on in the text colour, whatever colour was set before the prompt.
        VgaSetColor(Settings.text & 15);
        return;
    }
    ConGoto(ScrInfo.height, 1);
    ConSetAttr(PromptAttr);
    ConPuts(text);
    // Back to the normal attribute, or the texts written next would take the prompt's colours.
    ConSetAttr(NormAttr);
}

void DispMeterType()
{
    if (Settings.meter == MeterOneTouch)
        PutAt(1, 2, "One Touch 2");
    else if (Settings.meter == MeterProfile)
        PutAt(1, 2, "Profile");
}

void TakeWindowSize()
{
    if (ConFollowResize())
        ReadScrInfo(&ScrInfo);
}

void NewScreen()
{
    TakeWindowSize();
    ConClear();
}

void DispMenu(const MenuItem* items, const char* prompt)
{
    NewScreen();
    // A null items draws no entries, just the prompt.
    for (const MenuItem* m = items; m && m->text; m++)
        PutAt(m->row, m->col, m->text);
    DispPrompt(prompt ? prompt : PromptEsc);
    DispMeterType();
}

// kind picks the prompt only (0 continue, 1 ESC or continue, anything else abort); acting on the
// returned key code, ESC included, is left to the caller.
int DispMsg(int row1, int col1, const char* text1, int row2, int col2, const char* text2, int kind)
{
    NewScreen();
    PutAt(row1, col1, text1);
    if (text2)
        PutAt(row2, col2, text2);
    DispPrompt(kind == 0 ? PromptContinue : kind == 1 ? PromptEscCont : PromptAbort);
    return WaitKey();
}

int CenterCol(const char* text)
{
    // On 80 columns a text of 11 characters starts at 69 / 2 + 1 = 35; one of 90 gives -4, which
    // is raised to 1.
    int col = (ScrInfo.width - (int)strlen(text)) / 2 + 1;
    return col < 1 ? 1 : col;
}

void PutAt(int row, int col, const char* text)
{
    ConGoto(row, col);
    ConPuts(text);
}

void Bell() { ConPutc(7); }
