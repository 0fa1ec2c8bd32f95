// Feeds arbitrary file contents to the start-level reader. Whatever the file
// holds, the next Play must start at the level the file names or at the one
// it had, and never at a level outside the table.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "leveldata.h"
#include "shell.h"

namespace {

// One file per process, kept open and rewritten in place for every input:
// creating or truncating a file to nothing each time would spend the run in
// the file system's flushes.
std::string tempPath;
int tempFd = -1;

void RemoveTempFile() {
    if (!tempPath.empty()) {
        unlink(tempPath.c_str());
    }
}

const std::string& TempPath() {
    if (tempPath.empty()) {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/start_level_XXXXXX";
        tempFd = mkstemp(&pattern[0]);
        if (tempFd < 0) {
            std::perror("start_level_fuzz: mkstemp");
            std::abort();
        }
        tempPath = pattern;
        std::atexit(RemoveTempFile);
        // No file at all (the usual case in a shipped game) keeps the level.
        const std::string missing = tempPath + ".missing";
        if (Shell::ReadStartLevel(missing.c_str(), 7) != 7) {
            std::fputs("start_level_fuzz: a missing file changed the level\n", stderr);
            std::abort();
        }
    }
    return tempPath;
}

void WriteFile(const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(tempFd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) {
            std::perror("start_level_fuzz: writing the input");
            std::abort();
        }
        done += static_cast<size_t>(n);
    }
    if (ftruncate(tempFd, static_cast<off_t>(size)) != 0) {
        std::perror("start_level_fuzz: ftruncate");
        std::abort();
    }
}

bool IsStreamSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What the file means, worked out from the bytes alone: formatted input of one
// int skips leading white space, takes an optional sign and at least one
// decimal digit, and stops at the first byte that is no digit. A number that
// does not fit an int is a failed read. Only the first bytes of the file are
// read. Returns -1 for "no level".
int ExpectedLevel(const uint8_t* data, size_t size) {
    size = std::min(size, Shell::START_LEVEL_MAX_BYTES);
    size_t i = 0;
    // A byte-order mark some editors write is skipped.
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        i = 3;
    }
    while (i < size && IsStreamSpace(data[i])) {
        ++i;
    }
    bool negative = false;
    if (i < size && (data[i] == '+' || data[i] == '-')) {
        negative = data[i] == '-';
        ++i;
    }
    if (i == size || data[i] < '0' || data[i] > '9') {
        return -1;
    }
    // Only whether the magnitude is at most LAST_LEVEL matters, so it saturates.
    unsigned long magnitude = 0;
    for (; i < size && data[i] >= '0' && data[i] <= '9'; ++i) {
        if (magnitude <= 1000) {
            magnitude = magnitude * 10 + (data[i] - '0');
        }
    }
    if (magnitude > static_cast<unsigned long>(LAST_LEVEL)) {
        return -1;
    }
    // "-0" is the number 0; every other negative number is refused.
    if (negative && magnitude != 0) {
        return -1;
    }
    return static_cast<int>(magnitude);
}

void Fail(const char* what, int current, int got, int expected) {
    std::fprintf(stderr, "start_level_fuzz: %s (current %d, read %d, expected %d)\n", what, current,
                 got, expected);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = TempPath();
    WriteFile(data, size);
    const int expected = ExpectedLevel(data, size);

    // One current level inside the table and two outside it, so that "left
    // unchanged" can be told from "read a number" whatever the file holds.
    const int currents[] = {-1, 7, 12345};
    for (int current : currents) {
        const int got = Shell::ReadStartLevel(path.c_str(), current);
        if (got != current && (got < 0 || got > LAST_LEVEL)) {
            Fail("a level outside 0..19", current, got, expected);
        }
        if (expected >= 0 && got != expected) {
            Fail("the number in the file was not taken", current, got, expected);
        }
        if (expected < 0 && got != current) {
            Fail("a file without a level changed the level", current, got, expected);
        }
    }
    return 0;
}
