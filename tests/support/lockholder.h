// Another copy of the game holding a folder's lock: a child process that
// takes the lock and keeps it until it is let go, so that a save can be
// seen meeting a lock it cannot have.
#ifndef DUSKLICK_LOCKHOLDER_H
#define DUSKLICK_LOCKHOLDER_H

#include <sys/types.h>

#include <string>

namespace harness {

class LockHolder {
  public:
    // Returns once the child holds the lock of folder, or has failed to.
    explicit LockHolder(const std::string& folder);
    virtual ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether the child took the lock.
    bool Held() const { return held; }
    // Ends the child, and with it the lock; safe to call more than once.
    void Release();

  private:
    pid_t child = -1;
    bool held = false;
};

}  // namespace harness

#endif
