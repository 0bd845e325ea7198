// The configuration file: keyword=value lines read at start-up.
#pragma once

// Reads the file that GLYTAB names, else "glytab.cf", else, when that does
// not exist, $XDG_CONFIG_HOME/glytab/glytab.cf (~/.config/glytab/glytab.cf
// by default). 1 when there was no error, 0 after the messages (on stderr).
int ReadCf();
