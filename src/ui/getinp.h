// The line input editor.
#pragma once

// Returns the length of the accepted text, 0 for an empty line or ESC.
// deflt may be buf itself (edit in place) or nullptr.
int GetInp(int row, int col, const char* prompt, const char* deflt, char* buf, int size);
