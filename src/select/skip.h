// Skip points: the record to skip until and the record to skip after.
#pragma once

struct SkipPoint {
    bool active;
    char date[9];  // beginning of a record's date text
    char time[12]; // beginning of a record's time text
};

extern SkipPoint SkipAfter;
extern SkipPoint SkipUntil;

// Whether a record's date and time texts begin with the point's texts.
bool SkipMatch(const SkipPoint& p, const char* date, const char* time);
// Asks for a bounding record ("AFTER" or "UNTIL" in the prompt); 1 with
// date and time filled when the user accepted a match, 0 when abandoned.
int GetSkipPoint(const char* word, char* date, char* time);
