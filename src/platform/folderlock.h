// The lock that lets copies of the game take turns on a folder of the
// player's files: an flock on ".lock" inside it. A copy holds it only while
// it reads, merges and writes one file, so it is never held across frames,
// and the kernel drops it with the process, so a crashed copy leaves nothing
// to clean up. The lock file itself is never removed: removing it would let
// two copies lock two different files.
#ifndef DUSKLICK_FOLDERLOCK_H
#define DUSKLICK_FOLDERLOCK_H

#include <string>

class FolderLock {
  public:
    static const char* const FILE_NAME;
    // How long a save waits for another copy's save to finish. A save takes
    // a few fsyncs; a copy that keeps the lock longer is stuck, and the game
    // must not stall on it.
    static constexpr int WAIT_MS = 500;

    enum Result {
        LOCK_TAKEN,
        LOCK_BUSY,         // another copy held it for the whole wait
        LOCK_UNAVAILABLE,  // no lock file could be opened in the folder
    };

    explicit FolderLock(const std::string& directory);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Tries for up to waitMs milliseconds (0: once). The folder must exist;
    // the lock file is created in it as needed. On LOCK_UNAVAILABLE, problem
    // says why.
    Result Take(int waitMs, std::string* problem);
    void Release();
    bool Held() const { return fd >= 0; }
    const std::string& Path() const { return path; }

  private:
    std::string path;
    int fd = -1;
};

#endif
