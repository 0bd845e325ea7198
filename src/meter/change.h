// Changing the meter's settings from the change-status screen.
#pragma once

// "DMS%c%c" through the meter exchange; the meter's new text (from its
// first double quote) goes to result (16 bytes). 1 or 0.
int SetStatusItem(int letter, int value, char* result);
int ChgLanguage(); // 1 changed or left with ESC, 0 failed
void ChangeStatus();

// The leading decimal number of an answer (blanks and sign allowed, no
// digits give 0).
int AnswerNum(const char* text);
