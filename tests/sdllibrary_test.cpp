#include "sdllibrary.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

SDL_version Version(int patch) {
    SDL_version version;
    version.major = 1;
    version.minor = 2;
    version.patch = static_cast<Uint8>(patch);
    return version;
}

// Sets or clears an environment variable for one test and puts it back.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name(name) {
        const char* old = getenv(name);
        had = old != nullptr;
        if (had) {
            before = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (had) {
            setenv(name, before.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

  private:
    const char* name;
    bool had = false;
    std::string before;
};

}  // namespace

TEST(SdlLibrary, TellsTheCompatibilityLibraryFromTheClassicOne) {
    EXPECT_FALSE(SdlLibrary::IsOnSdl2(Version(15)));
    EXPECT_FALSE(SdlLibrary::IsOnSdl2(Version(49)));
    EXPECT_TRUE(SdlLibrary::IsOnSdl2(Version(50)));
    EXPECT_TRUE(SdlLibrary::IsOnSdl2(Version(60)));
}

TEST(SdlLibrary, PadsComeInControllerOrderOnlyWhenTheCompatibilityLibrarySaysSo) {
    struct Case {
        int patch;
        const char* hint;
        bool controllerOrder;
    };
    const Case cases[] = {
        {60, "1", true},  {60, "yes", true},    {60, nullptr, false}, {60, "", false},
        {60, "0", false}, {60, "false", false}, {60, "FALSE", false}, {15, "1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SdlLibrary::PadInControllerOrder(Version(c.patch), c.hint), c.controllerOrder)
            << "1.2." << c.patch << " with " << (c.hint ? c.hint : "no hint");
    }
}

TEST(SdlLibrary, ADriverThatShowsNothingCountsOnlyWhenThePlayerAskedForIt) {
    struct Case {
        const char* driver;
        const char* asked;
        bool unasked;
    };
    const Case cases[] = {
        {"offscreen", nullptr, true}, {"dummy", nullptr, true},
        {"dummy", "", true},          {"offscreen", "dummy", true},
        {"dummy", "x11", true},       {"dummy", "dummy", false},
        {"DUMMY", "dummy", false},    {"offscreen", "x11,offscreen", false},
        {"dummy", "dummyish", true},  {"x11", nullptr, false},
        {"kmsdrm", "wayland", false}, {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SdlLibrary::IsUnaskedHeadlessDriver(c.driver, c.asked), c.unasked)
            << (c.driver ? c.driver : "none") << " asked " << (c.asked ? c.asked : "nothing");
    }
}

TEST(SdlLibrary, StartsTheDriverThePlayerNamed) {
    // The test runner names the dummy driver: asked for, it is no failure.
    ASSERT_EQ(SdlLibrary::Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(320, 240, 16, 0), nullptr) << SDL_GetError();
    EXPECT_TRUE(SdlLibrary::HasDisplay());
    SDL_Quit();
}

TEST(SdlLibrary, WithoutADisplayTheStartFailsInsteadOfPlayingUnseen) {
    // A machine with a framebuffer or a GPU may have a real display to offer.
    if (access("/dev/fb0", F_OK) == 0 || access("/dev/dri", F_OK) == 0) {
        GTEST_SKIP() << "this machine has a display device";
    }
    const ScopedVariable driver("SDL_VIDEODRIVER", nullptr);
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedVariable runtime("XDG_RUNTIME_DIR", "/nonexistent");
    bool started = SdlLibrary::Init(SDL_INIT_VIDEO) == 0;
    // As the game does: a library that starts its video with the mode is
    // judged once the mode is set.
    if (started) {
        started = SDL_SetVideoMode(320, 240, 16, 0) != nullptr && SdlLibrary::HasDisplay();
    }
    const std::string error = SDL_GetError();
    SDL_Quit();
    EXPECT_FALSE(started);
    EXPECT_NE(error.find("no display found"), std::string::npos) << error;
}

TEST(SdlLibrary, RunsOnTheLibraryTheTestRunAskedFor) {
    // The suite runs once per library (DUSKLICK_EXPECT_SDL: classic or
    // compat); a library path that missed would test the other one twice.
    const char* expected = getenv("DUSKLICK_EXPECT_SDL");
    if (!expected) {
        GTEST_SKIP() << "DUSKLICK_EXPECT_SDL names no library";
    }
    const SDL_version* linked = SDL_Linked_Version();
    EXPECT_EQ(SdlLibrary::IsOnSdl2(), std::string(expected) == "compat")
        << "SDL " << int(linked->major) << "." << int(linked->minor) << "." << int(linked->patch);
}
