// The menus of the event choices (graph menu keys E, G and I) and the
// entry of one event number they share.
#pragma once

// 1-15, or 0 when the user ends or abandons the entry.
int GetEvtNum(int row);
// Clears what GetEvtNum left behind: the Profile's pick list, else the two
// entry lines at row.
void ClearEvtEntry(int row);
void EvtFilterMenu();
void EvtGroupMenu();
void IgnoreMenu();
