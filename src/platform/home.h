// The user's home folder and whether a stream is a terminal, as the host
// tells them.
#pragma once
#include <cstdio>
#include <string>

// HOME when it is set and not empty, else the account's home folder from
// the password database; empty when neither gives one.
std::string HomeFolder(const char* home);

// Whether the stream writes to a terminal.
bool StreamIsTerminal(FILE* f);
