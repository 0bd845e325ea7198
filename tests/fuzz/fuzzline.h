// A meter on COM1 made of fuzz input: it repeats an idle text until the
// program sends a command, then sends the bytes it was given, then falls
// silent. Bytes are handed over one per read, as fast as the program
// takes them (the UART holds them back while RTS is off).
#pragma once
#include <string>

struct FuzzPeer {
    std::string idle; // repeated until a command starts; "" for none
    std::string data; // sent after the command's CR (at once without an idle text)
    std::string sent; // everything the program wrote
    size_t pos = 0;   // next byte of data
    size_t idlePos = 0;
    bool quiet = false;     // a command has started: no more idle text
    bool talking = false;   // data is being sent
    int readsUntilByte = 0; // reads that find nothing before the next byte (a gap)
    std::string gaps;       // gap lengths, used in turn; "" for none
    size_t gapPos = 0;
    int quietIdles = 0;   // idles in a row with everything sent
    bool escSent = false; // ESC was pressed once everything was taken
};

// Installs peer as COM1's host line (fresh emulated machine) and closes
// the port, so the next meter operation opens it.
void UseFuzzPeer(FuzzPeer* peer);
// Presses ESC whenever the peer has sent all its data and the program
// idles twice in a row (a reader idles only with nothing left to take),
// which ends any wait.
void FuzzEscWhenQuiet(FuzzPeer* peer);
// Closes the port; the peer must outlive the next UseFuzzPeer.
void DropFuzzPeer();
