// Fatal ends from the menus of the record selection and the graph: the
// message is queued for stderr, which ExitProg writes once the terminal is
// restored.
#include "select/fatal.h"
#include "shell/exitprog.h"
#include "shell/progname.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void FatalExit(const char* fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    ExitProgMsg(1, "%s", buf);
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
