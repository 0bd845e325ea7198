// Output files written to a temporary in the same folder and renamed over
// the target only once complete, so a full disk or an abandoned download
// never leaves a truncated file that looks finished.
#include "platform/safefile.h"
#include "platform/dosfile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The names of the open temporaries, in a fixed table that the crash
// handler reads without allocating. An entry's name is complete before it
// is marked used.
enum { MaxTemps = 8 };
struct OpenTemp {
    volatile sig_atomic_t used;
    char name[SafePathMax];
};
static OpenTemp Temps[MaxTemps];

static int Remember(const char* name)
{
    for (int i = 0; i < MaxTemps; ++i) {
        if (!Temps[i].used) {
            strcpy(Temps[i].name, name);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            Temps[i].used = 1;
            return i;
        }
    }
    return -1; // more open at once than the table holds: left to the closers
}

// After the temporary is renamed or removed: a crash in between only
// unlinks a name that is gone.
static void Forget(SafeFile* sf)
{
    if (sf->slot >= 0 && sf->slot < MaxTemps)
        Temps[sf->slot].used = 0;
    sf->slot = -1;
}

void SafeRemoveTemps()
{
    for (OpenTemp& t : Temps)
        if (t.used)
            unlink(t.name);
}

static void Clear(SafeFile* sf)
{
    sf->fp = nullptr;
    sf->temp[0] = 0;
    sf->err = 0;
    sf->slot = -1;
}

// The file a link that names no existing file would make: its chain of
// links followed by hand (realpath refuses a missing end), the folder of
// the last one resolved. An error when a link in the chain cannot be read,
// the chain is too long or the folder is missing.
static int DanglingTarget(const char* link, char out[PATH_MAX])
{
    std::string at = link;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat ls;
        if (lstat(at.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode))
            break;
        char to[PATH_MAX];
        ssize_t n = readlink(at.c_str(), to, sizeof to - 1);
        if (n < 0)
            return errno;
        to[n] = 0;
        if (to[0] == '/') {
            at = to;
        } else {
            size_t slash = at.rfind('/');
            at = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + to;
        }
    }
    struct stat ls;
    if (lstat(at.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode))
        return ELOOP;
    size_t slash = at.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : at.substr(0, slash);
    std::string base = slash == std::string::npos ? at : at.substr(slash + 1);
    char d[PATH_MAX];
    if (!realpath(dir.c_str(), d))
        return errno;
    std::string whole = std::string(d) + (d[1] ? "/" : "") + base;
    if (whole.size() >= PATH_MAX)
        return ENAMETOOLONG;
    strcpy(out, whole.c_str());
    return 0;
}

int SafeOpen(SafeFile* sf, const char* target)
{
    Clear(sf);
    sf->target[0] = 0;
    size_t n = strlen(target);
    if (n == 0)
        return ENOENT;
    // Room for the folder, a dot, the name and ".XXXXXX".
    if (n + 16 >= SafePathMax)
        return ENAMETOOLONG;
    struct stat ts;
    if (stat(target, &ts) == 0) {
        // a folder, a FIFO or a device is never replaced by a file
        if (!S_ISREG(ts.st_mode))
            return DosNotFile;
        // A file that could not be opened for writing is not replaced either.
        if (access(target, W_OK) != 0)
            return errno;
    }
    // Through a symbolic link the file it names is replaced, not the link;
    // one that names no file yet gets that file made.
    char real[PATH_MAX];
    struct stat ls;
    if (lstat(target, &ls) == 0 && S_ISLNK(ls.st_mode)) {
        if (!realpath(target, real)) {
            int e = DanglingTarget(target, real);
            if (e)
                return e;
        }
        if (strlen(real) + 16 >= SafePathMax)
            return ENAMETOOLONG;
        target = real;
    }
    strcpy(sf->target, target);

    const char* slash = strrchr(target, '/');
    size_t dirLen = slash ? size_t(slash - target + 1) : 0;
    std::string tmp(target, dirLen);
    tmp += '.';
    tmp += target + dirLen;
    tmp += ".XXXXXX";
    strcpy(sf->temp, tmp.c_str());

    int fd = mkstemp(sf->temp);
    if (fd < 0) {
        int e = errno;
        sf->temp[0] = 0;
        return e;
    }
    sf->slot = Remember(sf->temp);
    // mkstemp makes the file 0600; give it the mode a plain create would
    // have, or the mode of the file it will replace.
    struct stat st;
    mode_t mode;
    if (stat(target, &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        mode_t um = umask(0);
        umask(um);
        mode = 0666 & ~um;
    }
    fchmod(fd, mode);
    sf->fp = fdopen(fd, "wb");
    if (!sf->fp) {
        int e = errno;
        close(fd);
        unlink(sf->temp);
        Forget(sf);
        sf->temp[0] = 0;
        return e;
    }
    return 0;
}

bool SafeIsOpen(const SafeFile* sf) { return sf->fp != nullptr; }

static int Failed(SafeFile* sf)
{
    if (!sf->err)
        sf->err = errno ? errno : EIO;
    return -1;
}

int SafeWrite(SafeFile* sf, const void* data, int n)
{
    if (!sf->fp)
        return -1;
    errno = 0;
    return DosWrite(data, n, sf->fp) < 0 ? Failed(sf) : 0;
}

int SafePuts(SafeFile* sf, const char* text)
{
    if (!sf->fp)
        return -1;
    errno = 0;
    return DosPuts(text, sf->fp) < 0 ? Failed(sf) : 0;
}

int SafePrintf(SafeFile* sf, const char* fmt, ...)
{
    if (!sf->fp)
        return -1;
    va_list ap;
    va_start(ap, fmt);
    errno = 0;
    int r = DosVPrintf(sf->fp, fmt, ap);
    va_end(ap);
    return r < 0 ? Failed(sf) : 0;
}

int SafeCommit(SafeFile* sf)
{
    if (!sf->fp)
        return EBADF;
    int e = sf->err;
    errno = 0;
    if (!e && fflush(sf->fp) != 0)
        e = errno ? errno : EIO;
    if (!e && ferror(sf->fp))
        e = EIO;
    // A full disk on some file systems shows only at sync or close.
    if (!e && fsync(fileno(sf->fp)) != 0 && errno != EINVAL && errno != EROFS)
        e = errno;
    errno = 0;
    if (fclose(sf->fp) != 0 && !e)
        e = errno ? errno : EIO;
    sf->fp = nullptr;
    if (!e && rename(sf->temp, sf->target) != 0)
        e = errno ? errno : EIO;
    if (e)
        unlink(sf->temp);
    Forget(sf);
    Clear(sf);
    return e;
}

void SafeAbandon(SafeFile* sf)
{
    if (sf->fp) {
        fclose(sf->fp);
        unlink(sf->temp);
        Forget(sf);
    }
    Clear(sf);
}
