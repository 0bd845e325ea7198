// The keys of the user's terminal as PC keys (keybuf.h): the bytes it
// sends for keys without a glyph, and the final bytes and numbers of the
// escape sequences of the extended keys, for the input read beside
// ncurses (which decodes its own from terminfo). Internal to the platform.
#pragma once

// A typed byte below 128: CR and LF are Enter, DEL and BS Backspace, any
// other byte its own code.
int TermKeyOfByte(int b);
// The scan code of the extended key that ends in final after SS3 ("\eO")
// or CSI ("\e[") with no number ("\e[A", "\eOA"), -1 none; ss3 selects the
// keys only SS3 sends that way (F1-F4).
int TermKeyOfFinal(char final, bool ss3);
// The scan code of "\e[n~", -1 none.
int TermKeyOfTilde(int n);
