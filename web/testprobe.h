// The web page's test probe: what its end-to-end test (tests/web_e2e.py)
// reads instead of guessing from pixels, exported to the page's JavaScript
// as dusklick_test_state(), a JSON object: the page's phase, the screen
// and, in a level, the frame, the cursor, the money, the selector and its
// options, the hands, the customers and the time-based machines.
#ifndef DUSKLICK_TESTPROBE_H
#define DUSKLICK_TESTPROBE_H

#include <string>

class Shell;

// The page's phases, in the order the probe names them: the splash, the
// black screen after it, the game's frames, and after the game ended.
enum class PagePhase { SPLASH, BLACK, PLAYING, ENDED };

class TestProbe {
  public:
    // The shell and the phase dusklick_test_state reports; the page keeps
    // both for as long as it runs. Until then the probe reports the splash.
    static void Watch(const Shell* shell, const PagePhase* phase);
    // The JSON for a phase of the page and its shell; the shell is read only
    // from the game's frames on.
    static std::string Json(const Shell* shell, PagePhase phase);
};

extern "C" const char* dusklick_test_state();

#endif
