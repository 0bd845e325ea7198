/*
 * Tests a path's permission bits through stat, following symbolic links; failure leaves *mode
 * unchanged.
 */
#include "platform/access.h"

#include <sys/stat.h>

bool OthersMayRead(const std::string& path, unsigned* mode)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    *mode = unsigned(st.st_mode & 07777);
    return (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}
