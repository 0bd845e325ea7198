// DOS text files on Linux.
#include "platform/dosfile.h"
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Only the first letter of mode counts: "wt" opens as "wb", and a mode that does not start with
// 'w' opens for reading.
FILE* DosOpen(const char* path, const char* mode)
{
    return fopen(path, mode[0] == 'w' ? "wb" : "rb");
}

FILE* DosOpenIn(const char* path, int* err)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, and O_NOCTTY keeps a
    // terminal device from becoming the controlling one.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return nullptr;
    }
    struct stat st;
    // Checking the descriptor rather than the path ensures that the file tested is the one read.
    int bad = fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? DosNotFile : 0;
    if (bad) {
        *err = bad;
        close(fd);
        return nullptr;
    }
    // a regular file never blocks; the flag goes so that stdio reads plainly
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        *err = errno;
        // Until fdopen succeeds the descriptor is still ours to close; afterwards fclose on the
        // stream closes it.
        close(fd);
    }
    return f;
}

bool DosNotAFile(const char* path)
{
    struct stat st;
    // A path that stat cannot reach gives false, the same as a regular file.
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

int DosPuts(const char* text, FILE* f)
{
    std::string out;
    for (const char* p = text; *p; p++) {
        // "a\nb" goes out as "a\r\nb"; a CR already in the text is kept, so "\r\n" would become
        // "\r\r\n".
        if (*p == '\n')
            out += '\r';
        out += *p;
    }
    if (fwrite(out.data(), 1, out.size(), f) != out.size() || ferror(f))
        return -1;
    return 0;
}

int DosVPrintf(FILE* f, const char* fmt, va_list ap)
{
    va_list ap2;
    // The first vsnprintf, which only measures, uses up its argument list, so it gets a copy and
    // ap stays fresh for the second.
    va_copy(ap2, ap);
    int n = vsnprintf(nullptr, 0, fmt, ap2);
    va_end(ap2);
    if (n < 0)
        return -1;
    // One byte more for the terminating NUL, cut off again by the resize.
    std::string buf((size_t)n + 1, '\0');
    vsnprintf(buf.data(), buf.size(), fmt, ap);
    buf.resize((size_t)n);
    return DosPuts(buf.c_str(), f);
}

int DosPrintf(FILE* f, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = DosVPrintf(f, fmt, ap);
    va_end(ap);
    return r;
}

int DosWrite(const void* data, int n, FILE* f)
{
    // Nothing to write counts as success, whatever error state f is in.
    if (n <= 0)
        return 0;
    return fwrite(data, 1, (size_t)n, f) == (size_t)n && !ferror(f) ? 0 : -1;
}

bool DosExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

long DosSize(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return -1;
    return (long)st.st_size;
}
