#include "settings.h"

#include <cassert>
#include <map>
#include <string>

#include "SDL_mixer.h"
#include "soundplayer.h"

const char* const Settings::FILE_NAME = "settings.txt";
const char* const Settings::KIND = "dusklick-settings";

Settings::Settings() : file(Savefile::BASE_CONFIG, FILE_NAME), volume(Soundplayer::VOLUME_START) {}

Settings::~Settings() = default;

void Settings::Load() {
    // Found afresh: where the file lives is the environment's at this moment.
    file = Savefile(Savefile::BASE_CONFIG, FILE_NAME);
    volume = Soundplayer::VOLUME_START;
    changed = false;
    const char* consequence = "using the default settings";
    std::map<std::string, std::string> fields;
    if (!file.Load(KIND, VERSION, "settings", consequence, &fields)) {
        return;
    }
    std::string problem;
    int savedVolume = 0;
    if (!Savefile::ParseNumber(fields, "volume", 0, MIX_MAX_VOLUME, &savedVolume, &problem)) {
        file.Reject(problem, consequence);
        return;
    }
    volume = savedVolume;
}

void Settings::SaveIfChanged() {
    if (changed) {
        changed = false;
        file.Save(Format(), "settings");
    }
}

void Settings::SetVolume(int newVolume) {
    assert(newVolume >= 0 && newVolume <= MIX_MAX_VOLUME);
    if (newVolume != volume) {
        volume = newVolume;
        changed = true;
    }
}

std::string Settings::Format() const {
    return std::string(KIND) + " " + std::to_string(VERSION) +
           "\n"
           "# volume: 0 (silent) to 128, in steps of 20 from 64\n"
           "volume " +
           std::to_string(volume) + "\n";
}
