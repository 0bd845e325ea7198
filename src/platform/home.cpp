/*
 * Two independent lookups in the host, with no state kept between calls.
 */
#include "platform/home.h"

#include <pwd.h>
#include <unistd.h>

std::string HomeFolder(const char* home)
{
    if (home && *home)
        return home;
    struct passwd pw, *found = nullptr;
    char buf[4096];
    // A user without an entry gives 0 with found null.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

bool StreamIsTerminal(FILE* f)
{
    int fd = fileno(f);
    return fd >= 0 && isatty(fd);
}
