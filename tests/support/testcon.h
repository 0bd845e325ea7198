// The tests' PC: the in-memory console with a scripted keyboard, the fake
// clock and a program end that throws, so that scenario tests drive the
// program's own menu code and look at its screen.
#pragma once
#include <functional>
#include <string>

// Thrown when the program waits for a key and the script has none left
// (ConGetch with an empty queue, or idling for TestStallLimitUs of fake
// time without a key being taken while none is queued).
struct ScriptEnd {
    std::string why;
};

// A fresh run: memory console of rows x cols in mode 3, fake clock at a
// fixed date (1996-03-30 08:25:00 local), PlatExit throwing ProgExit, the
// emulated PC started afresh with the host line factory in use (PcReset),
// settings back to their defaults (InitSettings + SetDefaults), screen
// set up (InitScr + ChkDisplay without warnings), no keys queued, no
// display for the graphics mode (testvga.h).
void TestStart(int rows = 25, int cols = 80);
void TestStop(); // closes what TestStart opened (also run by TestStart)

// Key script. Text keys are queued as their bytes; "\x1b" is ESC, "\r"
// Enter. TestExt queues an extended key (0 then the scan code).
void TestKeys(const char* keys);
void TestKey(int code);
void TestExt(int scan);
// Keys released only once the screen shows the text somewhere (for keys
// pressed during a wait, such as ESC on a wait screen).
void TestKeysWhenShown(const char* text, const char* keys);
int TestKeysLeft();
// Runs f until it returns (false) or waits for a key the script lacks (true).
bool TestRunUntilStall(const std::function<void()>& f);
extern long long TestStallLimitUs; // default 600 s of fake time

// The screen. Rows and columns count from 1.
std::string TestRow(int row);     // the whole row, trailing blanks kept
std::string TestRowTrim(int row); // without trailing blanks
std::string TestScreen();         // all rows, trimmed, joined by '\n'
bool TestShows(const char* text); // anywhere on the screen
int TestAttr(int row, int col);
unsigned char TestChar(int row, int col);
int TestBells();
// Called whenever the program looks for a key (so also on each of its
// idles): the screen it shows is the one the user answers.
void TestOnIdle(std::function<void()> f);
