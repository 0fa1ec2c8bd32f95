/*
 * Turns the lines of the settings file into values the shell reads once at start-up, and writes a
 * changed volume back. Load resets every value to its default, then passes the file's entries one
 * at a time through ReadLine, where each reader asks Has whether the entry is its own. The entry
 * travels in shared members (fields, readingLine, understood) rather than in arguments, so the
 * readers make sense only inside that loop. Key names are merely collected there and bound after
 * the last line, while the other values take effect at once.
 */
#include "settings.h"

#include <cassert>
#include <cstdio>
#include <sstream>

#include "SDL_mixer.h"
#include "errorlog.h"
#include "soundplayer.h"

const char* const Settings::FILE_NAME = "settings.txt";
const char* const Settings::KIND = "dusklick-settings";

// Without a call to Load, as when the shell does not keep progress, these defaults and the ones in
// the class are what the game plays with.
Settings::Settings() : file(Savefile::BASE_CONFIG, FILE_NAME), volume(Soundplayer::VOLUME_START) {}

Settings::~Settings() = default;

void Settings::Ignore(const std::string& problem) {
    file.Ignore(readingLine, problem);
}

// Asking is also claiming: a match marks the line as understood even if its value is refused
// afterwards, so a bad value is reported once and not a second time as an unknown setting. The
// mark is never taken back by later readers that ask for other keys.
bool Settings::Has(const char* key) {
    const bool found = fields.count(key) != 0;
    understood = understood || found;
    return found;
}

void Settings::Load(const Controls& padDefaults) {
    // Found afresh: where the file lives is the environment's at this moment.
    file = Savefile(Savefile::BASE_CONFIG, FILE_NAME);
    volume = Soundplayer::VOLUME_START;
    scale = Options::SCALE_UNSET;
    fullscreen = false;
    touchOnly = false;
    controls = padDefaults;
    keys = KeyMap();
    // Keys left from an earlier Load would otherwise be bound again by BindKeys, although the file
    // no longer names them.
    for (std::vector<SDLKey>& given : keysGiven) {
        given.clear();
    }
    volumeChanged = false;
    Savefile::Entries entries;
    if (!file.Load(KIND, VERSION, "settings", "using the default settings", &entries)) {
        return;
    }
    // Each line is judged on its own: one the game cannot use is reported
    // and ignored, and every other line counts, an earlier one of the same
    // key too.
    for (const Savefile::Entry& entry : entries) {
        readingLine = entry.line;
        // Replacing the whole map leaves exactly one key in it, so at most one setting can match
        // per pass.
        fields = {{entry.key, entry.value}};
        understood = false;
        ReadLine();
        if (!understood) {
            Ignore("\"" + Savefile::Shown(entry.key) + "\" is not a setting of this game");
        }
    }
    fields.clear();
    BindKeys();
}

void Settings::ReadLine() {
    std::string problem;
    int number = 0;
    // Has must come before fields[...] here and in the other readers: indexing a missing key would
    // insert it with an empty value, and a later Has would then find it.
    if (Has("volume")) {
        if (Savefile::ParseNumber("volume", fields["volume"], 0, MIX_MAX_VOLUME, &number,
                                  &problem)) {
            volume = number;
        } else {
            Ignore(problem);
        }
    }
    // A refused value must leave the scale of an earlier good line standing, whatever ParseScale
    // stored before it failed.
    const int scaleBefore = scale;
    if (Has("scale") && !Options::ParseScale(fields["scale"], &scale)) {
        scale = scaleBefore;
        Ignore("scale \"" + Savefile::Shown(fields["scale"]) + "\" is not " +
               Options::SCALE_CHOICES);
    }
    if (Has("fullscreen")) {
        if (Savefile::ParseNumber("fullscreen", fields["fullscreen"], 0, 1, &number, &problem)) {
            fullscreen = number == 1;
        } else {
            Ignore(problem);
        }
    }
    if (Has("pointer")) {
        if (fields["pointer"] == "touch" || fields["pointer"] == "auto") {
            touchOnly = fields["pointer"] == "touch";
        } else {
            Ignore("pointer \"" + Savefile::Shown(fields["pointer"]) +
                   "\" is not \"touch\" or \"auto\"");
        }
    }
    ReadControls();
    ReadKeys();
}

namespace {

// A row carries either a game key or an action, the other being its NONE value. The row's index is
// also its slot in keysGiven, so the two stay in step.
struct KeysRow {
    const char* key;
    GameKey gameKey;
    InputAction action;
};
// clang-format off
const KeysRow keysRows[Settings::KEYS_ROWS] = {
    {"keys_up",          GAMEKEY_UP,     INPUT_ACTION_NONE},
    {"keys_down",        GAMEKEY_DOWN,   INPUT_ACTION_NONE},
    {"keys_left",        GAMEKEY_LEFT,   INPUT_ACTION_NONE},
    {"keys_right",       GAMEKEY_RIGHT,  INPUT_ACTION_NONE},
    {"keys_select",      GAMEKEY_SELECT, INPUT_ACTION_NONE},
    {"keys_menu",        GAMEKEY_MENU,   INPUT_ACTION_NONE},
    {"keys_volume_down", GAMEKEY_NONE,   INPUT_ACTION_VOLUME_DOWN},
    {"keys_volume_up",   GAMEKEY_NONE,   INPUT_ACTION_VOLUME_UP},
};
// clang-format on

}  // namespace

void Settings::BindKeys() {
    // In the table's order, whatever the file's: of two lines naming one
    // key, the later row's meaning wins, as it always has.
    for (int row = 0; row < KEYS_ROWS; ++row) {
        // An empty slot means no usable line was read, and skipping Bind then keeps the KeyMap's
        // default keys for that row.
        if (!keysGiven[row].empty()) {
            keys.Bind(keysRows[row].gameKey, keysRows[row].action, keysGiven[row]);
        }
    }
}

void Settings::ReadKeys() {
    for (int rowIndex = 0; rowIndex < KEYS_ROWS; ++rowIndex) {
        const KeysRow& row = keysRows[rowIndex];
        if (!Has(row.key)) {
            continue;
        }
        std::istringstream in(fields[row.key]);
        std::vector<SDLKey> named;
        std::string name;
        bool known = true;
        bool fullscreenKey = false;
        while (in >> name) {
            const SDLKey key = KeyMap::FromName(name);
            // One unknown name spoils the whole line, but reading goes on to the end.
            known = known && key != SDLK_UNKNOWN;
            if (key == KeyMap::FULLSCREEN_KEY) {
                fullscreenKey = true;
            } else {
                named.push_back(key);
            }
        }
        if (known && fullscreenKey) {
            // Always the way back from a fullscreen that went wrong.
            ErrorLog::Line(
                "%s: line %d: %s \"%s\": f11 switches fullscreen and is not given away; %s",
                file.Path().c_str(), readingLine, row.key, Savefile::Shown(fields[row.key]).c_str(),
                named.empty() ? "ignored" : "the other keys are given");
            // With f11 alone the line has already been reported, so this skips the second message
            // below and keeps what an earlier line gave.
            if (named.empty()) {
                continue;
            }
        }
        // f11 is not in the count: "f11 a b c d" still gives four keys, while "a b c d e" is
        // refused.
        if (!known || named.empty() || named.size() > 4) {
            Ignore(std::string(row.key) + " \"" + Savefile::Shown(fields[row.key]) +
                   "\" is not one to four key names (a to z, 0 to 9, f1 to f15, up, down, left, "
                   "right, return, enter, space, escape, backspace, tab, plus, minus, equals, "
                   "kp_plus, kp_minus, insert, delete, home, end, pageup, pagedown)");
            continue;
        }
        // Replaces the list of an earlier line with the same key; the two are not merged.
        keysGiven[rowIndex] = named;
    }
}

void Settings::ReadControls() {
    std::string problem;
    const int lastButton = Controls::MAX_BUTTONS - 1;
    struct NumberKey {
        const char* key;
        int* value;
        int highest;
    };
    // clang-format off
    const NumberKey numbers[] = {
        {"volume_down", &controls.volumeDown, lastButton},
        {"volume_up",   &controls.volumeUp,   lastButton},
        {"stick_x",     &controls.axisX,      AXIS_MAX},
        {"stick_y",     &controls.axisY,      AXIS_MAX},
        {"up",          &controls.up,         lastButton},
        {"down",        &controls.down,       lastButton},
        {"left",        &controls.left,       lastButton},
        {"right",       &controls.right,      lastButton},
    };
    // clang-format on
    for (const NumberKey& row : numbers) {
        if (!Has(row.key)) {
            continue;
        }
        int number = 0;
        if (Savefile::ParseNumber(row.key, fields[row.key], 0, row.highest, &number, &problem)) {
            *row.value = number;
        } else {
            Ignore(problem);
        }
    }
    // One or two buttons each, as the handheld has two menu buttons and a
    // game controller two face buttons that select.
    ReadButtonPair("select", controls.select);
    ReadButtonPair("menu", controls.menu);
}

void Settings::ReadButtonPair(const char* key, int (&buttons)[2]) {
    if (!Has(key)) {
        return;
    }
    const int lastButton = Controls::MAX_BUTTONS - 1;
    std::istringstream in(fields[key]);
    int first = -1;
    int second = -1;
    std::string rest;
    const bool read = static_cast<bool>(in >> first);
    // A single number serves for both buttons: "3" gives 3 and 3. The failed read has to be
    // cleared, or rest would stay empty and "3 z" would pass as "3"; "3 4 5" is refused because
    // rest holds "5".
    if (read && !(in >> second)) {
        second = first;
        in.clear();
    }
    in >> rest;
    if (!read || !rest.empty() || first < 0 || first > lastButton || second < 0 ||
        second > lastButton) {
        Ignore(std::string(key) + " \"" + Savefile::Shown(fields[key]) +
               "\" is not one or two button numbers (0 to " + std::to_string(lastButton) + ")");
    } else {
        // Both are stored only after the whole line has passed, so a bad line never changes just
        // one of the pair.
        buttons[0] = first;
        buttons[1] = second;
    }
}

void Settings::SaveIfChanged(Savefile::When when) {
    if (!volumeChanged) {
        return;
    }
    // Empty text has no lines to preserve, so a complete new file is made; otherwise only the
    // volume's value is replaced.
    const Savefile::Merge merge = [this](const std::string& current, const Savefile::Entries&) {
        if (current.empty()) {
            return Format();
        }
        return Savefile::SetValues(current, {{"volume", std::to_string(volume)}});
    };
    if (file.Save(KIND, VERSION, "settings", "the game's settings are saved in its place", merge,
                  when)) {
        volumeChanged = false;
    }
}

void Settings::SetVolume(int newVolume) {
    assert(newVolume >= 0 && newVolume <= MIX_MAX_VOLUME);
    // Pressing on at the end of the range changes nothing and so causes no write. Going from 64 to
    // 84 and back does leave the mark set, and the next save writes 64.
    if (newVolume != volume) {
        volume = newVolume;
        volumeChanged = true;
    }
}

// Only the volume is written, so the settings left out keep following Load's defaults. At volume
// 84 the text opens with "dusklick-settings 1" and ends with "volume 84".
std::string Settings::Format() const {
    // The comment is for a file the game starts; a file the player has is
    // never given it, so that saving cannot keep growing the file.
    return std::string(KIND) + " " + std::to_string(VERSION) +
           "\n"
           "# volume: 0 (silent) to 128, in steps of 20 from 64\n"
           "volume " +
           std::to_string(volume) + "\n";
}
