// Work done in a child process of its own, so that what it maps and
// allocates (a library's code, its caches) never counts in this process's
// memory. The child's answer comes back as bytes through a pipe.
#pragma once
#include <string>

enum ApartResult {
    ApartDone,     // the child ran work; answer holds what it returned
    ApartNoChild,  // no child could be made: nothing ran
    ApartNoAnswer, // the child ended before answering (a signal, a crash)
};

// Runs work(ctx) in a child and waits for it. The child keeps none of the
// program's signal handlers (Ctrl-C ends it as it ends the program, and a
// fault there leaves the terminal alone) and ends without running the
// program's exit handlers or flushing its streams.
ApartResult RunApart(std::string (*work)(void* ctx), void* ctx, std::string* answer);
