/*
 * Wraps the platform's output file and turns its result codes into reason texts. OutputOpen comes
 * first, then OutputText or a writer using the name from OutputFile, and OutputClose or
 * OutputAbandon ends it.
 */
#include "companion/output.h"

#include <cstring>

std::string OutputReason(int code)
{
    // A code without a refusal text is taken as an errno value.
    const char* refusal = OutRefusalText(code);
    return refusal ? refusal : strerror(code);
}

static bool Failed(const Output* o, int code, std::string* why)
{
    *why = OutputReason(code);
    return false;
}

bool OutputOpen(Output* o, const char* name, FILE* standard, bool byName, std::string* why)
{
    bool std = !name || !strcmp(name, "-");
    o->name = std ? "-" : name;
    int e = std ? OutOpenStream(&o->f, standard, byName) : OutOpen(&o->f, name, byName);
    return e ? Failed(o, e, why) : true;
}

const char* OutputFile(const Output* o) { return OutName(&o->f); }

bool OutputText(Output* o, const std::string& text)
{
    return OutWrite(&o->f, text.data(), text.size()) == 0;
}

bool OutputClose(Output* o, std::string* why)
{
    int e = OutCommit(&o->f);
    return e ? Failed(o, e, why) : true;
}

void OutputAbandon(Output* o) { OutAbandon(&o->f); }
