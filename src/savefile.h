// One small text file of the player's (progress, settings), kept in the XDG
// base directories. Reading never blocks and never takes more than a few
// KiB; writing is atomic and durable (a temporary file in the same folder,
// written, flushed to disk, renamed over the old one, the folder flushed), so
// a crash, a power cut or a second copy of the game leaves either the old or
// the new file, never a mix. A file that cannot be used is moved aside rather
// than overwritten. No SDL here: this is plain POSIX.
#ifndef DUSKLICK_SAVEFILE_H
#define DUSKLICK_SAVEFILE_H

#include <cstddef>
#include <map>
#include <string>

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
    static constexpr size_t MAX_BYTES = 4096;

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

    // Writes text as the new file, creating the folders as needed. On
    // failure the old file is untouched and problem says why.
    bool Write(const std::string& text, std::string* problem) const;

    // Moves the file aside to "<stem>.corrupt" (or ".corrupt.2", ".corrupt.3",
    // ... when that is taken), so that it is kept and a new one can be
    // written. Returns the new path, or empty when it could not be moved.
    std::string MoveAside() const;

    // Read and Parse together, for a file of the given kind. Returns true
    // with the fields when the file is good. A missing file is silently
    // false; a bad one is reported on stderr (the file, what was wrong, and
    // consequence: what the game does instead) and moved aside.
    // Without a place for the file at all, says once that what will not be kept.
    bool Load(const char* kind, int version, const char* what, const char* consequence,
              std::map<std::string, std::string>* fields);
    // The same report and move for a file whose fields the caller refused.
    void Reject(const std::string& problem, const char* consequence);
    // Writes text unless a bad file could not be moved out of the way. The
    // first time the file cannot be kept, says so once on stderr ("<what>
    // will not be kept: ...").
    bool Save(const std::string& text, const char* what);

    // The text format of both files: a first line "<kind> <version>", then
    // one "key value" line per field. Returns false (and why) when the text
    // is not a file of that kind and version; unknown keys are kept in fields.
    static bool Parse(const std::string& text, const char* kind, int version,
                      std::map<std::string, std::string>* fields, std::string* problem);
    // A whole number in [low, high], or false with the reason.
    static bool ParseNumber(const std::map<std::string, std::string>& fields, const char* key,
                            int low, int high, int* value, std::string* problem);

  private:
    std::string directory;
    std::string path;
    std::string unavailable;
    bool keepOut = false;     // a bad file is still in the way: never overwrite it
    bool saidUnkept = false;  // "will not be kept" was said
};

#endif
