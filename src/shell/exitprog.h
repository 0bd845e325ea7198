// The single way out once the screen is in use, and the start-up.
#pragma once

[[noreturn]] void ExitProg(int status);
void BrkHandler();
void SetDefaults();
// Queues a line for the standard error stream; ExitProg writes the queued
// lines after the terminal is restored, so the user can read them.
void ExitNote(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// ExitNote, then ExitProg(status).
[[noreturn]] void ExitProgMsg(int status, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The whole start-up and the main menu; never returns.
[[noreturn]] void RunProgram(int argc, char** argv);
void MainMenuLoop();
