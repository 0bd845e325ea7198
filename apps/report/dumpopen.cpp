/*
 * Opens the path without blocking, checks on the open descriptor that it is a regular file within
 * the limit, then reads it whole and splits the copy in memory into lines. The checks use fstat on
 * the descriptor rather than stat on the path, so the file checked is the file read. Failures
 * while the descriptor is open go through Fail, which closes it; later ones return directly.
 */
#include "report/dumpopen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "export/dumpfile.h"

static const char* KindOf(mode_t m)
{
    if (S_ISDIR(m))
        return "a folder";
    if (S_ISFIFO(m))
        return "a FIFO";
    if (S_ISCHR(m))
        return "a character device";
    if (S_ISBLK(m))
        return "a block device";
    if (S_ISSOCK(m))
        return "a socket";
    return "not a regular file";
}

static bool Fail(int fd, std::string* why, const std::string& what)
{
    if (fd >= 0)
        close(fd);
    *why = what;
    return false;
}

static const char TooLarge[] = "larger than 1 MiB: no dump file";

bool ReadDumpText(const char* path, std::vector<std::string>* lines, std::string* why)
{
    lines->clear();
    // without a writer a FIFO's open would wait for one
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Fail(-1, why, strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0)
        return Fail(fd, why, strerror(errno));
    if (!S_ISREG(st.st_mode))
        return Fail(fd, why, std::string(KindOf(st.st_mode)) + ", not a dump file");
    if (st.st_size > RepDumpMax)
        return Fail(fd, why, TooLarge);
    // one byte past the limit tells a file that grew since
    std::string text(size_t(RepDumpMax) + 1, '\0');
    // read may give fewer bytes than asked for, so the loop goes on until the end of the file or a
    // full buffer.
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = read(fd, &text[got], text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(fd, why, std::string("read error: ") + strerror(errno));
        if (n == 0)
            break;
        got += size_t(n);
    }
    close(fd);
    // Exactly 1048576 bytes pass; one more fills the buffer and is refused.
    if (got > size_t(RepDumpMax)) {
        *why = TooLarge;
        return false;
    }
    // An empty file is taken, with no lines; fmemopen may refuse a length of zero.
    if (got == 0)
        return true;
    FILE* in = fmemopen(&text[0], got, "rb");
    if (!in) {
        *why = strerror(errno);
        return false;
    }
    std::string line;
    while (ReadTextLine(in, &line))
        lines->push_back(line);
    fclose(in);
    return true;
}
