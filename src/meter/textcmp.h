// Letter-case-blind comparisons of meter texts (ASCII letters only; every
// other byte must match exactly).
#pragma once

int TextIEq(const char* a, const char* b);             // whole texts
int TextNIEq(const char* a, const char* b, int n);     // first n characters
