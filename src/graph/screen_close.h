// Leaving the graphics screen from ExitProg.
#pragma once

void CloseGraphScreen();   // leaves the graphics mode if it is active
