// Screen set-up and the helpers every screen is built from.
#pragma once
#include <cstdint>
#include "ui/keys.h" // WaitKey

struct ScrState {
    int mode;
    int height;
    int width;
};

struct MenuItem {
    int16_t row;
    int16_t col;
    const char* text; // nullptr ends a menu
};

extern ScrState ScrInfo;
extern ScrState SavedScr; // the console before start-up
extern int SavedAttr;
extern int NormAttr;   // menus and messages
extern int PromptAttr; // the prompt line

// Where DispPrompt draws: the screen graph turns the graphics screen on
// while it is shown and gives its bottom pixel row and the height of "H"
// in its font; the prompt then stands at y = maxy - textH - 1 there.
void SetGraphPrompt(bool shown);
void SetGraphPromptPlace(int maxy, int textH);

void SaveScr(); // the console's state into SavedScr and SavedAttr
void InitScr();
void ChkDisplay();
void ClrLine(int row, int col);
void DispPrompt(const char* text);
void DispMeterType();
// The window's size for the next screen, if it has changed (ScrInfo).
void TakeWindowSize();
// Clears for a screen drawn from scratch, which takes the window's size if
// it has changed.
void NewScreen();
void DispMenu(const MenuItem* items, const char* prompt);
int DispMsg(int row1, int col1, const char* text1, int row2, int col2, const char* text2, int kind);
// Column at which text is centred; 1 for a text wider than the screen,
// which then runs on to the next row.
int CenterCol(const char* text);
// Writes a text at (row, col) in the current attribute.
void PutAt(int row, int col, const char* text);
void Bell();

extern const char PromptContinue[]; // "Press any key to continue."
extern const char PromptEscCont[];  // "Press ESC to exit; any other key to continue."
extern const char PromptAbort[];    // "Press any key to abort."
extern const char PromptRetry[];    // "Press ESC to exit; any other key to retry."
extern const char PromptEsc[];      // "Press ESC to exit."
