/*
 * Holds the player's settings together with the raw fields of their file. Load sets each value to
 * its default and then takes over the fields that pass their checks; a bad field is reported and
 * skipped without giving up the whole file. SetVolume marks a change, which SaveIfChanged turns
 * into a write. Format starts from the raw fields, so keys that this code does not know go back
 * into the file.
 */
#include "settings.h"

#include <cassert>
#include <cstdio>
#include <sstream>

#include "SDL_mixer.h"
#include "soundplayer.h"

const char* const Settings::FILE_NAME = "settings.txt";
const char* const Settings::KIND = "dusklick-settings";

namespace {

// The keys the game writes first, in this order; the player's own follow.
const char* const knownKeys[] = {
    "volume",  "scale",   "fullscreen", "select", "menu", "volume_down", "volume_up",
    "stick_x", "stick_y", "up",         "down",   "left", "right",
};

}  // namespace

Settings::Settings() : file(Savefile::BASE_CONFIG, FILE_NAME), volume(Soundplayer::VOLUME_START) {}

Settings::~Settings() = default;

void Settings::Ignore(const std::string& problem) {
    fprintf(stderr, "dusklick: %s: %s; ignored\n", file.Path().c_str(), problem.c_str());
}

void Settings::Load(const Controls& padDefaults) {
    // Found afresh: where the file lives is the environment's at this moment.
    file = Savefile(Savefile::BASE_CONFIG, FILE_NAME);
    // The defaults come first because the early return and each refused field below leave them
    // standing.
    volume = Soundplayer::VOLUME_START;
    scale = Options::SCALE_UNSET;
    fullscreen = false;
    controls = padDefaults;
    changed = false;
    if (!file.Load(KIND, VERSION, "settings", "using the default settings", &fields)) {
        // A file that failed halfway may have left some of its lines here, and Format would write
        // them into the new file.
        fields.clear();
        return;
    }
    std::string problem;
    int number = 0;
    // A missing key is normal and keeps the default, but ParseNumber would call it a problem, so
    // presence is tested first.
    if (fields.count("volume")) {
        if (Savefile::ParseNumber(fields, "volume", 0, MIX_MAX_VOLUME, &number, &problem)) {
            volume = number;
        } else {
            Ignore(problem);
        }
    }
    if (fields.count("scale") && !Options::ParseScale(fields["scale"], &scale)) {
        // Set again so that a refused text means unset, whatever ParseScale has stored.
        scale = Options::SCALE_UNSET;
        Ignore("scale \"" + fields["scale"] + "\" is not a whole number from 1 to 8 or \"auto\"");
    }
    if (fields.count("fullscreen")) {
        if (Savefile::ParseNumber(fields, "fullscreen", 0, 1, &number, &problem)) {
            fullscreen = number == 1;
        } else {
            Ignore(problem);
        }
    }
    ReadControls();
}

void Settings::ReadControls() {
    std::string problem;
    const int lastButton = Controls::MAX_BUTTONS - 1;
    // Each row ties a key to the member of controls that it fills. The pointers lead straight into
    // controls, so a missing or refused key leaves the pad's default in place.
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
        if (!fields.count(row.key)) {
            continue;
        }
        int number = 0;
        if (Savefile::ParseNumber(fields, row.key, 0, row.highest, &number, &problem)) {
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

// Accepts one or two numbers and always fills both entries: "3" gives 3 and 3, "3 4" gives 3 and
// 4, and "3 4 5" is refused because of the text left over.
void Settings::ReadButtonPair(const char* key, int (&buttons)[2]) {
    if (!fields.count(key)) {
        return;
    }
    const int lastButton = Controls::MAX_BUTTONS - 1;
    std::istringstream in(fields[key]);
    int first = -1;
    int second = -1;
    std::string rest;
    const bool read = static_cast<bool>(in >> first);
    // The failed read blocks the stream. Without the clear, the read of rest would find nothing,
    // and "3 ?" would pass as a plain 3.
    if (read && !(in >> second)) {
        second = first;
        in.clear();
    }
    in >> rest;
    if (!read || !rest.empty() || first < 0 || first > lastButton || second < 0 ||
        second > lastButton) {
        Ignore(std::string(key) + " \"" + fields[key] +
               "\" is not one or two button numbers (0 to " + std::to_string(lastButton) + ")");
    } else {
        // Both entries are set only after both numbers have passed, so a pair is never half
        // default and half file.
        buttons[0] = first;
        buttons[1] = second;
    }
}

void Settings::SaveIfChanged() {
    if (changed) {
        // The flag is cleared whether or not the write succeeds, so a failed one is tried again
        // only after the next change.
        changed = false;
        file.Save(Format(), "settings");
    }
}

void Settings::SetVolume(int newVolume) {
    assert(newVolume >= 0 && newVolume <= MIX_MAX_VOLUME);
    if (newVolume != volume) {
        volume = newVolume;
        fields["volume"] = std::to_string(volume);
        changed = true;
    }
}

std::string Settings::Format() const {
    // Works on a copy, so that each known key can be erased once it is written and the second loop
    // finds just the others, in alphabetical order. The volume is written even if the file had
    // none; other absent keys stay absent.
    std::map<std::string, std::string> out = fields;
    out["volume"] = std::to_string(volume);
    std::string text = std::string(KIND) + " " + std::to_string(VERSION) +
                       "\n"
                       "# volume: 0 (silent) to 128, in steps of 20 from 64\n";
    for (const char* key : knownKeys) {
        const auto found = out.find(key);
        if (found != out.end()) {
            text += found->first + " " + found->second + "\n";
            out.erase(found);
        }
    }
    for (const auto& field : out) {
        text += field.first + " " + field.second + "\n";
    }
    return text;
}
