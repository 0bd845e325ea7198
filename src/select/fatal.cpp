// Fatal ends from the menus of the record selection and the graph.
#include "select/fatal.h"
#include "shell/exitprog.h"
#include "shell/progname.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void FatalExit(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    ExitProg(1);
}

char* DupOrDie(const char* text, const char* fmt)
{
    size_t n = strlen(text) + 1;
    char* p = static_cast<char*>(malloc(n));
    if (!p)
        FatalExit(fmt, ProgName, text);
    memcpy(p, text, n);
    return p;
}
