// The player's settings, kept between runs in
// "$XDG_CONFIG_HOME/dusklick/settings.txt": the volume, the window's scale
// and fullscreen, and which pad buttons and axes do what.
#ifndef DUSKLICK_SETTINGS_H
#define DUSKLICK_SETTINGS_H

#include <map>
#include <string>

#include "input.h"
#include "options.h"
#include "savefile.h"

class Settings {
  public:
    static const char* const FILE_NAME;
    static const char* const KIND;
    static constexpr int VERSION = 1;
    static constexpr int AXIS_MAX = 15;

    Settings();
    virtual ~Settings();

    // Reads the file; without one the defaults hold, with padDefaults for
    // the pad. A file that is not a settings file is reported and moved aside;
    // a bad value is reported on one line and ignored, the rest still counts.
    void Load(const Controls& padDefaults = Controls());
    // Writes what the game changed since the file was read or last written
    // (the volume) into the file as it is now: every other line, the
    // player's comments, keys and edits made while the game runs, stays as
    // it is. Until a write works, every call tries again.
    void SaveIfChanged();

    // The volume of effects and music, 0..128.
    int Volume() const { return volume; }
    void SetVolume(int newVolume);
    // Options::SCALE_UNSET, Options::SCALE_AUTO or 1..8.
    int Scale() const { return scale; }
    bool Fullscreen() const { return fullscreen; }
    const Controls& GetControls() const { return controls; }
    const KeyMap& GetKeys() const { return keys; }

    // The text of a new file for these values.
    std::string Format() const;
    const Savefile& File() const { return file; }

  private:
    void ReadControls();
    void ReadKeys();
    void ReadButtonPair(const char* key, int (&buttons)[2]);
    void Ignore(const std::string& problem);

    Savefile file;
    std::map<std::string, std::string> fields;
    int volume;
    int scale = Options::SCALE_UNSET;
    bool fullscreen = false;
    Controls controls;
    KeyMap keys;
    bool volumeChanged = false;
};

#endif
