#include "savefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "errorlog.h"
#include "folderlock.h"

namespace {

const char* const GAME_FOLDER = "dusklick";
// As many links as the kernel follows before it gives up (ELOOP).
const int MAX_LINK_HOPS = 40;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool endsLine(char c) {
    return isBlank(c) || c == '\r';
}

enum LineKind {
    LINE_NOTHING,   // blank, or a comment
    LINE_KEY_ONLY,  // a key and no value
    LINE_FIELD,     // "key value"
};

// Where a line's key and value lie: blanks or tabs before the key, between
// it and the value and after the value (and a CR) are no part of either.
struct LineParts {
    size_t keyBegin = 0;
    size_t keyEnd = 0;
    size_t valueBegin = 0;
    size_t valueEnd = 0;
};

LineKind splitLine(const std::string& line, LineParts* parts) {
    size_t end = line.size();
    while (end > 0 && endsLine(line[end - 1])) {
        --end;
    }
    size_t begin = 0;
    while (begin < end && isBlank(line[begin])) {
        ++begin;
    }
    if (begin == end || line[begin] == '#') {
        return LINE_NOTHING;
    }
    size_t keyEnd = begin;
    while (keyEnd < end && !isBlank(line[keyEnd])) {
        ++keyEnd;
    }
    size_t valueBegin = keyEnd;
    while (valueBegin < end && isBlank(line[valueBegin])) {
        ++valueBegin;
    }
    parts->keyBegin = begin;
    parts->keyEnd = keyEnd;
    parts->valueBegin = valueBegin;
    parts->valueEnd = end;
    return valueBegin == end ? LINE_KEY_ONLY : LINE_FIELD;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file path names once every symbolic link on the way is followed (a
// dotfiles folder): the file a save must write, which need not exist yet.
bool followLinks(const std::string& path, std::string* target, std::string* problem) {
    std::string current = path;
    std::vector<char> name(PATH_MAX);
    for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = current;
            return true;
        }
        const ssize_t length = readlink(current.c_str(), name.data(), name.size());
        if (length <= 0 || static_cast<size_t>(length) >= name.size()) {
            *problem = "cannot follow the link " + current + " (" +
                       strerror(length < 0 ? errno : ENAMETOOLONG) + ")";
            return false;
        }
        std::string next(name.data(), static_cast<size_t>(length));
        if (next[0] != '/') {
            next = folderOf(current) + "/" + next;
        }
        current = next;
    }
    *problem = "cannot follow the links from " + path + " (" + strerror(ELOOP) + ")";
    return false;
}

std::string errorText(int error) {
    return strerror(error);
}

// Creates every missing folder of path, private to the player as the XDG
// rules ask.
bool makeDirectories(const std::string& path, std::string* problem) {
    std::string sofar;
    size_t start = 0;
    // For "/a/b" the passes see an empty string, then "/a", then "/a/b"; the last sets start to 5,
    // past the size of 4, and the loop ends.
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
        if (mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) {
            *problem = "cannot create the folder " + sofar + " (" + errorText(errno) + ")";
            return false;
        }
    }
    // EEXIST also comes back when a plain file has the name, so the end result is checked here.
    // stat follows links, so a symbolic link to a folder will do.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *problem = path + " is not a folder";
        return false;
    }
    return true;
}

// Loops because write may take only part of the text or be interrupted by a signal; on false,
// errno still holds the cause, which Write reports.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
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
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL and ENOSYS mean the file system or kernel lacks the flag, and the fallback below
    // takes over; other errors are final, EEXIST among them, which sends MoveAside on to its next
    // name.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
#endif
    // A file system without the no-replace rename: look first.
    struct stat info;
    if (lstat(to.c_str(), &info) == 0) {
        return EEXIST;
    }
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A file with a second name (a hard link) keeps it only if it is written
// where it is: a rename would give this name a new file and leave the other
// with the old values. Room is made before the first byte changes, so a full
// disk leaves the old file; a crash in the middle of the write may cut it.
bool writeInPlace(const std::string& target, const std::string& text, std::string* problem) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *problem = "cannot write " + target + " (" + strerror(errno) + ")";
        return false;
    }
    int error = text.empty() ? 0 : posix_fallocate(fd, 0, static_cast<off_t>(text.size()));
    if (error == EOPNOTSUPP || error == EINVAL) {
        error = 0;  // a file system that cannot reserve room: written as it is
    }
    bool ok = error == 0;
    if (ok && !(writeAll(fd, text) && ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
                fsync(fd) == 0)) {
        ok = false;
        error = errno;
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        *problem = "cannot write " + target + " (" + strerror(error) + ")";
    }
    return ok;
}

// mkostemp's six characters.
bool isTemporarySuffix(const char* suffix) {
    // Exactly six, so the "corrupt" of a file moved aside, seven letters long, does not match.
    if (strlen(suffix) != 6) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        const char c = suffix[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

// Removes "<name>.XXXXXX" files in folder: only files, whatever else wears
// the name is not the game's.
void removeTemporaries(const std::string& folder, const std::string& name) {
    DIR* entries = opendir(folder.c_str());
    if (!entries) {
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        const char* entryName = entry->d_name;
        if (strncmp(entryName, name.c_str(), name.size()) != 0 || entryName[name.size()] != '.' ||
            !isTemporarySuffix(entryName + name.size() + 1)) {
            continue;
        }
        const std::string stale = folder + "/" + entryName;
        struct stat info;
        if (lstat(stale.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            unlink(stale.c_str());
        }
    }
    closedir(entries);
}

}  // namespace

// Nothing is created on disk here. Directory fills unavailable only when it returns an empty
// string, so exactly one of path and unavailable holds text afterwards.
Savefile::Savefile(Base base, const char* name) {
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
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang the game; O_NOCTTY keeps a
    // terminal device from becoming the controlling terminal.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return READ_MISSING;
        }
        *problem = "cannot be read (" + errorText(errno) + ")";
        return READ_BAD;
    }
    ReadResult result = READ_OK;
    struct stat info;
    // Asks the open descriptor, not the path, so the kind checked is that of the very file read
    // below, even if the name is replaced meanwhile.
    if (fstat(fd, &info) != 0) {
        *problem = "cannot be read (" + errorText(errno) + ")";
        result = READ_BAD;
    } else if (!S_ISREG(info.st_mode)) {
        *problem = std::string("is ") + kindOfFile(info.st_mode) + ", not a file";
        result = READ_BAD;
    } else {
        char buffer[1024];
        // The test is <= so that a file of exactly 8192 bytes gets one more read, which returns 0
        // and accepts it; a longer one goes past the limit, to 9216 bytes at most, and is refused
        // below.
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
    if (text.size() > WRITE_MAX_BYTES) {
        *problem = path + " would be " + std::to_string(text.size()) +
                   " bytes, more than the game writes (" + std::to_string(WRITE_MAX_BYTES) +
                   "); shorten it";
        return false;
    }
    if (!makeDirectories(directory, problem)) {
        return false;
    }
    std::string target;
    if (!followLinks(path, &target, problem)) {
        return false;
    }
    const std::string folder = folderOf(target);
    struct stat info;
    const bool exists = stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (exists && (info.st_mode & S_IWUSR) == 0) {
        // The player's way of saying "leave it as it is", said of the name
        // the player knows.
        *problem = path +
                   " is read-only, so it is left as it is (saved as soon as it is made "
                   "writable while the game runs)";
        return false;
    }
    if (exists && info.st_nlink > 1) {
        return writeInPlace(target, text, problem);
    }
    std::string temporary = target + ".XXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        *problem = "cannot write in " + folder + " (" + errorText(errno) + ")";
        return false;
    }
    // The mode is the player's (a file shared with the group), not mkostemp's.
    bool ok =
        (!exists || fchmod(fd, info.st_mode & 07777) == 0) && writeAll(fd, text) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        *problem = "cannot write " + target + " (" + errorText(error) + ")";
        return false;
    }
    // The rename itself is made durable by flushing the folder.
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    // A dot counts only after the last slash: "/a.b/save" keeps its whole stem, while
    // "/a.b/save.txt" becomes "/a.b/save".
    if (dot != std::string::npos && dot > stem.rfind('/')) {
        stem.erase(dot);
    }
    // Tries ".corrupt", then ".corrupt.2" up to ".corrupt.99"; when all are taken the result is
    // empty, which makes Reject set keepOut.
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

bool Savefile::Parse(const std::string& text, const char* kind, int version, Entries* entries,
                     LineProblems* unread, std::string* problem) {
    entries->clear();
    unread->clear();
    if (text.find('\0') != std::string::npos) {
        *problem = std::string("is not a ") + kind + " file (it holds binary data)";
        return false;
    }
    const std::string versionText = std::to_string(version);
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        LineParts parts;
        const LineKind lineKind = splitLine(line, &parts);
        const std::string key = line.substr(parts.keyBegin, parts.keyEnd - parts.keyBegin);
        const std::string value = line.substr(parts.valueBegin, parts.valueEnd - parts.valueBegin);
        if (lineNumber == 1) {
            if (lineKind == LINE_FIELD && key == kind && value == versionText) {
                continue;
            }
            if (lineKind == LINE_FIELD && key == kind) {
                *problem = "has format version " + Shown(value) + "; this game reads version " +
                           versionText;
            } else {
                *problem = std::string("is not a ") + kind + " file (it should begin with \"" +
                           kind + " " + versionText + "\")";
            }
            return false;
        }
        switch (lineKind) {
            case LINE_NOTHING:
                break;
            case LINE_KEY_ONLY:
                unread->push_back(LineProblem{lineNumber, "\"" + Shown(key) + "\" has no value"});
                break;
            case LINE_FIELD:
                entries->push_back(Entry{lineNumber, key, value});
                break;
        }
    }
    if (lineNumber == 0) {
        *problem = std::string("is empty; a ") + kind + " file begins with \"" + kind + " " +
                   versionText + "\"";
        return false;
    }
    return true;
}

bool Savefile::ParseNumber(const std::string& key, const std::string& text, int low, int high,
                           int* value, std::string* problem) {
    size_t i = text[0] == '-' ? 1 : 0;
    bool digits = i < text.size();
    for (; i < text.size(); ++i) {
        digits = digits && text[i] >= '0' && text[i] <= '9';
    }
    if (text.empty() || !digits || text.size() > 11) {
        *problem = key + " \"" + Shown(text) + "\" is not a whole number";
        return false;
    }
    const long number = strtol(text.c_str(), nullptr, 10);
    if (number < low || number > high) {
        *problem = key + " " + Shown(text) + " is out of range (" + std::to_string(low) + " to " +
                   std::to_string(high) + ")";
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

bool Savefile::Load(const char* kind, int version, const char* what, const char* consequence,
                    Entries* entries) {
    if (!Available()) {
        if (!saidUnkept) {
            saidUnkept = true;
            ErrorLog::Line("%s will not be kept: %s", what, unavailable.c_str());
        }
        return false;
    }
    RemoveStaleTemporaries();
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
    LineProblems unread;
    if (!Parse(text, kind, version, entries, &unread, &problem)) {
        Reject(problem, consequence);
        return false;
    }
    for (const LineProblem& line : unread) {
        Ignore(line.line, line.problem);
    }
    return true;
}

void Savefile::Ignore(int line, const std::string& problem) const {
    ErrorLog::Line("%s: line %d: %s; ignored", path.c_str(), line, problem.c_str());
}

void Savefile::Reject(const std::string& problem, const char* consequence) {
    const std::string aside = MoveAside();
    if (aside.empty()) {
        keepOut = true;
        ErrorLog::Line(
            "%s %s; %s (the file could not be moved aside, so it is left as it "
            "is and nothing will be written over it)",
            path.c_str(), problem.c_str(), consequence);
    } else {
        ErrorLog::Line("%s %s; %s (the file is kept as %s)", path.c_str(), problem.c_str(),
                       consequence, aside.c_str());
    }
}

bool Savefile::Save(const std::string& text, const char* what) {
    std::string problem;
    if (keepOut) {
        problem = path + " is in the way";
    } else if (Write(text, &problem)) {
        // A later failure is news again.
        saidUnkept = false;
        return true;
    }
    TellUnkept(what, problem);
    return false;
}

void Savefile::TellUnkept(const char* what, const std::string& problem) {
    if (!saidUnkept) {
        saidUnkept = true;
        ErrorLog::Line("%s will not be kept: %s", what, problem.c_str());
    }
}

bool Savefile::Save(const char* kind, int version, const char* what, const char* consequence,
                    const Merge& merge, When when) {
    std::string problem;
    bool ready = false;
    if (!Available()) {
        problem = unavailable;
    } else if (keepOut) {
        problem = path + " is in the way";
    } else {
        // The lock file lives in the folder.
        ready = makeDirectories(directory, &problem);
    }
    if (!ready) {
        TellUnkept(what, problem);
        return false;
    }
    FolderLock lock(directory);
    switch (lock.Take(when == AT_EXIT ? FolderLock::WAIT_MS : 0, &problem)) {
        case FolderLock::LOCK_TAKEN:
            break;
        case FolderLock::LOCK_BUSY:
            if (when == SAVE_POINT) {
                // Another copy is saving, or stuck holding the lock: the frame
                // does not wait for it, the next save point tries again.
                return false;
            }
            // A copy stuck while saving must not stop this one: the rename
            // still leaves a whole file, only the merge may miss its save.
            if (!saidBusy) {
                saidBusy = true;
                ErrorLog::Line(
                    "another copy of the game has held %s for over %d ms; saving "
                    "%s without waiting for it",
                    lock.Path().c_str(), FolderLock::WAIT_MS, what);
            }
            break;
        case FolderLock::LOCK_UNAVAILABLE:
            // A folder that takes no lock file may still take the save; if
            // it does not, that is what the player is told.
            break;
    }
    std::string current;
    Entries entries;
    // The lines the game does not understand were reported when the file
    // was loaded; here they are only kept.
    LineProblems unread;
    switch (Read(&current, &problem)) {
        case READ_MISSING:
            break;
        case READ_BAD:
            Reject(problem, consequence);
            break;
        case READ_OK:
            if (!Parse(current, kind, version, &entries, &unread, &problem)) {
                Reject(problem, consequence);
                current.clear();
                entries.clear();
            }
            break;
    }
    return Save(merge(current, entries), what);
}

std::string Savefile::SetValues(const std::string& text, const Fields& values) {
    std::string out;
    Fields missing = values;
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool newline = end != std::string::npos;
        if (!newline) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // The first line names the kind; comments and blank lines are the player's.
        LineParts parts;
        const LineKind lineKind = first ? LINE_NOTHING : splitLine(line, &parts);
        first = false;
        const auto found =
            lineKind == LINE_NOTHING
                ? values.end()
                : values.find(line.substr(parts.keyBegin, parts.keyEnd - parts.keyBegin));
        if (found != values.end()) {
            // What the player put around the value (the blanks or tab after
            // the key, trailing blanks, a CR) stays as the player had it.
            if (lineKind == LINE_FIELD) {
                line =
                    line.substr(0, parts.valueBegin) + found->second + line.substr(parts.valueEnd);
            } else {
                const bool carriageReturn = !line.empty() && line.back() == '\r';
                line = line.substr(0, parts.keyEnd) + " " + found->second +
                       (carriageReturn ? "\r" : "");
            }
            missing.erase(found->first);
        }
        out += line;
        if (newline) {
            out += '\n';
        }
    }
    if (!out.empty() && out.back() != '\n') {
        out += '\n';
    }
    for (const auto& value : missing) {
        out += value.first + " " + value.second + "\n";
    }
    return out;
}

std::string Savefile::Shown(const std::string& value) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : value) {
        const unsigned char byte = static_cast<unsigned char>(c);
        std::string piece(1, c);
        if (byte < 0x20 || byte >= 0x7f) {
            piece = std::string("\\x") + hex[byte >> 4] + hex[byte & 0xf];
        }
        // An escape is added whole or not at all: with 38 characters in out, a \x0a of four would
        // make 42, so the text ends at 38 plus "...". Exactly 40 characters pass uncut.
        if (out.size() + piece.size() > SHOWN_MAX) {
            return out + "...";
        }
        out += piece;
    }
    return out;
}

void Savefile::RemoveStaleTemporaries() const {
    struct stat info;
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return;  // nothing was ever saved here
    }
    // A save in progress holds the lock for as long as its temporary file
    // exists; a free lock means every such file is a dead save's.
    FolderLock lock(directory);
    std::string problem;
    if (lock.Take(0, &problem) != FolderLock::LOCK_TAKEN) {
        return;
    }
    removeTemporaries(directory, path.substr(directory.size() + 1));
    std::string target;
    if (followLinks(path, &target, &problem) && target != path) {
        removeTemporaries(folderOf(target), target.substr(target.rfind('/') + 1));
    }
}
