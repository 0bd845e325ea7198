// FileLock by flock on a descriptor kept open for the lock's life.
#include "platform/filelock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::~FileLock() { DropFileLock(this); }

void DropFileLock(FileLock* lock)
{
    if (lock->fd >= 0) {
        flock(lock->fd, LOCK_UN);
        close(lock->fd);
        lock->fd = -1;
    }
}

bool TakeFileLock(const std::string& path, bool wait, FileLock* lock, bool* busy, std::string* why)
{
    // Dropped even if the new attempt fails. flock counts each open separately, so retaking the
    // same path while still holding it would wait on itself.
    DropFileLock(lock);
    *busy = false;
    // Close-on-exec keeps a program started later from inheriting the descriptor and holding the
    // lock past this process's end.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *why = path + ": " + strerror(errno);
        return false;
    }
    int r;
    // A signal handler can interrupt the wait; only EINTR tries again.
    while ((r = flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
        *busy = errno == EWOULDBLOCK;
        *why = path + (*busy ? ": held by another run" : ": " + std::string(strerror(errno)));
        close(fd);
        return false;
    }
    lock->fd = fd;
    return true;
}
