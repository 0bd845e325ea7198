// The start-up, in its fixed order, up to the main menu.
#pragma once

// The settings that the configuration file and the options start from.
void SetDefaults();
// The whole start-up and the main menu; never returns.
[[noreturn]] void RunProgram(int argc, char** argv);
