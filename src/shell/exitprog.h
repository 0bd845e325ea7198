// The single way out once the screen is in use, and the start-up.
#pragma once

[[noreturn]] void ExitProg(int status);
void BrkHandler();
void SetDefaults();
// The whole start-up and the main menu; never returns.
[[noreturn]] void RunProgram(int argc, char** argv);
void MainMenuLoop();
