// The bounded input file: O_NONBLOCK so that the open of a FIFO returns at
// once, fstat on the open file (not the name) to decide, and a read that
// stops one byte past the limit, since a file may grow or (as in /proc)
// give no size.
#include "platform/inread.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* InRefusalText(int code)
{
    switch (code) {
    case InIsFolder: return "a folder, not a file";
    case InIsFifo: return "a FIFO, not a regular file";
    case InIsDevice: return "a device, not a regular file";
    case InIsBlockDevice: return "a block device, not a regular file";
    case InIsSocket: return "a socket, not a regular file";
    case InIsOther: return "not a regular file";
    case InTooLarge: return "too large";
    default: return nullptr;
    }
}

static int Refusal(mode_t m)
{
    if (S_ISREG(m))
        return 0;
    if (S_ISDIR(m))
        return InIsFolder;
    if (S_ISFIFO(m))
        return InIsFifo;
    if (S_ISCHR(m))
        return InIsDevice;
    if (S_ISBLK(m))
        return InIsBlockDevice;
    if (S_ISSOCK(m))
        return InIsSocket;
    return InIsOther;
}

// Up to max bytes of fd; InTooLarge when there is more.
static int ReadAll(int fd, size_t max, std::string* bytes)
{
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (bytes->size() + size_t(n) > max)
            return InTooLarge;
        bytes->append(buf, size_t(n));
    }
}

int InReadFile(const char* path, size_t max, std::string* bytes, InFacts* facts)
{
    bytes->clear();
    InFacts f;
    int fd;
    do
        fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int e = errno;
        if (facts)
            *facts = f;
        return e;
    }
    f.opened = true;
    struct stat st;
    int res = fstat(fd, &st) != 0 ? errno : Refusal(st.st_mode);
    if (!res) {
        f.mode = unsigned(st.st_mode & 07777);
        if (st.st_size > 0 && size_t(st.st_size) > max)
            res = InTooLarge;
    }
    if (!res) {
        // a regular file never blocks, but the read is plain all the same
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        bytes->reserve(size_t(st.st_size));
        res = ReadAll(fd, max, bytes);
    }
    close(fd);
    if (res)
        bytes->clear();
    if (facts)
        *facts = f;
    return res;
}

int InReadStdin(size_t max, std::string* bytes)
{
    bytes->clear();
    int res = ReadAll(STDIN_FILENO, max, bytes);
    if (res)
        bytes->clear();
    return res;
}
