/*
 * Passes the command line to RunProgram; returning from it gives exit status 0.
 */
#include "shell/startup.h"

int main(int argc, char** argv) { RunProgram(argc, argv); }
