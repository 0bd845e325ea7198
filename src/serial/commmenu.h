// The communications menu (main menu key C).
#pragma once

void CommMenu();
// "Can't change Profile" with what after it; returns the key pressed.
int CantChgProfile(const char* what);
