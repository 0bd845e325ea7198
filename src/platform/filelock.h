// A lock on a file that one process holds at a time (flock): the next
// one waits until the holder lets go, or ends, however it ends.
#pragma once
#include <string>

struct FileLock {
    int fd = -1;
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();
};

// Opens path (made with mode 600 when missing) and takes its lock,
// waiting for it unless wait is false. false with why when the file
// cannot be opened, or (not waiting) another holds the lock (*busy true).
bool TakeFileLock(const std::string& path, bool wait, FileLock* lock, bool* busy, std::string* why);
// Lets go of the lock (the destructor does too).
void DropFileLock(FileLock* lock);
