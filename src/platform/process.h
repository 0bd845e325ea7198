// Ending the process. Only ExitProg and the start-up (before the screen is
// used) end the program. The tests turn the end into an exception so a
// scenario can check the status.
#pragma once

struct ProgExit {
    int status;
};

[[noreturn]] void PlatExit(int status);
void PlatExitThrows(bool on); // tests: PlatExit throws ProgExit
