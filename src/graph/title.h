// The graph title's macros.
#pragma once

extern char TitleExp[]; // the expansion, at most 66 characters
extern char TitleErr[]; // why the last expansion failed

// 0 with TitleExp complete; 1 with the message in TitleErr.
int ExpandTitle();
