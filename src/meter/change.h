// Changing the meter's settings from the change-status screen.
#pragma once

// "DMS%c%c" through the meter exchange; the meter's new text (from its
// first double quote) goes to result (16 bytes). 1 or 0.
int SetStatusItem(int letter, int value, char* result);
int ChgLanguage(); // 1 changed or left with ESC, 0 failed

// The settings the change-status screen asks a two-way question for: the
// item's letter, the question, the answers that give value '0' and '1'
// (compared in any case), the status field it updates.
struct ChangeQuestion {
    char key; // item letter sent; its key in either case
    const char* prompt;
    const char* ans0; // answer giving value '0'
    const char* ans1; // answer giving value '1'
    char* field;
    bool profileOnly;
};
enum { NumChangeQuestions = 7 };
extern const ChangeQuestion ChangeQuestions[NumChangeQuestions];
void ChangeStatus();

// The leading decimal number of an answer (blanks and sign allowed, no
// digits give 0).
int AnswerNum(const char* text);
