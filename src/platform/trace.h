// The game's running commentary: what it does, line by line, on standard
// output. Other programs and the tests read these lines, so their wording
// and bytes are fixed; everything the game says there goes through here, so
// that tools replaying thousands of frames can turn it off in one place and
// tests can read it without redirecting the process's streams.
#ifndef DUSKLICK_TRACE_H
#define DUSKLICK_TRACE_H

#include <string>

class Trace {
  public:
    // One line, like puts: the text and a newline.
    static void Line(const char* text);
    // Formatted text, like printf: no newline added.
    static void Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Quiet drops everything until it is turned off again.
    static void SetQuiet(bool quiet);
    static bool IsQuiet();
    // While set, the commentary is appended to *pCapture instead of standard
    // output (quiet still wins); null goes back to standard output.
    static void CaptureInto(std::string* pCapture);

    // Quiet for as long as it lives, then as before.
    class Quieted {
      public:
        Quieted() : wasQuiet(IsQuiet()) { SetQuiet(true); }
        ~Quieted() { SetQuiet(wasQuiet); }
        Quieted(const Quieted&) = delete;
        Quieted& operator=(const Quieted&) = delete;

      private:
        bool wasQuiet;
    };
};

#endif
