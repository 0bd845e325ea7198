// DupOrDie: copies of texts the user entered, from the menus of the record
// selection; without memory the program ends through ExitProgMsg, which
// writes the message once the terminal is restored.
#include "select/fatal.h"
#include "shell/exitprog.h"
#include "shell/progname.h"
#include <cstdlib>
#include <cstring>

char* DupOrDie(const char* text, const char* fmt)
{
    size_t n = strlen(text) + 1;
    char* p = static_cast<char*>(malloc(n));
    if (!p)
        ExitProgMsg(1, fmt, ProgName, text);
    memcpy(p, text, n);
    return p;
}
