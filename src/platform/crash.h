// The last way out: a signal that ends the program at once (a fault such
// as SIGSEGV, abort(), Ctrl-\, a broken pipe, an unexpected timer or user
// signal). The handler gives the terminal and the serial lines back and
// removes the open temporary files, with async-signal-safe calls only,
// then lets the signal end the process with its default action, so the
// exit status and a core dump stay truthful.
// SIGINT, SIGTERM and SIGHUP are not among them: they are break requests.
#pragma once

void CrashInit(); // installs the handler (with its own stack)
