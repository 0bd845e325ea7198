// The main menu's entries into the meter protocol.
#pragma once

void StatusMenu();      // key S
void DateTimeMenu();    // key T
void ZeroDatalog();     // key Z
void ClearStatus();     // empties MeterStatus
