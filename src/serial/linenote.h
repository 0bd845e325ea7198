// The notice of a lost serial line: while the open port's host line is
// gone, the waits that poll the driver show on the row above the prompt
// line that it is being waited for, and clear it when it is back.
#pragma once

// Draws or clears the notice as the line's state asks; cheap when
// nothing changed. Called by the driver's waiting polls.
void LineNotice();
// Forgets a notice (a port just opened on a fresh screen).
void LineNoticeReset();
// The notice's text for the open port, fitted to width columns.
void LineNoticeText(char* buf, int size, int width);
// How many times the notice has seen a line lost: a reader holding part
// of a line drops it when this changes.
unsigned LineLosses();
