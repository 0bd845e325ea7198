/*
 * Splits one option from its value, behind an = or in the next argument.
 */
#include "companion/options.h"

#include <cstring>

const char* OptValue(int argc, char** argv, int* i, const char* name, bool* matched)
{
    size_t n = strlen(name);
    const char* a = argv[*i];
    *matched = false;
    // The name must end here, so --dbx is not taken for --db.
    if (strncmp(a, name, n) != 0 || (a[n] && a[n] != '='))
        return nullptr;
    *matched = true;
    if (a[n] == '=')
        return a + n + 1;
    return *i + 1 < argc ? argv[++*i] : nullptr;
}
