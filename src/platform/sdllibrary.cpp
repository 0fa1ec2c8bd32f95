#include "sdllibrary.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>

const char* const SdlLibrary::CONTROLLER_HINT = "SDL12COMPAT_USE_GAME_CONTROLLERS";

namespace {

// The video drivers the classic library may bring up on Linux, in the order
// it tries them itself, without the text-mode ones (caca, aalib): with no
// display those would draw the game as letters into the terminal it was
// started from. A player who wants them names one in SDL_VIDEODRIVER.
const char* const classicGraphicalDrivers[] = {
    "x11",      "dga",   "nanox", "qtopia", "wscons", "fbcon",
    "directfb", "ps2gs", "ps3",   "ggi",    "vgl",    "svgalib",
};

// SDL2's drivers that draw into memory only.
const char* const headlessDrivers[] = {"offscreen", "dummy"};

const char* const NO_DISPLAY_CLASSIC =
    "no display found (tried X11, the framebuffer console and the other graphical drivers)";
const char* const NO_DISPLAY_SDL2 =
    "no display found (SDL2 found no X11, Wayland or KMS/DRM display)";

// Whether name is one of the comma-separated names in list, as SDL2 reads
// SDL_VIDEODRIVER.
bool listNames(const char* list, const char* name) {
    const size_t length = strlen(name);
    const char* at = list;
    while (*at) {
        const char* end = strchr(at, ',');
        const size_t size = end ? static_cast<size_t>(end - at) : strlen(at);
        if (size == length && strncasecmp(at, name, length) == 0) {
            return true;
        }
        if (!end) {
            break;
        }
        at = end + 1;
    }
    return false;
}

int initClassic(Uint32 flags) {
    for (const char* driver : classicGraphicalDrivers) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        const int result = SDL_Init(flags);
        unsetenv("SDL_VIDEODRIVER");
        if (result == 0) {
            return 0;
        }
    }
    SDL_SetError("%s", NO_DISPLAY_CLASSIC);
    return -1;
}

}  // namespace

bool SdlLibrary::IsOnSdl2(const SDL_version& linked) {
    return SDL_VERSIONNUM(linked.major, linked.minor, linked.patch) >= SDL_VERSIONNUM(1, 2, 50);
}

bool SdlLibrary::IsOnSdl2() {
    return IsOnSdl2(*SDL_Linked_Version());
}

bool SdlLibrary::PadInControllerOrder(const SDL_version& linked, const char* hint) {
    if (!IsOnSdl2(linked) || !hint || !*hint) {
        return false;
    }
    return strcmp(hint, "0") != 0 && strcasecmp(hint, "false") != 0;
}

bool SdlLibrary::PadInControllerOrder() {
    return PadInControllerOrder(*SDL_Linked_Version(), getenv(CONTROLLER_HINT));
}

bool SdlLibrary::IsUnaskedHeadlessDriver(const char* driver, const char* asked) {
    if (!driver) {
        return false;
    }
    for (const char* headless : headlessDrivers) {
        if (strcasecmp(driver, headless) == 0) {
            return !asked || !listNames(asked, headless);
        }
    }
    return false;
}

bool SdlLibrary::HasDisplay() {
    char driver[64] = "";
    if (!SDL_VideoDriverName(driver, sizeof driver)) {
        return true;  // video is not up yet: nothing to judge
    }
    if (IsUnaskedHeadlessDriver(driver, getenv("SDL_VIDEODRIVER"))) {
        SDL_SetError("%s; only SDL's %s driver, which shows nothing, started",
                     IsOnSdl2() ? NO_DISPLAY_SDL2 : NO_DISPLAY_CLASSIC, driver);
        return false;
    }
    return true;
}

int SdlLibrary::Init(Uint32 flags) {
    const char* asked = getenv("SDL_VIDEODRIVER");
    int result = 0;
    if ((asked && *asked) || IsOnSdl2()) {
        // SDL2 knows its own drivers (X11, Wayland, KMS/DRM) and picks the
        // one the system offers; the classic names would only get in its way.
        result = SDL_Init(flags);
    } else {
        result = initClassic(flags);
    }
    if (result == 0 && (flags & SDL_INIT_VIDEO) && !HasDisplay()) {
        // The error HasDisplay set is what the caller reports.
        const std::string error = SDL_GetError();
        SDL_Quit();
        SDL_SetError("%s", error.c_str());
        return -1;
    }
    return result;
}
