#include "folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

const char* const FolderLock::FILE_NAME = ".lock";

namespace {

const int POLL_MS = 10;

void sleepMs(int ms) {
    timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

}  // namespace

FolderLock::FolderLock(const std::string& directory) : path(directory + "/" + FILE_NAME) {}

FolderLock::~FolderLock() {
    Release();
}

FolderLock::Result FolderLock::Take(int waitMs, std::string* problem) {
    if (fd >= 0) {
        return LOCK_TAKEN;
    }
    // Not followed through a link and never blocking on a FIFO someone put
    // there: the lock must not be the thing that hangs the game.
    const int file =
        open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (file < 0) {
        *problem = "cannot open " + path + " (" + strerror(errno) + ")";
        return LOCK_UNAVAILABLE;
    }
    // Polled rather than blocking: a blocking flock cannot be given a time
    // limit without a signal, and the game's signals are the shell's.
    for (int waited = 0;; waited += POLL_MS) {
        if (flock(file, LOCK_EX | LOCK_NB) == 0) {
            fd = file;
            return LOCK_TAKEN;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            *problem = "cannot lock " + path + " (" + strerror(errno) + ")";
            close(file);
            return LOCK_UNAVAILABLE;
        }
        if (waited >= waitMs) {
            close(file);
            return LOCK_BUSY;
        }
        sleepMs(POLL_MS);
    }
}

void FolderLock::Release() {
    if (fd >= 0) {
        // Closing drops the lock.
        close(fd);
        fd = -1;
    }
}
