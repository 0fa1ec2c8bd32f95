// What went wrong, for the player or whoever reads the log: one line per
// problem on standard error, each starting "dusklick: " so that it can be
// told from SDL's own complaints and the commentary on standard output.
// Every unit reports through here; none writes to stderr itself.
#ifndef DUSKLICK_ERRORLOG_H
#define DUSKLICK_ERRORLOG_H

class ErrorLog {
  public:
    static constexpr const char* PREFIX = "dusklick: ";
    // The prefix, the formatted text and a newline, written in one piece so
    // that lines from two threads never interleave. A closed or full stderr
    // does not stop the game: the result is ignored.
    static void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Text that follows a line as it stands, without the prefix (a usage
    // message of several lines).
    static void Verbatim(const char* text);
};

#endif
