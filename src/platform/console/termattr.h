// How a PC text attribute looks on a terminal, whatever colours it has:
// 16 foregrounds where it has 16 colours, 8 with bold for the bright ones
// where it has 8, each combination given a colour pair when it first
// appears, within the pairs the terminal has. Without colours the
// attribute the screen was cleared in is plain text and every other one
// reverse video, so the prompt line still stands out. NO_COLOR asks for
// that look on any terminal.
#pragma once

struct TermPalette {
    int colours = 0;           // the terminal's colours: 0 (none), 8, 16 or more
    int pairs = 0;             // its colour pairs, pair 0 (its default) included
    int given = 0;             // pairs handed out so far: 1 .. given
    short pairOf[16 * 8] = {}; // pair of each combination, 0 = none yet
};

struct TermLook {
    short pair; // colour pair, 0 = the terminal's default colours
    bool bold;
    bool reverse;
    bool fresh; // the pair is new: define it as fg on bg
    int fg, bg; // PC colours of the pair: fg 0-15 (0-7 on 8 colours), bg 0-7
};

TermLook TermLookOf(TermPalette* pal, int attr, int plainAttr);

// False when NO_COLOR is set and not empty (noColor its value, nullptr when
// unset): the terminal is then used as one without colours.
bool TermColourWanted(const char* noColor);
