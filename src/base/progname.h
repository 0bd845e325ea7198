// The program's name and version line.
#pragma once

extern const char* ProgName; // starts every message on stderr
extern char* VersionText;    // "Version 2.03, February 3, 2000"

extern const char VersionNum[];
extern const char VersionSuffix[];
extern const char ReleaseDate[];

// Derives ProgName from the program's path.
const char* DeriveProgName(const char* path);
