// The program's name in messages and its version line.
#include "base/progname.h"
#include <cstring>

const char* ProgName = "glytab";
char* VersionText = nullptr;

const char VersionNum[] = "2.03";
const char VersionSuffix[] = "";
const char ReleaseDate[] = "February 3, 2000";

const char* DeriveProgName(const char* path)
{
    if (const char* p = strrchr(path, '/'))
        return p + 1;
    if (const char* p = strchr(path, '\\'))
        return p + 1;
    return path;
}
