// One small text file of the player's (progress, settings), kept in the XDG
// base directories. Reading never blocks and never takes more than a few
// KiB; writing is atomic and durable (a temporary file in the same folder,
// written, flushed to disk, renamed over the old one, the folder flushed), so
// a crash, a power cut or a second copy of the game leaves either the old or
// the new file, never a mix. A file that cannot be one of the game's is moved
// aside rather than overwritten; a line the game does not understand is only
// ignored, and kept. A file that is a symbolic link is written where the link
// points; one with a second name (a hard link) is written in place, so that
// every name keeps seeing it. A save merges with the file as it is on disk at that
// moment, under the folder's lock, so another copy of the game or the
// player's own editor is never undone by a save made from an old reading.
// No SDL here: this is plain POSIX.
#ifndef DUSKLICK_SAVEFILE_H
#define DUSKLICK_SAVEFILE_H

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Savefile {
  public:
    // Which XDG base directory the file belongs in.
    enum Base {
        BASE_DATA,    // $XDG_DATA_HOME, default ~/.local/share
        BASE_CONFIG,  // $XDG_CONFIG_HOME, default ~/.config
    };

    enum ReadResult {
        READ_OK,
        READ_MISSING,  // no file: defaults, silently
        READ_BAD,      // something is there but cannot be read as a file of ours
    };

    // A file read as more than this is not one of ours.
    static constexpr size_t MAX_BYTES = 8192;
    // The game never writes a file larger than this. It is well under
    // MAX_BYTES so that a file the game wrote still reads after the player
    // adds to it by hand, and well over the 4096 bytes the reader used to
    // take, so that any file accepted then, plus the lines the game adds
    // (a few short "key value" lines), can still be written back.
    static constexpr size_t WRITE_MAX_BYTES = 6144;
    // A value from a file is shown in a message at most this long.
    static constexpr size_t SHOWN_MAX = 40;

    // How long a save may wait for another copy's save to finish.
    enum When {
        SAVE_POINT,  // between frames: only if the lock is free at once
        AT_EXIT,     // the last chance: up to FolderLock::WAIT_MS
    };

    typedef std::map<std::string, std::string> Fields;
    // One "key value" line of a file, in the file's order.
    struct Entry {
        int line;  // counted from 1, the first line included
        std::string key;
        std::string value;
    };
    typedef std::vector<Entry> Entries;
    // A line that is not "key value", and why.
    struct LineProblem {
        int line;
        std::string problem;
    };
    typedef std::vector<LineProblem> LineProblems;
    // What a save writes, given the file as it is on disk now: current is its
    // text and entries its lines (both empty when there is no usable file).
    typedef std::function<std::string(const std::string& current, const Entries& entries)> Merge;

    // name: the file's name inside the game's folder of that base.
    Savefile(Base base, const char* name);
    virtual ~Savefile();

    // The game's folder in that base ("$XDG_DATA_HOME/dusklick"), or empty
    // when neither the XDG variable nor HOME names one (problem says why).
    static std::string Directory(Base base, std::string* problem);

    // Whether there is a place to keep the file at all.
    bool Available() const { return !path.empty(); }
    const std::string& Path() const { return path; }
    // Why there is no place for the file, when there is none.
    const std::string& Unavailable() const { return unavailable; }

    // The whole file, at most MAX_BYTES. Only a regular file is read, opened
    // without blocking. On READ_BAD, problem says what was wrong.
    ReadResult Read(std::string* text, std::string* problem) const;

    // Writes text as the new file, creating the folders as needed: through
    // a symbolic link into the file it names, keeping the mode of the file
    // there. A file with more than one name is written in place instead of
    // renamed over. On failure (text over WRITE_MAX_BYTES, a read-only file)
    // the old file is untouched and problem says why.
    bool Write(const std::string& text, std::string* problem) const;

    // Moves the file aside to "<stem>.corrupt" (or ".corrupt.2", ".corrupt.3",
    // ... when that is taken), so that it is kept and a new one can be
    // written. Returns the new path, or empty when it could not be moved.
    std::string MoveAside() const;

    // Read and Parse together, for a file of the given kind. Returns true
    // with the entries when the file is one of the game's. A missing file is
    // silently false; a bad one is reported on stderr (the file, what was
    // wrong, and consequence: what the game does instead) and moved aside.
    // Each line that is not "key value" is reported once and ignored.
    // Without a place for the file at all, says once that what will not be kept.
    // Temporary files a killed save left beside the file are removed first,
    // unless another copy of the game holds the folder's lock.
    bool Load(const char* kind, int version, const char* what, const char* consequence,
              Entries* entries);
    // The same report and move for a file the caller refused.
    void Reject(const std::string& problem, const char* consequence);
    // Reports a line of the file the caller does not understand, which is
    // then ignored (and kept in the file).
    void Ignore(int line, const std::string& problem) const;
    // Writes text unless a bad file could not be moved out of the way. The
    // first time the file cannot be kept, says so once on stderr ("<what>
    // will not be kept: ..."), and again only after a save has worked.
    bool Save(const std::string& text, const char* what);
    // Under the folder's lock: reads the file as it is now, as Load does,
    // and writes what merge makes of it. consequence is what a file found
    // bad at this moment means (it is moved aside). At a SAVE_POINT a lock
    // another copy holds makes this return false at once, the save left for
    // the next call; AT_EXIT it is waited for up to FolderLock::WAIT_MS, and
    // then the file is saved anyway (the write is still atomic), said once.
    bool Save(const char* kind, int version, const char* what, const char* consequence,
              const Merge& merge, When when);
    // text with the values of the given keys replaced on their own lines
    // (a line of the key without a value gets one), and a line appended for
    // each key it does not have; every other line, comments, blank lines,
    // lines the game does not understand and line ends included, is kept as
    // it is.
    static std::string SetValues(const std::string& text, const Fields& values);
    // value as a message may show it: control bytes and bytes from 0x7f up
    // as \xNN, cut to SHOWN_MAX characters with "...".
    static std::string Shown(const std::string& value);

    // The text format of both files: a first line "<kind> <version>", then
    // "key value" lines, key and value apart by blanks or tabs; comments
    // ("#") and blank lines. Returns false (and why) only when the text is
    // not a file of that kind and version at all; a line with a key and no
    // value goes into unread, every key into entries, known or not.
    static bool Parse(const std::string& text, const char* kind, int version, Entries* entries,
                      LineProblems* unread, std::string* problem);
    // The value text of key as a whole number in [low, high], or false with
    // the reason.
    static bool ParseNumber(const std::string& key, const std::string& text, int low, int high,
                            int* value, std::string* problem);

  private:
    // Removes "<name>.XXXXXX" files, the temporary files of a save that was
    // killed before its rename, beside the file and beside the file a link
    // names, while no other copy is saving.
    void RemoveStaleTemporaries() const;
    // Says once that what will not be kept, and why.
    void TellUnkept(const char* what, const std::string& problem);

    std::string directory;
    std::string path;
    std::string unavailable;
    bool keepOut = false;     // a bad file is still in the way: never overwrite it
    bool saidUnkept = false;  // "will not be kept" was said
    bool saidBusy = false;    // "saving without waiting" was said
};

#endif
