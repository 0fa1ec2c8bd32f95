/*
 * Forks a child that takes the lock, reports y or n through a pipe, then sleeps until Release
 * kills it.
 */
#include "lockholder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "folderlock.h"

namespace harness {

LockHolder::LockHolder(const std::string& folder) {
    int ready[2];
    if (pipe(ready) != 0) {
        return;
    }
    child = fork();
    if (child == 0) {
        FolderLock lock(folder);
        std::string problem;
        const char taken = lock.Take(0, &problem) == FolderLock::LOCK_TAKEN ? 'y' : 'n';
        if (write(ready[1], &taken, 1) == 1) {
            pause();
        }
        // Skips the exit handlers and stdio flushing inherited from the parent.
        _exit(0);
    }
    // Otherwise read would never see end of file if the child died unreported.
    close(ready[1]);
    char taken = 'n';
    held = child > 0 && read(ready[0], &taken, 1) == 1 && taken == 'y';
    close(ready[0]);
}

LockHolder::~LockHolder() {
    Release();
}

void LockHolder::Release() {
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // A second Release must not signal a reaped pid.
        child = -1;
    }
    held = false;
}

}  // namespace harness
