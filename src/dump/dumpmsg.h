// The dump's message screens: checksum mismatch, bad header, wrong record
// count, and lines shown safely on them.
#pragma once
#include <string>

// A line from the meter or a file as it can be shown: the console's
// control codes (bell, CR, LF) become '?', so a damaged line cannot ring
// or move the cursor.
std::string Showable(const char* text);

// The messages' words: the checksum's first line (the stored line is
// shown through CksumLineShown) and the length message.
std::string CksumErrText(int index);
std::string CksumLineShown(int index);
std::string LenErrText();

// Message screens; each returns the key DispMsg returns.
int ShowCksumErr(int kind, int index);
int ShowBadHdr(const char* hdr);
int ShowLenErr();
