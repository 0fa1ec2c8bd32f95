/*
 * Finds, reads, checks and replaces one small text file in an XDG folder. The constructor settles
 * the path, or the reason why there is none. Load runs Read and then Parse, and hands a bad file
 * to Reject, which has MoveAside rename it; if that fails, keepOut makes Save refuse to write.
 * Save goes through Write, which fills a temporary file and renames it into place. The lower steps
 * hand back their reason as text in problem, and Load, Reject and Save print it on stderr.
 */
#include "savefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const GAME_FOLDER = "dusklick";

std::string errorText(int error) {
    return strerror(error);
}

// Creates every missing folder of path, private to the player as the XDG
// rules ask.
bool makeDirectories(const std::string& path, std::string* problem) {
    std::string sofar;
    size_t start = 0;
    // Each round takes a prefix one folder longer: for /home/p/x these are the empty root, /home,
    // /home/p and /home/p/x. Parents come first because mkdir makes only one level at a time.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        sofar = path.substr(0, slash);
        start = slash + 1;
        if (sofar.empty()) {
            continue;  // the root
        }
        // EEXIST is the usual case, a folder that is already there. It is also what mkdir says
        // when a plain file has the name, which is why the finished path is looked at once more
        // after the loop.
        if (mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) {
            *problem = "cannot create the folder " + sofar + " (" + errorText(errno) + ")";
            return false;
        }
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *problem = path + " is not a folder";
        return false;
    }
    return true;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // One write may take only part of the text, or be interrupted by a signal before it takes
        // any. done counts what was accepted, and the next round goes on from there.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

const char* kindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "not a regular file";
}

// Moves from to to unless to exists. Returns 0, or the error.
int renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    // Here the kernel checks and renames in one step, so nothing can appear under the new name in
    // between. EINVAL and ENOSYS mean that this kind of rename is not supported and lead to the
    // fallback below; any other error, EEXIST included, is the answer.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
#endif
    // A file system without the no-replace rename: look first.
    struct stat info;
    // lstat does not follow links, so even a link that points nowhere counts as a taken name.
    if (lstat(to.c_str(), &info) == 0) {
        return EEXIST;
    }
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

Savefile::Savefile(Base base, const char* name) {
    // Directory fills in unavailable only when it returns an empty string, so an object has either
    // a path or a reason, never both.
    directory = Directory(base, &unavailable);
    if (!directory.empty()) {
        path = directory + "/" + name;
    }
}

Savefile::~Savefile() = default;

std::string Savefile::Directory(Base base, std::string* problem) {
    const char* variable = base == BASE_DATA ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME";
    const char* fallback = base == BASE_DATA ? "/.local/share" : "/.config";
    // A relative path in an XDG variable is invalid and is ignored.
    const char* xdg = getenv(variable);
    // With XDG_DATA_HOME at /data the result is /data/dusklick; with only HOME set, to /home/p, it
    // is /home/p/.local/share/dusklick.
    if (xdg && xdg[0] == '/') {
        return std::string(xdg) + "/" + GAME_FOLDER;
    }
    const char* home = getenv("HOME");
    if (home && home[0] == '/') {
        return std::string(home) + fallback + "/" + GAME_FOLDER;
    }
    *problem = std::string("neither ") + variable + " nor HOME names a folder";
    return std::string();
}

Savefile::ReadResult Savefile::Read(std::string* text, std::string* problem) const {
    text->clear();
    if (path.empty()) {
        return READ_MISSING;
    }
    // O_NONBLOCK keeps this from waiting for a writer when the path is a FIFO, and O_NOCTTY keeps
    // a terminal from becoming the process's controlling one. The type is checked afterwards on
    // the open descriptor, so the answer is about the very file that is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // ENOTDIR means that something along the path is not a folder, so the file cannot exist
        // either.
        if (errno == ENOENT || errno == ENOTDIR) {
            return READ_MISSING;
        }
        *problem = "cannot be read (" + errorText(errno) + ")";
        return READ_BAD;
    }
    ReadResult result = READ_OK;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        *problem = "cannot be read (" + errorText(errno) + ")";
        result = READ_BAD;
    } else if (!S_ISREG(info.st_mode)) {
        *problem = std::string("is ") + kindOfFile(info.st_mode) + ", not a file";
        result = READ_BAD;
    } else {
        char buffer[1024];
        // The loop stops only once the text is over the limit: a file of exactly 4096 bytes is
        // accepted, and a larger one is noticed with at most 5120 bytes in memory.
        while (text->size() <= MAX_BYTES) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n == 0) {
                break;
            }
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                *problem = "cannot be read (" + errorText(errno) + ")";
                result = READ_BAD;
                break;
            }
            text->append(buffer, static_cast<size_t>(n));
        }
        if (result == READ_OK && text->size() > MAX_BYTES) {
            *problem = "is too large to be one of the game's files (more than " +
                       std::to_string(MAX_BYTES) + " bytes)";
            result = READ_BAD;
        }
    }
    close(fd);
    // A caller never sees the half of a file that was read before an error.
    if (result != READ_OK) {
        text->clear();
    }
    return result;
}

bool Savefile::Write(const std::string& text, std::string* problem) const {
    if (path.empty()) {
        *problem = unavailable;
        return false;
    }
    if (!makeDirectories(directory, problem)) {
        return false;
    }
    // The temporary file sits beside the target because a rename cannot cross file systems.
    // mkostemp puts the real name into this string, and the rename and unlink below rely on it.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        *problem = "cannot write in " + directory + " (" + errorText(errno) + ")";
        return false;
    }
    // The contents must be on disk before the rename, or a power cut could leave the new name on
    // an incomplete file. errno is copied at once because close and unlink can change it.
    bool ok = writeAll(fd, text) && fsync(fd) == 0;
    int error = errno;
    // Some file systems report a write error only at close, so a failure here counts too. If an
    // earlier step had already failed, its error is the one kept.
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        *problem = "cannot write " + path + " (" + errorText(error) + ")";
        return false;
    }
    // The rename itself is made durable by flushing the folder.
    const int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place by now, so a folder that cannot be opened or flushed does
    // not turn the result into a failure.
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

std::string Savefile::MoveAside() const {
    if (path.empty()) {
        return std::string();
    }
    std::string stem = path;
    const size_t dot = stem.rfind('.');
    // Only a dot after the last slash starts an extension: /a.b/progress.txt becomes
    // /a.b/progress, while /a.b/progress stays whole.
    if (dot != std::string::npos && dot > stem.rfind('/')) {
        stem.erase(dot);
    }
    // Tries up to 99 names, the last ending in .corrupt.99. Only a taken name leads to the next
    // try; any other error ends the search.
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::string target = stem + ".corrupt";
        if (attempt > 1) {
            target += "." + std::to_string(attempt);
        }
        const int error = renameNoReplace(path, target);
        if (error == 0) {
            return target;
        }
        if (error != EEXIST && error != ENOTEMPTY) {
            return std::string();
        }
    }
    return std::string();
}

// Goes through the text line by line, dropping blanks and carriage returns at line ends, so files
// with Windows line ends are read too. The first line must match exactly; later ones are split at
// their first space, so a value may contain spaces. A key that comes twice keeps its last value. A
// key followed only by blanks loses them and is refused as having no value.
bool Savefile::Parse(const std::string& text, const char* kind, int version,
                     std::map<std::string, std::string>* fields, std::string* problem) {
    fields->clear();
    if (text.find('\0') != std::string::npos) {
        *problem = std::string("is not a ") + kind + " file (it holds binary data)";
        return false;
    }
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        if (lineNumber == 1) {
            const std::string expected = std::string(kind) + " " + std::to_string(version);
            if (line == expected) {
                continue;
            }
            const std::string prefix = std::string(kind) + " ";
            // The right kind with another version gets its own message: "dusklick-progress 2" is
            // reported as version 2, not as a foreign file.
            if (line.compare(0, prefix.size(), prefix) == 0) {
                *problem = "has format version " + line.substr(prefix.size()) +
                           "; this game reads version " + std::to_string(version);
            } else {
                *problem = std::string("is not a ") + kind + " file (it should begin with \"" +
                           expected + "\")";
            }
            return false;
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const size_t space = line.find(' ');
        if (space == 0 || space == std::string::npos) {
            *problem = "line " + std::to_string(lineNumber) + " is not \"key value\"";
            return false;
        }
        (*fields)[line.substr(0, space)] = line.substr(space + 1);
    }
    if (lineNumber == 0) {
        *problem = std::string("is empty; a ") + kind + " file begins with \"" + kind + " " +
                   std::to_string(version) + "\"";
        return false;
    }
    return true;
}

bool Savefile::ParseNumber(const std::map<std::string, std::string>& fields, const char* key,
                           int low, int high, int* value, std::string* problem) {
    const auto found = fields.find(key);
    if (found == fields.end()) {
        *problem = std::string("has no ") + key;
        return false;
    }
    const std::string& text = found->second;
    if (text.empty()) {
        *problem = std::string(key) + " has no value";
        return false;
    }
    // A minus sign is allowed only in front and needs a digit after it. Spaces and plus signs,
    // which strtol would accept, are refused.
    size_t i = text[0] == '-' ? 1 : 0;
    bool digits = i < text.size();
    for (; i < text.size(); ++i) {
        digits = digits && text[i] >= '0' && text[i] <= '9';
    }
    // Eleven characters are enough for -2147483648, the longest 32-bit number. The limit also
    // keeps the value within a 64-bit long.
    if (!digits || text.size() > 11) {
        *problem = std::string(key) + " \"" + text + "\" is not a whole number";
        return false;
    }
    const long number = strtol(text.c_str(), nullptr, 10);
    if (number < low || number > high) {
        *problem = std::string(key) + " " + text + " is out of range (" + std::to_string(low) +
                   " to " + std::to_string(high) + ")";
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

bool Savefile::Load(const char* kind, int version, const char* what, const char* consequence,
                    std::map<std::string, std::string>* fields) {
    if (!Available()) {
        // Save uses the same flag, so a player without a place for the file is told once, not
        // again at each save.
        if (!saidUnkept) {
            saidUnkept = true;
            fprintf(stderr, "dusklick: %s will not be kept: %s\n", what, unavailable.c_str());
        }
        return false;
    }
    std::string text;
    std::string problem;
    switch (Read(&text, &problem)) {
        case READ_MISSING:
            return false;
        case READ_BAD:
            Reject(problem, consequence);
            return false;
        case READ_OK:
            break;
    }
    // When this fails, fields may still hold the lines before the bad one, so a caller must not
    // use them after a false result.
    if (!Parse(text, kind, version, fields, &problem)) {
        Reject(problem, consequence);
        return false;
    }
    return true;
}

void Savefile::Reject(const std::string& problem, const char* consequence) {
    const std::string aside = MoveAside();
    if (aside.empty()) {
        // Nothing here clears keepOut again; it lasts until the object is replaced, as the owners
        // do when they load afresh.
        keepOut = true;
        fprintf(stderr,
                "dusklick: %s %s; %s (the file could not be moved aside, so it is left as it "
                "is and nothing will be written over it)\n",
                path.c_str(), problem.c_str(), consequence);
    } else {
        fprintf(stderr, "dusklick: %s %s; %s (the file is kept as %s)\n", path.c_str(),
                problem.c_str(), consequence, aside.c_str());
    }
}

bool Savefile::Save(const std::string& text, const char* what) {
    std::string problem;
    // This has to come before Write, whose rename would replace the bad file that could not be
    // moved.
    if (keepOut) {
        problem = path + " is in the way";
    } else if (Write(text, &problem)) {
        return true;
    }
    if (!saidUnkept) {
        saidUnkept = true;
        fprintf(stderr, "dusklick: %s will not be kept: %s\n", what, problem.c_str());
    }
    return false;
}
