// dusklick_randomplayer: plays the game through the shell's frame step with
// hands that do anything at all: joystick buttons, the stick, the touch
// screen, the window's close box and keys that mean nothing to the game. After
// every frame of a level it checks that the scene still hangs together. Each
// seed replays exactly, and a failure names the command that replays it.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "actor.h"
#include "assetsfolder.h"
#include "autoplayer.h"
#include "countingseed.h"
#include "customer.h"
#include "framehashes.h"
#include "gamescene.h"
#include "input.h"
#include "leveldata.h"
#include "machinetimebased.h"
#include "player.h"
#include "popup.h"
#include "product.h"
#include "progress.h"
#include "randomseed.h"
#include "savefile.h"
#include "score.h"
#include "selector.h"
#include "settings.h"
#include "shell.h"
#include "shopfloor.h"
#include "trace.h"

#if defined(__SANITIZE_ADDRESS__)
#define RANDOMPLAYER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RANDOMPLAYER_ASAN 1
#endif
#endif
#ifdef RANDOMPLAYER_ASAN
#include <dlfcn.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

const int STATUS_CLEAN = 0;
const int STATUS_FAILED = 1;
const int STATUS_USAGE = 2;

// The screen is 320 x 240, but a finger (or a mouse in a scaled window) can
// report positions past its edges.
const int OUTSIDE_WIDTH = 400;
const int OUTSIDE_HEIGHT = 300;
const int JOYSTICK_BUTTONS = 8;
const int BUTTON_MENU = 1;
const int BUTTON_SELECT = 2;
const int BUTTON_VOLUME_DOWN = 4;
const int BUTTON_VOLUME_UP = 5;
const int BUTTON_BACK = 6;
const Sint16 STICK_MIN = -32768;
const Sint16 STICK_MAX = 32767;
// How many frames of input a failure report shows.
const int FRAMES_REMEMBERED = 6;
// A finger aimed at a customer goes to the middle of the figure, not its feet.
const int CUSTOMER_TOUCH_RAISE = 20;

struct RunOptions {
    unsigned int seed = 1;
    long seeds = 1;
    long frames = 5000;
    double seconds = 0;  // 0: no budget
    std::string assetsDir = "assets";
    bool chatter = false;
    std::string frameHashes;
};

// --frame-hashes: what every frame showed, for comparing two builds' runs.
FrameHashes frameHashes;

void usage() {
    fputs(
        "usage: dusklick_randomplayer [--seed N] [--seeds K] [--frames F] [--seconds S]\n"
        "                             [--assets-dir DIR] [--chatter] [--frame-hashes FILE]\n"
        "  Plays seeds N, N+1, ... (K of them, default 1), F frames each (default 5000),\n"
        "  with random input, and checks the scene after every frame of a level. The\n"
        "  same seed and frame count replay the same game. --seconds stops early once\n"
        "  the run has taken that long. --assets-dir names the folder named assets to\n"
        "  play with (default: assets below the working directory); it is only read.\n"
        "  --chatter keeps the game's own output. --frame-hashes writes a hash of every\n"
        "  frame's picture to FILE. Exit status: 0 clean, 1 a broken\n"
        "  scene, a crash, a leak or a game that did not start, 2 usage, 128+n when\n"
        "  stopped by signal n.\n",
        stderr);
}

bool parseLong(const char* text, long minimum, long* value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < minimum) {
        return false;
    }
    *value = parsed;
    return true;
}

bool parse(int argc, char** argv, RunOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--chatter") {
            options->chatter = true;
            continue;
        }
        if (i + 1 >= argc) {
            return false;
        }
        const char* value = argv[++i];
        long number = 0;
        if (arg == "--seed") {
            if (!parseLong(value, 0, &number) || number > 0xFFFFFFFFL) {
                return false;
            }
            options->seed = static_cast<unsigned int>(number);
        } else if (arg == "--seeds") {
            if (!parseLong(value, 1, &options->seeds)) {
                return false;
            }
        } else if (arg == "--frames") {
            // The frame number must fit what a signal handler may read.
            if (!parseLong(value, 1, &options->frames) || options->frames > INT_MAX / 2) {
                return false;
            }
        } else if (arg == "--seconds") {
            char* end = nullptr;
            options->seconds = strtod(value, &end);
            if (end == value || *end != '\0' || !(options->seconds > 0)) {
                return false;
            }
        } else if (arg == "--assets-dir") {
            options->assetsDir = value;
        } else if (arg == "--frame-hashes") {
            options->frameHashes = value;
        } else {
            return false;
        }
    }
    return true;
}

// ---- what a crash report needs, ready before anything can crash ------------

// The handlers may only write: the text is put together before each seed.
char crashPrefix[256] = "randomplayer: ";
char crashCommand[4096] = "";
volatile std::sig_atomic_t crashFrame = 0;

void writeText(const char* text) {
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<size_t>(written);
    }
}

void writeNumber(long number) {
    char digits[24];
    int n = 0;
    bool negative = number < 0;
    unsigned long rest =
        negative ? 0UL - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
    do {
        digits[n++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && n < 22);
    char text[24];
    int t = 0;
    if (negative) {
        text[t++] = '-';
    }
    while (n > 0) {
        text[t++] = digits[--n];
    }
    text[t] = '\0';
    writeText(text);
}

// Names the seed, the frame and the command that replays up to that frame.
void writeCrashReport(const char* what) {
    const long frame = crashFrame > 0 ? crashFrame : 1;
    writeText(crashPrefix);
    writeNumber(frame);
    writeText(": ");
    writeText(what);
    writeText("\nrandomplayer: reproduce with: ");
    writeText(crashCommand);
    writeNumber(frame);
    writeText("\n");
}

void onCrashSignal(int signal) {
    switch (signal) {
        case SIGSEGV:
            writeCrashReport("crashed (SIGSEGV)");
            break;
        case SIGABRT:
            writeCrashReport("crashed (SIGABRT, an assert or abort)");
            break;
        case SIGFPE:
            writeCrashReport("crashed (SIGFPE)");
            break;
        case SIGBUS:
            writeCrashReport("crashed (SIGBUS)");
            break;
        default:
            writeCrashReport("crashed (SIGILL)");
            break;
    }
    std::signal(signal, SIG_DFL);
    raise(signal);
}

#ifdef RANDOMPLAYER_ASAN
void onSanitizerDeath() {
    writeCrashReport("stopped by the sanitizer (its report is above)");
}
#endif

void installCrashReports() {
#ifdef RANDOMPLAYER_ASAN
    // The sanitizer reports faults itself, far better; it only has to say
    // which seed and frame it was at when it gives up.
    __sanitizer_set_death_callback(onSanitizerDeath);
    // GCC links the undefined-behaviour checker as a library of its own,
    // which keeps its own callback: it has to be told as well.
    if (void* ubsan = dlopen("libubsan.so.1", RTLD_LAZY | RTLD_NOLOAD)) {
        using SetCallback = void (*)(void (*)());
        if (auto set =
                reinterpret_cast<SetCallback>(dlsym(ubsan, "__sanitizer_set_death_callback"))) {
            set(onSanitizerDeath);
        }
        dlclose(ubsan);
    }
    const int signals[] = {SIGABRT, SIGILL};
#else
    const int signals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};
#endif
    for (int signal : signals) {
        std::signal(signal, onCrashSignal);
    }
}

// Whether memory went astray since the last look; the sanitizer prints what and where.
bool leaked() {
#ifdef RANDOMPLAYER_ASAN
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

// ---- the game's complaints -------------------------------------------------

// Played far faster than real time, the game runs out of sound channels all
// the time and says so on stderr, line after line, which would bury what this
// program has to say. A helper process reads stderr and passes on everything
// else; being a process of its own, it still passes on a sanitizer's report
// after a crash, and then ends by itself.
const char NO_FREE_CHANNEL[] =
    "dusklick: Unable to play the WAV file: No free channels available\n";

pid_t complaintFilter = -1;
int realStderr = -1;

[[noreturn]] void filterComplaints(int input) {
    // Ctrl-C reaches the whole process group; the filter ends when its input does.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    const size_t noiseLength = strlen(NO_FREE_CHANNEL);
    std::string pending;
    long dropped = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(got));
        size_t start = 0;
        std::string out;
        for (size_t newline; (newline = pending.find('\n', start)) != std::string::npos;
             start = newline + 1) {
            const size_t length = newline + 1 - start;
            if (length == noiseLength && pending.compare(start, length, NO_FREE_CHANNEL) == 0) {
                ++dropped;
            } else {
                out.append(pending, start, length);
            }
        }
        pending.erase(0, start);
        writeText(out.c_str());
    }
    writeText(pending.c_str());
    if (dropped > 0) {
        char text[160];
        snprintf(text, sizeof text,
                 "randomplayer: %ld lines \"Unable to play the WAV file: No free channels "
                 "available\" left out\n",
                 dropped);
        writeText(text);
    }
    _exit(0);
}

void startComplaintFilter() {
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        close(fds[1]);
        filterComplaints(fds[0]);
    }
    close(fds[0]);
    realStderr = dup(STDERR_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    complaintFilter = pid;
}

// Lets the filter pass on the last lines before the program ends; whatever
// comes after (a sanitizer's word at exit) goes straight out.
void stopComplaintFilter() {
    if (complaintFilter < 0) {
        return;
    }
    fflush(stderr);
    if (realStderr >= 0) {
        dup2(realStderr, STDERR_FILENO);
        close(realStderr);
    } else {
        close(STDERR_FILENO);
    }
    int ignored = 0;
    while (waitpid(complaintFilter, &ignored, 0) < 0 && errno == EINTR) {
    }
    complaintFilter = -1;
}

// ---- the folder the game runs in -------------------------------------------

const char* const PLAYGROUND_PREFIX = "dusklick-random-";

std::string temporaryRoot() {
    const char* tmp = getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

// Symbolic links are removed, never followed: the real assets stay untouched.
void removeTree(const std::string& path) {
    nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// A run that crashed could not clean up after itself: its folders, named
// after its process, go once that process is gone.
void sweepCrashedPlaygrounds() {
    const std::string root = temporaryRoot();
    DIR* dir = opendir(root.c_str());
    if (!dir) {
        return;
    }
    std::vector<std::string> stale;
    const size_t prefixLength = strlen(PLAYGROUND_PREFIX);
    while (const dirent* entry = readdir(dir)) {
        if (strncmp(entry->d_name, PLAYGROUND_PREFIX, prefixLength) != 0) {
            continue;
        }
        char* end = nullptr;
        const long pid = strtol(entry->d_name + prefixLength, &end, 10);
        if (end && *end == '-' && pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH) {
            stale.push_back(root + "/" + entry->d_name);
        }
    }
    closedir(dir);
    for (const std::string& path : stale) {
        removeTree(path);
    }
}

// A scratch folder whose assets/ links to every entry of the real one except
// the start-level file, which the player writes itself.
class Playground {
  public:
    Playground(const std::string& realAssets, bool* ok) {
        *ok = false;
        const std::string pattern =
            temporaryRoot() + "/" + PLAYGROUND_PREFIX + std::to_string(getpid()) + "-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) {
            fprintf(stderr, "randomplayer: cannot make a folder like %s\n", pattern.c_str());
            return;
        }
        root = name.data();
        const std::string assets = root + "/assets";
        const std::string home = root + "/home";
        if (mkdir(assets.c_str(), 0700) != 0 || mkdir(home.c_str(), 0700) != 0) {
            fprintf(stderr, "randomplayer: cannot make folders in %s\n", root.c_str());
            return;
        }
        DIR* dir = opendir(realAssets.c_str());
        if (!dir) {
            fprintf(stderr, "randomplayer: cannot read %s\n", realAssets.c_str());
            return;
        }
        while (const dirent* entry = readdir(dir)) {
            const std::string entryName = entry->d_name;
            if (entryName == "." || entryName == ".." || entryName == "start_level.txt") {
                continue;
            }
            const std::string target = realAssets + "/" + entryName;
            const std::string link = assets + "/" + entryName;
            if (symlink(target.c_str(), link.c_str()) != 0) {
                fprintf(stderr, "randomplayer: cannot link %s\n", link.c_str());
                closedir(dir);
                return;
            }
        }
        closedir(dir);
        // The game keeps progress and settings under the XDG folders, and
        // nothing of this run may land in the real home.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        returnTo = open(".", O_RDONLY | O_DIRECTORY);
        if (returnTo < 0 || chdir(root.c_str()) != 0) {
            fprintf(stderr, "randomplayer: cannot enter %s\n", root.c_str());
            return;
        }
        *ok = true;
    }

    ~Playground() {
        if (returnTo >= 0) {
            if (fchdir(returnTo) != 0) {
                fprintf(stderr, "randomplayer: cannot go back to the working directory\n");
            }
            close(returnTo);
        }
        if (!root.empty()) {
            removeTree(root);
        }
    }

    Playground(const Playground&) = delete;
    Playground& operator=(const Playground&) = delete;

  private:
    std::string root;
    int returnTo = -1;
};

// ---- the random hands ---------------------------------------------------------

// What the hands did in one frame, kept for the failure report.
struct FrameInput {
    long frame = 0;
    ScreenState screen = SCREEN_INTRO;
    std::vector<SDL_Event> events;
    Sint16 axisX = 0;
    Sint16 axisY = 0;
};

std::string describe(const FrameInput& input) {
    static const char* const screens[] = {"intro", "playing", "resume", "popup", "credits", "quit"};
    char text[96];
    snprintf(text, sizeof text, "  frame %ld on %s:", input.frame, screens[input.screen]);
    std::string line = text;
    for (const SDL_Event& event : input.events) {
        switch (event.type) {
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP:
                snprintf(text, sizeof text, " joystick button %d %s;", event.jbutton.button,
                         event.type == SDL_JOYBUTTONDOWN ? "down" : "up");
                break;
            case SDL_MOUSEMOTION:
                snprintf(text, sizeof text, " move to (%d,%d);", event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                snprintf(text, sizeof text, " mouse button %d %s;", event.button.button,
                         event.type == SDL_MOUSEBUTTONDOWN ? "down" : "up");
                break;
            case SDL_QUIT:
                snprintf(text, sizeof text, " window close;");
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                snprintf(text, sizeof text, " key %d %s;", static_cast<int>(event.key.keysym.sym),
                         event.type == SDL_KEYDOWN ? "down" : "up");
                break;
            default:
                snprintf(text, sizeof text, " event type %d;", event.type);
                break;
        }
        line += text;
    }
    snprintf(text, sizeof text, " stick (%d,%d)", input.axisX, input.axisY);
    return line + text;
}

class Hands {
  public:
    // A level frame count no level reaches: the level is played to its end.
    static constexpr int TO_THE_END = 1000000;

    explicit Hands(std::mt19937* rng) : rng(*rng) {}

    // Decides the frame's input from what the screen shows now.
    void Plan(const Shell& shell, FrameInput* out) {
        events = &out->events;
        events->clear();
        const ScreenState screen = shell.GetScreenState();
        const bool selectorOpen = screen == SCREEN_PLAYING && scene::IsSelectorVisible();
        if (screen == SCREEN_PLAYING && !selectorOpen && scene::GetFrameCounter() > leaveAfter) {
            wantOut = true;
        }

        LetGoOfButtons();
        // Every brain watches every frame of the level, whether it leads or
        // not: what it remembers (who came when, who left) stays true.
        AutoplayerMove moves[BRAIN_COUNT];
        if (screen == SCREEN_PLAYING) {
            bool ready[GAMEKEY_RIGHT + 1];
            Autoplayer::StickReady(axisX, axisY, ready);
            for (int i = 0; i < BRAIN_COUNT; ++i) {
                moves[i] = brains[i]->Decide(ready);
            }
        }
        if (screen == SCREEN_PLAYING && !wantOut && Guided()) {
            PlanGuided(shell, selectorOpen, moves[brain]);
        } else {
            PlanButtons(shell, selectorOpen);
            PlanTouch(shell, selectorOpen);
            PlanStick(screen, selectorOpen);
        }
        if (Chance(0.04)) {
            PushIgnoredEvent();
        }
        if (Chance(1.0 / 6000)) {
            Push(quitEvent());
        }
        // Now and then the queue comes in any order at all.
        if (Chance(0.08)) {
            std::shuffle(events->begin(), events->end(), rng);
        }
        Track();
        out->axisX = axisX;
        out->axisY = axisY;
    }

    // A level began: how long to play it before heading back to the intro,
    // if at all before its end.
    void LevelStarted() {
        wantOut = false;
        const int roll = Uniform(0, 99);
        leaveAfter = roll < 15 ? Uniform(0, 40) : roll < 65 ? Uniform(200, 4000) : TO_THE_END;
        // A level played to its end is mostly played with purpose, so that some are won.
        diligence = leaveAfter == TO_THE_END ? 0.85 : 0.4;
        for (auto& watcher : brains) {
            watcher->StartLevel();
        }
        guidedLeft = chaosLeft = 0;
    }

    long GuidedFrames() const { return guidedFrames; }

    // On the intro the hands mostly go for Play; on the pause menu, when it is
    // time to leave the level, for the restart or the intro row.
    void Steer(const Shell& shell) {
        introWantsUp = shell.GetScreenState() == SCREEN_INTRO &&
                       shell.GetIntroChoice() != INTRO_CHOICE_PLAY && Chance(0.9);
        if (shell.GetScreenState() == SCREEN_PLAYING && !wantOut) {
            outRow = Chance(0.75) ? 2 : 1;
        }
    }

    // A new game starts with nothing held.
    void Reset() {
        heldButtons = 0;
        mouseDown = false;
        holdLeft = 0;
        axisX = axisY = 0;
        wantOut = false;
        leaveAfter = TO_THE_END;
    }

  private:
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

    void Push(const SDL_Event& event) { events->push_back(event); }

    static SDL_Event quitEvent() {
        SDL_Event event = {};
        event.type = SDL_QUIT;
        return event;
    }

    void Button(Uint8 type, int button) {
        SDL_Event event = {};
        event.type = type;
        event.jbutton.which = 0;
        event.jbutton.button = static_cast<Uint8>(button);
        event.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        Push(event);
    }

    void Press(int button) {
        // A button already down goes up first, unless an event was lost.
        if ((heldButtons & (1u << button)) != 0 && !Chance(0.05)) {
            Button(SDL_JOYBUTTONUP, button);
        }
        Button(SDL_JOYBUTTONDOWN, button);
    }

    void Motion(int x, int y) {
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.state = mouseDown ? SDL_BUTTON(1) : 0;
        event.motion.x = static_cast<Uint16>(x);
        event.motion.y = static_cast<Uint16>(y);
        event.motion.xrel = static_cast<Sint16>(x - mouseX);
        event.motion.yrel = static_cast<Sint16>(y - mouseY);
        Push(event);
        mouseX = x;
        mouseY = y;
    }

    void Mouse(Uint8 type, int button) {
        SDL_Event event = {};
        event.type = type;
        event.button.button = static_cast<Uint8>(button);
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = static_cast<Uint16>(mouseX);
        event.button.y = static_cast<Uint16>(mouseY);
        Push(event);
    }

    // The state the shell's input will be in once it has read these events.
    void Track() {
        for (const SDL_Event& event : *events) {
            switch (event.type) {
                case SDL_JOYBUTTONDOWN:
                    heldButtons |= 1u << event.jbutton.button;
                    break;
                case SDL_JOYBUTTONUP:
                    heldButtons &= ~(1u << event.jbutton.button);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    mouseDown = true;
                    break;
                case SDL_MOUSEBUTTONUP:
                    mouseDown = false;
                    break;
                default:
                    break;
            }
        }
        if (!mouseDown) {
            holdLeft = 0;
        }
    }

    void LetGoOfButtons() {
        for (int button = 0; button < JOYSTICK_BUTTONS; ++button) {
            if ((heldButtons & (1u << button)) != 0 && Chance(0.45)) {
                Button(SDL_JOYBUTTONUP, button);
            }
        }
        if (Chance(0.02)) {
            Button(SDL_JOYBUTTONUP, Uniform(0, JOYSTICK_BUTTONS - 1));  // never pressed
        }
    }

    int AnyButton() { return Uniform(0, JOYSTICK_BUTTONS - 1); }
    int MenuButton() { return Chance(0.5) ? BUTTON_MENU : BUTTON_BACK; }

    void PlanButtons(const Shell& shell, bool selectorOpen) {
        switch (shell.GetScreenState()) {
            case SCREEN_INTRO:
                if (Chance(introWantsUp ? 0.03 : 0.2)) {
                    Press(Chance(0.8) ? BUTTON_SELECT : AnyButton());
                }
                break;
            case SCREEN_PLAYING:
                if (wantOut && !selectorOpen && Chance(0.3)) {
                    Press(MenuButton());
                } else if (!selectorOpen && Chance(0.002)) {
                    Press(MenuButton());  // a pause now and then, mostly resumed
                } else if (Chance(0.35)) {
                    const int roll = Uniform(0, 99);
                    if (roll < 70) {
                        Press(BUTTON_SELECT);
                    } else if (selectorOpen && roll < 82) {
                        Press(MenuButton());
                    } else if (roll < 90) {
                        Press(Chance(0.5) ? BUTTON_VOLUME_DOWN : BUTTON_VOLUME_UP);
                    } else {
                        static const int idle[] = {0, 3, 7};
                        Press(idle[Uniform(0, 2)]);
                    }
                }
                break;
            case SCREEN_POPUP:
                if (Chance(0.2)) {
                    const Popup* popup = shell.GetPopup();
                    if (popup && popup->GetKind() == POPUP_PAUSE && !wantOut && Chance(0.85)) {
                        Press(MenuButton());  // back to the level
                    } else {
                        Press(Chance(0.75)  ? BUTTON_SELECT
                              : Chance(0.5) ? MenuButton()
                                            : AnyButton());
                    }
                }
                break;
            case SCREEN_CREDITS:
                if (Chance(0.1)) {
                    Press(Chance(0.5) ? BUTTON_SELECT : AnyButton());
                }
                break;
            default:
                break;
        }
    }

    void Anywhere(int* x, int* y) {
        const bool outside = Chance(0.1);
        *x = Uniform(0, (outside ? OUTSIDE_WIDTH : SCREEN_WIDTH) - 1);
        *y = Uniform(0, (outside ? OUTSIDE_HEIGHT : SCREEN_HEIGHT) - 1);
    }

    int Jitter() { return Chance(0.7) ? Uniform(-5, 5) : Uniform(-16, 16); }

    void Clamp(int* x, int* y) {
        *x = std::max(0, std::min(*x, SCREEN_WIDTH - 1));
        *y = std::max(0, std::min(*y, SCREEN_HEIGHT - 1));
    }

    // Where a finger would go on the current screen to get something done.
    void Aim(const Shell& shell, bool selectorOpen, int* x, int* y) {
        const ScreenState screen = shell.GetScreenState();
        if (Chance(0.15) || screen == SCREEN_CREDITS) {
            Anywhere(x, y);
            return;
        }
        switch (screen) {
            case SCREEN_INTRO: {
                const int roll = Uniform(0, 99);
                if (roll < 20) {
                    // The arrows of the level sign, there once a second level was reached.
                    const LevelArrow& arrow = levelArrows[roll % 2];
                    *x = Uniform(arrow.left, arrow.right);
                    *y = Uniform(arrow.top, arrow.bottom);
                    return;
                }
                const IntroButton& button = introButtons[roll < 90 ? 0 : 1];
                *x = Uniform(button.left, button.right);
                *y = Uniform(button.top, button.bottom);
                return;
            }
            case SCREEN_POPUP: {
                int row = Uniform(0, 2);
                if (shell.GetPopup() && shell.GetPopup()->GetKind() == POPUP_PAUSE) {
                    row = wantOut ? outRow : (Chance(0.9) ? 0 : row);
                }
                *x = Popup::menuX + Uniform(-5, 110);
                *y = Popup::menuRowY[row] + Uniform(-3, 25);
                return;
            }
            case SCREEN_PLAYING:
                if (selectorOpen) {
                    const int slot = Uniform(0, SELECTOR_SLOT_COUNT);
                    if (slot == SELECTOR_SLOT_COUNT) {
                        *x = Selector::CENTER_X;
                        *y = Selector::CENTER_Y;
                    } else {
                        *x = Selector::SlotX(slot) + Uniform(-8, 8);
                        *y = Selector::SlotY(slot) + Uniform(-8, 8);
                    }
                    return;
                }
                AimAtPlace(x, y);
                return;
            default:
                Anywhere(x, y);
                return;
        }
    }

    // Mostly at someone or something standing on the floor; sometimes at an empty spot.
    void AimAtPlace(int* x, int* y) {
        int candidates[placesCount];
        int count = 0;
        for (int i = 0; i < placesCount; ++i) {
            const Place* place = scene::GetPlace(i);
            if (place && place->pActor && !place->pActor->IsLeaving()) {
                candidates[count++] = i;
            }
        }
        const int index = count > 0 && Chance(0.85) ? candidates[Uniform(0, count - 1)]
                                                    : Uniform(0, placesCount - 1);
        const Place* place = scene::GetPlace(index);
        if (!place) {
            Anywhere(x, y);
            return;
        }
        // Around the figure itself, not the harness's tap point: a sloppy
        // finger lands in a neighbour's box now and then, and every seed
        // plays the game it has always played (tests/golden/).
        *x = place->x + Jitter();
        *y = place->y + Jitter();
        if (index < CUSTOMER_PLACE_COUNT) {
            *y -= CUSTOMER_TOUCH_RAISE;
        }
        Clamp(x, y);
    }

    void Tap(int x, int y, int button) {
        Motion(x, y);
        Mouse(SDL_MOUSEBUTTONDOWN, button);
        Mouse(SDL_MOUSEBUTTONUP, button);
    }

    void PlanTouch(const Shell& shell, bool selectorOpen) {
        const ScreenState screen = shell.GetScreenState();
        int x = 0;
        int y = 0;
        if (mouseDown) {
            // A finger on the glass: it may wander, and lifts in the end.
            if (Chance(0.4)) {
                if (Chance(0.5)) {
                    Aim(shell, selectorOpen, &x, &y);
                } else {
                    x = std::max(0, mouseX + Uniform(-12, 12));
                    y = std::max(0, mouseY + Uniform(-12, 12));
                }
                Motion(x, y);
            }
            if (--holdLeft <= 0 || Chance(0.05)) {
                Mouse(SDL_MOUSEBUTTONUP, heldMouseButton);
            }
            return;
        }
        // The combination that once broke the game: a select press and a tap together.
        if (screen == SCREEN_PLAYING && Chance(0.15)) {
            Press(BUTTON_SELECT);
            Aim(shell, selectorOpen, &x, &y);
            Tap(x, y, SDL_BUTTON_LEFT);
            return;
        }
        double touchChance = 0.2;
        if (screen == SCREEN_PLAYING) {
            touchChance = 0.3;
        } else if (screen == SCREEN_POPUP) {
            touchChance = wantOut ? 0.4 : 0.12;
        }
        if (!Chance(touchChance)) {
            return;
        }
        Aim(shell, selectorOpen, &x, &y);
        const int roll = Uniform(0, 99);
        if (roll < 60) {
            Tap(x, y, SDL_BUTTON_LEFT);
        } else if (roll < 75) {
            Motion(x, y);
            heldMouseButton = Chance(0.9) ? SDL_BUTTON_LEFT : Uniform(2, 3);
            Mouse(SDL_MOUSEBUTTONDOWN, heldMouseButton);
            holdLeft = Uniform(1, 12);
        } else if (roll < 80) {
            // A wheel notch: SDL reports it as a press and a release.
            if (Chance(0.5)) {
                Motion(x, y);
            }
            Tap(mouseX, mouseY, Chance(0.5) ? SDL_BUTTON_WHEELUP : SDL_BUTTON_WHEELDOWN);
        } else if (roll < 85) {
            Tap(x, y, Uniform(SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT));
        } else if (roll < 90) {
            Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);  // a release without a press
        } else if (roll < 95) {
            Motion(x, y);
        } else {
            Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);  // where the pointer already is
            Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
        }
    }

    // A full push on one axis, or a little past where a push fires.
    Sint16 Deflect(bool positive) {
        if (Chance(0.8)) {
            return positive ? STICK_MAX : STICK_MIN;
        }
        const int magnitude = Uniform(Input::AXIS_FIRE + 1, 32767);
        return static_cast<Sint16>(positive ? magnitude : -magnitude);
    }

    // The game's own push for the direction, not always quite as far.
    void PushDirection(GameKey key) {
        const JoystickPush push = Input::PushFor(key);
        assert(push.axisX != 0 || push.axisY != 0);
        axisX = push.axisX == 0 ? 0 : Deflect(push.axisX > 0);
        axisY = push.axisY == 0 ? 0 : Deflect(push.axisY > 0);
    }

    // Near where the stick re-arms or fires, on either side of the line.
    Sint16 Band() {
        const int edge = Chance(0.5) ? Input::AXIS_REARM : Input::AXIS_FIRE;
        const int value = edge + Uniform(-3, 3);
        return static_cast<Sint16>(Chance(0.5) ? value : -value);
    }

    static bool Pushed(Sint16 value) {
        return value > Input::AXIS_REARM || value < -Input::AXIS_REARM;
    }

    void PlanStick(ScreenState screen, bool selectorOpen) {
        if (Pushed(axisX) || Pushed(axisY)) {
            const int roll = Uniform(0, 99);
            if (roll < 55) {
                axisX = static_cast<Sint16>(Uniform(-2000, 2000));
                axisY = static_cast<Sint16>(Uniform(-2000, 2000));
            } else if (roll < 65) {
                // Thrown across to the other side in one frame.
                axisX = Pushed(axisX) ? Deflect(axisX < 0) : axisX;
                axisY = Pushed(axisY) ? Deflect(axisY < 0) : axisY;
            } else if (roll < 75) {
                (Chance(0.5) ? axisX : axisY) = Band();
            }
            return;  // otherwise held where it is
        }
        double pushChance = 0.1;
        if (screen == SCREEN_PLAYING) {
            pushChance = selectorOpen ? 0.3 : 0.2;
        } else if (screen == SCREEN_INTRO && introWantsUp) {
            pushChance = 0.5;
        }
        const int roll = Uniform(0, 999);
        if (roll < pushChance * 1000) {
            if (selectorOpen && Chance(0.8)) {
                // Towards an option that is there.
                GameKey offered[SELECTOR_SLOT_COUNT];
                int count = 0;
                for (int slot = 0; slot < SELECTOR_SLOT_COUNT; ++slot) {
                    if (scene::GetSelector()->GetOption(slot) != NO_INGREDIENT) {
                        offered[count++] = harness::SlotKey(slot);
                    }
                }
                if (count > 0) {
                    PushDirection(offered[Uniform(0, count - 1)]);
                    return;
                }
            }
            if (screen == SCREEN_INTRO && introWantsUp) {
                PushDirection(GAMEKEY_UP);
                return;
            }
            PushDirection(static_cast<GameKey>(Uniform(GAMEKEY_UP, GAMEKEY_RIGHT)));
            if (Chance(0.1)) {
                // A diagonal: both axes fire, the vertical key wins.
                (axisY == 0 ? axisY : axisX) = Deflect(Chance(0.5));
            }
        } else if (roll < pushChance * 1000 + 60) {
            (Chance(0.5) ? axisX : axisY) = Band();
        } else if (roll < pushChance * 1000 + 90) {
            axisX = static_cast<Sint16>(Uniform(STICK_MIN, STICK_MAX));
            axisY = static_cast<Sint16>(Uniform(STICK_MIN, STICK_MAX));
        } else if (roll < pushChance * 1000 + 200) {
            axisX = static_cast<Sint16>(Uniform(-3000, 3000));
            axisY = static_cast<Sint16>(Uniform(-3000, 3000));
        }
    }

    // Whether this frame of the level is played with purpose or at random;
    // each stretch lasts a while, then the other kind takes over.
    bool Guided() {
        if (guidedLeft > 0) {
            --guidedLeft;
            return true;
        }
        if (chaosLeft > 0) {
            --chaosLeft;
            return false;
        }
        if (Chance(diligence)) {
            guidedLeft = Uniform(50, 1500);
            brain = Uniform(0, BRAIN_COUNT - 1);
            return true;
        }
        chaosLeft = Uniform(50, 1500);
        return false;
    }

    void PlanGuided(const Shell& shell, bool selectorOpen, const AutoplayerMove& move) {
        ++guidedFrames;
        if (mouseDown) {
            Mouse(SDL_MOUSEBUTTONUP, heldMouseButton);  // a finger left on the glass lifts
        }
        axisX = static_cast<Sint16>(Uniform(-1000, 1000));
        axisY = static_cast<Sint16>(Uniform(-1000, 1000));
        switch (move.key) {
            case GAMEKEY_SELECT:
                Press(BUTTON_SELECT);
                break;
            case GAMEKEY_MENU:
                Press(MenuButton());
                break;
            case GAMEKEY_UP:
            case GAMEKEY_DOWN:
            case GAMEKEY_LEFT:
            case GAMEKEY_RIGHT:
                PushDirection(move.key);
                break;
            default:
                break;
        }
        if (move.touchX >= 0) {
            Tap(move.touchX, move.touchY, SDL_BUTTON_LEFT);
        }
        // A clumsy thumb: something else in the same frame.
        if (Chance(0.12)) {
            int x = 0;
            int y = 0;
            Aim(shell, selectorOpen, &x, &y);
            switch (Uniform(0, 5)) {
                case 0:
                case 1:
                case 2:
                    Press(BUTTON_SELECT);
                    Tap(x, y, SDL_BUTTON_LEFT);
                    break;
                case 3:
                    Tap(x, y, SDL_BUTTON_LEFT);
                    break;
                case 4:
                    Press(AnyButton());
                    break;
                default:
                    (Chance(0.5) ? axisX : axisY) = Band();
                    break;
            }
        }
    }

    // Keys of a keyboard, and events of kinds the game has no use for.
    void PushIgnoredEvent() {
        SDL_Event event = {};
        const int roll = Uniform(0, 9);
        if (roll < 6) {
            static const SDLKey keys[] = {SDLK_UP,     SDLK_DOWN,  SDLK_LEFT,   SDLK_RIGHT,
                                          SDLK_RETURN, SDLK_SPACE, SDLK_ESCAPE, SDLK_q};
            event.type = Chance(0.5) ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.state = event.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym =
                Chance(0.7) ? keys[Uniform(0, 7)] : static_cast<SDLKey>(Uniform(0, SDLK_LAST - 1));
        } else if (roll < 7) {
            event.type = SDL_JOYAXISMOTION;
            event.jaxis.axis = static_cast<Uint8>(Uniform(0, 3));
            event.jaxis.value = static_cast<Sint16>(Uniform(STICK_MIN, STICK_MAX));
        } else if (roll < 8) {
            event.type = SDL_JOYHATMOTION;
            event.jhat.value = static_cast<Uint8>(Uniform(0, 15));
        } else if (roll < 9) {
            event.type = SDL_ACTIVEEVENT;
            event.active.gain = static_cast<Uint8>(Uniform(0, 1));
            event.active.state = static_cast<Uint8>(Uniform(1, 7));
        } else {
            event.type = SDL_VIDEOEXPOSE;
        }
        Push(event);
    }

  private:
    std::mt19937& rng;
    // The autoplayer's brains, one per way of holding the device, lend the
    // hands purpose for stretches of a level, so that orders get made and
    // levels get won; random input goes on around them.
    static constexpr int BRAIN_COUNT = 3;
    std::unique_ptr<Autoplayer> brains[BRAIN_COUNT] = {
        std::make_unique<Autoplayer>(AUTOPLAYER_INPUT_MIXED),
        std::make_unique<Autoplayer>(AUTOPLAYER_INPUT_STICK),
        std::make_unique<Autoplayer>(AUTOPLAYER_INPUT_TOUCH)};
    int brain = 0;
    double diligence = 0.5;  // how likely the next stretch is played with purpose
    int guidedLeft = 0;
    int chaosLeft = 0;
    long guidedFrames = 0;
    std::vector<SDL_Event>* events = nullptr;
    unsigned int heldButtons = 0;
    bool mouseDown = false;
    int heldMouseButton = SDL_BUTTON_LEFT;
    int holdLeft = 0;
    int mouseX = 0;
    int mouseY = 0;
    Sint16 axisX = 0;
    Sint16 axisY = 0;
    bool wantOut = false;
    int outRow = 2;
    int leaveAfter = TO_THE_END;
    bool introWantsUp = false;
};

// ---- the start-level file -------------------------------------------------

// Every kind of content the file could have, good and bad; written before the
// intro's Play reads it.
void writeStartLevel(std::mt19937& rng) {
    static const char* const odd[] = {
        "20",
        "21",
        "100",
        "-1",
        "-19",
        "level",
        "seven",
        "",
        "\n",
        "   4",
        "\t\n 12\n",
        "\xEF\xBB\xBF"
        "5",
        "99999999999999999999999",
        "4294967296",
        "2147483648",
        "-2147483649",
        "7abc",
        "3.5",
        "+2",
        "0x10",
        "1 2 3",
        "\xFF\xFE"
        "1",
    };
    const int oddCount = static_cast<int>(sizeof odd / sizeof odd[0]);
    const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
    // Whatever stood there goes first: a file, a link or an empty folder.
    remove(Shell::START_LEVEL_PATH);
    if (roll < 8) {
        return;  // no file at all
    }
    // Things in its place that are no file: none of them may hang or crash the game.
    if (roll < 10) {
        mkdir(Shell::START_LEVEL_PATH, 0700);
        return;
    }
    if (roll < 12) {
        mkfifo(Shell::START_LEVEL_PATH, 0600);
        return;
    }
    if (roll < 13) {
        symlink("/dev/zero", Shell::START_LEVEL_PATH);
        return;
    }
    std::string content;
    if (roll < 15) {
        // Far longer than any number: a level number lost in a sea of digits or spaces.
        content.assign(static_cast<size_t>(std::uniform_int_distribution<int>(4000, 9000)(rng)),
                       roll == 13 ? ' ' : '1');
        content += "3\n";
    } else if (roll < 60) {
        content = std::to_string(std::uniform_int_distribution<int>(0, 19)(rng)) + "\n";
    } else {
        content = odd[std::uniform_int_distribution<int>(0, oddCount - 1)(rng)];
    }
    FILE* file = fopen(Shell::START_LEVEL_PATH, "wb");
    if (!file) {
        return;
    }
    fwrite(content.data(), 1, content.size(), file);
    fclose(file);
}

// ---- the files the game keeps between runs -----------------------------------

void makeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    mkdir(path.c_str(), 0700);
}

// Leaves the progress or the settings file as another run, an editor, a full
// disk or a stray program might: good, bad, odd or not a file at all.
void spoilSaveFile(std::mt19937& rng) {
    auto uniform = [&rng](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    const bool progress = uniform(0, 1) == 0;
    std::string problem;
    const std::string folder =
        Savefile::Directory(progress ? Savefile::BASE_DATA : Savefile::BASE_CONFIG, &problem);
    if (folder.empty()) {
        return;
    }
    makeFolders(folder);
    const std::string path = folder + "/" + (progress ? Progress::FILE_NAME : Settings::FILE_NAME);
    const std::string head = std::string(progress ? Progress::KIND : Settings::KIND) + " " +
                             std::to_string(progress ? Progress::VERSION : Settings::VERSION) +
                             "\n";
    const std::string fields = progress ? "level " + std::to_string(uniform(-1, 22)) +
                                              "\nreached " + std::to_string(uniform(-1, 22)) + "\n"
                                        : "volume " + std::to_string(uniform(-10, 140)) + "\n";
    remove(path.c_str());
    std::string text;
    switch (uniform(0, 13)) {
        case 0:
            return;  // gone
        case 1:
            mkdir(path.c_str(), 0700);
            return;
        case 2:
            mkfifo(path.c_str(), 0600);
            return;
        case 3:
            symlink("/dev/zero", path.c_str());
            return;
        case 4:
            text = "";
            break;
        case 5:
            text = head;
            break;
        case 6:
            text = std::string(progress ? Settings::KIND : Progress::KIND) + " 1\n" + fields;
            break;
        case 7:
            text = std::string(progress ? Progress::KIND : Settings::KIND) + " 99\n" + fields;
            break;
        case 8:
            text.assign(static_cast<size_t>(uniform(4000, 9000)), '\n');
            text = head + text + fields;
            break;
        case 9:
            for (int i = uniform(1, 200); i > 0; --i) {
                text += static_cast<char>(uniform(0, 255));
            }
            break;
        case 10:
            text = "\xEF\xBB\xBF" + head + fields;
            break;
        case 11:
            text = head + fields + fields + "colour blue\n";
            break;
        default:
            text = head + fields;  // well formed, though the numbers may be out of range
            break;
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (file) {
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }
}

// ---- what must hold in every frame of a level -------------------------------

struct Violation {
    const char* invariant = nullptr;  // null: none
    std::string detail;
};

const char* actorName(const Actor* actor) {
    if (!actor) {
        return "nothing";
    }
    switch (actor->GetActorType()) {
        case ACTOR_CUSTOMER:
            return "a customer";
        case ACTOR_MACHINE_TIME_BASED:
            return static_cast<const MachineTimeBased*>(actor)->GetMachineType() <= 1
                       ? "a cone machine"
                       : "a scoop machine";
        case ACTOR_MACHINE_INSTANT:
            return "an instant machine";
        case ACTOR_TRASHCAN:
            return "the trash can";
        default:
            return "an unknown actor";
    }
}

class SceneChecker {
  public:
    // A new level, or a new game: nothing seen so far carries over.
    void Forget() { leavingAtCursor = nullptr; }

    // fullFrame: the frame began and ended on the playing screen, so the
    // scene's update ran all the way through.
    Violation Check(bool fullFrame) {
        Violation v;
        const Player* player = scene::GetPlayer();
        const Selector* selector = scene::GetSelector();
        const Place* cursor = scene::GetCurrentPlace();
        if (!player || !selector) {
            v.invariant = "(c) the level's scene is there";
            v.detail = !player ? "no player" : "no selector";
            return v;
        }

        // (a) Every product has exactly one holder.
        holders.clear();
        if (const Product* held = player->GetProduct()) {
            holders.push_back({held, "the player's hands", -1});
        }
        if (const Product* shown = selector->PeekProduct()) {
            holders.push_back({shown, "the selector", -1});
        }
        for (int i = 0; i < placesCount; ++i) {
            const Actor* actor = scene::GetPlace(i)->pActor;
            if (!actor) {
                continue;
            }
            if (actor->GetActorType() == ACTOR_MACHINE_TIME_BASED) {
                const auto* machine = dynamic_cast<const MachineTimeBased*>(actor);
                if (machine && machine->PeekProduct()) {
                    holders.push_back({machine->PeekProduct(), "the machine at", i});
                }
            } else if (actor->GetActorType() == ACTOR_CUSTOMER) {
                const auto* customer = static_cast<const Customer*>(actor);
                if (customer->GetOrder()) {
                    holders.push_back({customer->GetOrder(), "the order of the customer at", i});
                }
            }
        }
        for (size_t i = 0; i < holders.size(); ++i) {
            for (size_t j = i + 1; j < holders.size(); ++j) {
                if (holders[i].product == holders[j].product) {
                    v.invariant = "(a) every product has exactly one holder";
                    v.detail = "the same product is held by " + holders[i].Name() + " and by " +
                               holders[j].Name();
                    return v;
                }
            }
        }

        // (c) The cursor stands on something.
        if (!cursor) {
            v.invariant = "(c) the cursor is on a place with an actor";
            v.detail = "the cursor is on no place";
            return v;
        }
        const Actor* actor = cursor->pActor;
        if (!actor) {
            v.invariant = "(c) the cursor is on a place with an actor";
            v.detail = "the cursor is on " + PlaceName(harness::ShopFloor::PlaceIndex(cursor)) +
                       ", which is empty";
            return v;
        }
        if (actor->IsLeaving()) {
            // A customer may turn to go under the cursor; the next frame sends it home.
            if (fullFrame && actor == leavingAtCursor) {
                v.invariant = "(c) the cursor is on a place with an actor";
                v.detail = "the cursor stayed on " +
                           PlaceName(harness::ShopFloor::PlaceIndex(cursor)) +
                           " for a whole frame after its customer began to leave";
                return v;
            }
            leavingAtCursor = actor;
        } else {
            leavingAtCursor = nullptr;
        }

        // (b) The selector holds a product exactly when its machine calls for one.
        const Product* shown = selector->PeekProduct();
        if (!scene::IsSelectorVisible()) {
            if (shown) {
                v.invariant = "(b) the selector holds what its machine calls for";
                v.detail = "the selector is closed but holds a product";
                return v;
            }
            return v;
        }
        const int type = actor->GetActorType();
        if (type != ACTOR_MACHINE_TIME_BASED && type != ACTOR_MACHINE_INSTANT) {
            v.invariant = "(b) the selector holds what its machine calls for";
            v.detail = std::string("the selector is open while the cursor is on ") +
                       actorName(actor) + " at " +
                       PlaceName(harness::ShopFloor::PlaceIndex(cursor));
            return v;
        }
        const auto* timeBased = dynamic_cast<const MachineTimeBased*>(actor);
        const bool cone = timeBased && timeBased->GetMachineType() <= 1;
        if (cone && shown) {
            v.invariant = "(b) the selector holds what its machine calls for";
            v.detail = "the selector is open on the cone machine at " +
                       PlaceName(harness::ShopFloor::PlaceIndex(cursor)) + " but holds a product";
        } else if (!cone && !shown) {
            v.invariant = "(b) the selector holds what its machine calls for";
            v.detail = std::string("the selector is open on ") + actorName(actor) + " at " +
                       PlaceName(harness::ShopFloor::PlaceIndex(cursor)) + " but holds no product";
        }
        return v;
    }

  private:
    static std::string PlaceName(int index) { return "place " + std::to_string(index); }

    struct Holder {
        const Product* product;
        const char* what;
        int place;  // -1: not on a place
        std::string Name() const {
            return place < 0 ? what : std::string(what) + " " + PlaceName(place);
        }
    };
    std::vector<Holder> holders;
    const Actor* leavingAtCursor = nullptr;
};

// ---- the run ------------------------------------------------------------------

struct Totals {
    long seeds = 0;
    long frames = 0;
    long levelFrames = 0;  // frames that ended on the playing screen
    long guidedFrames = 0;
    long levels = 0;
    long won = 0;
    long selectorOpenings = 0;
    long buttonWithTouch = 0;
    long orders = 0;
    long sales = 0;
    long restarts = 0;
    unsigned int digest = 2166136261u;  // of every seed's digest, in turn
};

void mix(unsigned int* digest, int value) {
    *digest = (*digest ^ static_cast<unsigned int>(value)) * 16777619u;
}

enum class SeedEnd { DONE, OUT_OF_TIME, STOPPED, FAILED };

class Run {
  public:
    Run(const RunOptions& options, const std::string& assets, const std::string& program)
        : options(options), assets(assets), program(program) {
        started = std::chrono::steady_clock::now();
    }

    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }

    bool OutOfTime() const { return options.seconds > 0 && Seconds() > options.seconds; }

    // The command that replays seed with as many frames as given (appended).
    std::string Command(unsigned int seed) const {
        std::string command;
        for (const char* variable : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
            if (const char* value = getenv(variable)) {
                command += std::string(variable) + "=" + value + " ";
            }
        }
        return command + program + " --assets-dir " + assets + " --seed " + std::to_string(seed) +
               " --frames ";
    }

    SeedEnd PlaySeed(unsigned int seed, Totals* totals) {
        const std::string command = Command(seed);
        snprintf(crashPrefix, sizeof crashPrefix, "randomplayer: seed %u, frame ", seed);
        snprintf(crashCommand, sizeof crashCommand, "%s", command.c_str());
        crashFrame = 0;
        fprintf(stderr, "randomplayer: seed %u\nrandomplayer: replay with: %s%ld\n", seed,
                command.c_str(), options.frames);

        bool ready = false;
        Playground playground(assets, &ready);
        if (!ready) {
            return SeedEnd::FAILED;
        }
        std::mt19937 rng(seed);
        // Every reseed of the game takes the next number: a run is repeatable.
        harness::CountSeedsFrom(seed * 7919u + 1u);

        Hands hands(&rng);
        SceneChecker checker;
        FrameInput inputs[FRAMES_REMEMBERED];
        std::unique_ptr<Shell> shell;
        ScreenState before = SCREEN_INTRO;
        bool selectorWasOpen = false;
        bool ordered[CUSTOMER_PLACE_COUNT] = {};
        int money = 0;
        long frame = 0;
        // A fingerprint of the game as played: a replay must come out the same.
        unsigned int digest = 2166136261u;
        SeedEnd end = SeedEnd::DONE;

        while (frame < options.frames) {
            // A crash while the game restarts replays with the frame that follows.
            crashFrame = static_cast<std::sig_atomic_t>(frame + 1);
            if (!shell || shell->QuitRequested() || Chance(rng, 1.0 / 6000)) {
                if (shell) {
                    shell->Teardown();
                    ++totals->restarts;
                }
                shell.reset(new Shell(Shell::Timing{0, 0}));
                // Most games keep their progress and settings, in files that
                // are now and then spoilt between two runs.
                if (Chance(rng, 0.25)) {
                    spoilSaveFile(rng);
                }
                shell->SetKeepProgress(Chance(rng, 0.6));
                const int status = shell->Startup();
                if (status != 0) {
                    fprintf(stderr,
                            "randomplayer: seed %u, frame %ld: the game did not start: "
                            "status %d\nrandomplayer: reproduce with: %s%ld\n",
                            seed, frame, status, command.c_str(), frame + 1);
                    shell.reset();
                    return SeedEnd::FAILED;
                }
                hands.Reset();
                checker.Forget();
                before = shell->GetScreenState();
                selectorWasOpen = false;
                writeStartLevel(rng);
            }
            if ((frame & 63) == 0 && OutOfTime()) {
                end = SeedEnd::OUT_OF_TIME;
                break;
            }

            ++frame;
            crashFrame = static_cast<std::sig_atomic_t>(frame);
            FrameInput& input = inputs[frame % FRAMES_REMEMBERED];
            input.frame = frame;
            input.screen = before;
            hands.Steer(*shell);
            hands.Plan(*shell, &input);
            bool button = false;
            bool touch = false;
            shell->BeginInput();
            for (const SDL_Event& event : input.events) {
                button = button || event.type == SDL_JOYBUTTONDOWN;
                touch =
                    touch || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
                shell->FeedEvent(event);
            }
            shell->HandleStick(input.axisX, input.axisY);
            shell->FinishFrame();
            frameHashes.Add(shell->GetScreen());
            totals->buttonWithTouch += button && touch ? 1 : 0;
            ++totals->frames;
            if (Shell::StopRequested()) {
                // Ctrl-C or a terminate request, which the shell caught for us.
                stopSignal = Shell::StopSignal();
                end = SeedEnd::STOPPED;
                break;
            }

            const ScreenState after = shell->GetScreenState();
            mix(&digest, after);
            totals->levelFrames += after == SCREEN_PLAYING ? 1 : 0;
            if (before == SCREEN_PLAYING && after == SCREEN_POPUP) {
                const PopupKind kind = shell->GetPopup()->GetKind();
                totals->won += kind == POPUP_LEVEL_COMPLETE || kind == POPUP_GAME_COMPLETE ? 1 : 0;
            }
            if (after == SCREEN_INTRO && before != SCREEN_INTRO) {
                writeStartLevel(rng);
            } else if (after == SCREEN_INTRO && Chance(rng, 0.05)) {
                writeStartLevel(rng);
            }
            if (after == SCREEN_PLAYING || after == SCREEN_POPUP) {
                const bool newLevel = after == SCREEN_PLAYING && scene::GetFrameCounter() == 0;
                if (newLevel) {
                    ++totals->levels;
                    hands.LevelStarted();
                    checker.Forget();
                    selectorWasOpen = false;
                    money = 0;
                    for (bool& place : ordered) {
                        place = false;
                    }
                }
                const Violation violation =
                    checker.Check(before == SCREEN_PLAYING && after == SCREEN_PLAYING);
                if (violation.invariant) {
                    Report(seed, frame, violation, inputs, command);
                    end = SeedEnd::FAILED;
                    break;
                }
                const bool open = scene::IsSelectorVisible();
                totals->selectorOpenings += open && !selectorWasOpen ? 1 : 0;
                selectorWasOpen = open;
                for (int i = 0; i < CUSTOMER_PLACE_COUNT; ++i) {
                    const Actor* actor = scene::GetPlace(customerPlaces[i])->pActor;
                    const auto* customer = actor && actor->GetActorType() == ACTOR_CUSTOMER
                                               ? static_cast<const Customer*>(actor)
                                               : nullptr;
                    const bool hasOrdered = customer && customer->HasOrdered();
                    // Orders are counted as they appear: a guest walks in
                    // before ordering, so two orders in a row at one place are
                    // always apart.
                    totals->orders += hasOrdered && !ordered[i] ? 1 : 0;
                    ordered[i] = hasOrdered;
                }
                if (getMoney() > money) {
                    ++totals->sales;
                }
                money = getMoney();
                mix(&digest, scene::GetFrameCounter());
                mix(&digest, harness::ShopFloor::PlaceIndex(scene::GetCurrentPlace()));
                mix(&digest, open);
                mix(&digest, money);
            }
            before = after;
        }
        if (shell) {
            shell->Teardown();
        }
        totals->guidedFrames += hands.GuidedFrames();
        mix(&totals->digest, static_cast<int>(digest));
        lastSeedDigest = digest;
        if (end == SeedEnd::DONE) {
            ++totals->seeds;
        }
        lastSeedFrames = frame;
        return end;
    }

    long LastSeedFrames() const { return lastSeedFrames; }
    unsigned int LastSeedDigest() const { return lastSeedDigest; }
    int GetStopSignal() const { return stopSignal; }

  private:
    static bool Chance(std::mt19937& rng, double p) {
        return std::uniform_real_distribution<double>(0, 1)(rng) < p;
    }

    void Report(unsigned int seed, long frame, const Violation& violation, const FrameInput* inputs,
                const std::string& command) const {
        const Place* cursor = scene::GetCurrentPlace();
        fprintf(stderr, "randomplayer: seed %u, frame %ld: broken: %s\n", seed, frame,
                violation.invariant);
        fprintf(stderr, "randomplayer:   %s\n", violation.detail.c_str());
        const int level = static_cast<int>(Leveldata::GetLevel() - dataLevelInfo.pLevels);
        fprintf(stderr,
                "randomplayer:   level %d (start-level number %d), level frame %d, cursor on "
                "place %d (%s), selector %s\n",
                level + 1, level, scene::GetFrameCounter(), harness::ShopFloor::PlaceIndex(cursor),
                actorName(cursor ? cursor->pActor : nullptr),
                scene::IsSelectorVisible() ? "open" : "closed");
        fprintf(stderr, "randomplayer:   the last frames' input:\n");
        for (long f = std::max(1L, frame - FRAMES_REMEMBERED + 1); f <= frame; ++f) {
            fprintf(stderr, "randomplayer: %s\n", describe(inputs[f % FRAMES_REMEMBERED]).c_str());
        }
        fprintf(stderr, "randomplayer: reproduce with: %s%ld\n", command.c_str(), frame);
    }

    const RunOptions& options;
    std::string assets;
    std::string program;
    std::chrono::steady_clock::time_point started;
    long lastSeedFrames = 0;
    unsigned int lastSeedDigest = 0;
    int stopSignal = 0;
};

// The program as the reproduce command should name it: absolute when it was
// started by a path, so the command works from any folder.
std::string programPath(const char* argv0) {
    if (!strchr(argv0, '/')) {
        return argv0;
    }
    char resolved[PATH_MAX];
    return realpath(argv0, resolved) ? std::string(resolved) : std::string(argv0);
}

}  // namespace

int main(int argc, char** argv) {
    RunOptions options;
    if (!parse(argc, argv, &options)) {
        usage();
        return STATUS_USAGE;
    }
    const std::string assets = harness::AssetsFolder(options.assetsDir, "randomplayer");
    if (assets.empty()) {
        return STATUS_USAGE;
    }
    if (!options.frameHashes.empty() && !frameHashes.Open(options.frameHashes.c_str())) {
        fprintf(stderr, "randomplayer: cannot write %s\n", options.frameHashes.c_str());
        return STATUS_USAGE;
    }
    installCrashReports();
    if (!options.chatter) {
        Trace::SetQuiet(true);
        startComplaintFilter();
    }

    sweepCrashedPlaygrounds();
    Run run(options, assets, programPath(argv[0]));
    Totals totals;
    int status = STATUS_CLEAN;
    bool leakFound = false;
    std::string stopped;
    for (long i = 0; i < options.seeds; ++i) {
        const unsigned int seed = options.seed + static_cast<unsigned int>(i);
        if (run.OutOfTime()) {
            stopped = "time budget of " + std::to_string(static_cast<int>(options.seconds)) +
                      " s used up before seed " + std::to_string(seed);
            break;
        }
        const SeedEnd end = run.PlaySeed(seed, &totals);
        if (end == SeedEnd::FAILED) {
            status = STATUS_FAILED;
            break;
        }
        if (leaked()) {
            fprintf(stderr,
                    "randomplayer: seed %u: memory leaked (the report is above)\n"
                    "randomplayer: reproduce with: %s%ld\n",
                    seed, run.Command(seed).c_str(), run.LastSeedFrames());
            --totals.seeds;
            status = STATUS_FAILED;
            leakFound = true;
            break;
        }
        if (end == SeedEnd::DONE) {
            fprintf(stderr, "randomplayer: seed %u clean: %ld frames, digest %08x\n", seed,
                    run.LastSeedFrames(), run.LastSeedDigest());
        }
        if (end == SeedEnd::STOPPED) {
            stopped = "stopped by signal " + std::to_string(run.GetStopSignal()) + " in seed " +
                      std::to_string(seed) + " at frame " + std::to_string(run.LastSeedFrames());
            status = 128 + run.GetStopSignal();
            break;
        }
        if (end == SeedEnd::OUT_OF_TIME) {
            stopped = "time budget of " + std::to_string(static_cast<int>(options.seconds)) +
                      " s used up in seed " + std::to_string(seed) + " at frame " +
                      std::to_string(run.LastSeedFrames());
            break;
        }
    }
    RandomSeed::SetSource(nullptr);

    const double seconds = run.Seconds();
    if (!stopped.empty()) {
        fprintf(stderr, "randomplayer: %s\n", stopped.c_str());
    }
    fprintf(stderr,
            "randomplayer: %s: %ld of %ld seeds run, %ld frames (%ld in a level, %ld of them "
            "guided), %ld levels started, %ld won, %ld selector openings, %ld orders taken, %ld "
            "sales, %ld "
            "frames with button "
            "and touch together, "
            "%ld restarts, %.1f s (%.0f frames/s), digest %08x\n",
            status == STATUS_CLEAN    ? "clean"
            : status == STATUS_FAILED ? "FAILED"
                                      : "stopped",
            totals.seeds, options.seeds, totals.frames, totals.levelFrames, totals.guidedFrames,
            totals.levels, totals.won, totals.selectorOpenings, totals.orders, totals.sales,
            totals.buttonWithTouch, totals.restarts, seconds,
            seconds > 0 ? totals.frames / seconds : 0.0, totals.digest);
    stopComplaintFilter();
    frameHashes.Close();
    if (leakFound) {
        _exit(status);  // the same leak would be reported once more at exit
    }
    return status;
}
