// The player's settings, kept between runs in
// "$XDG_CONFIG_HOME/dusklick/settings.txt": for now the volume.
#ifndef DUSKLICK_SETTINGS_H
#define DUSKLICK_SETTINGS_H

#include "savefile.h"

class Settings {
  public:
    static const char* const FILE_NAME;
    static const char* const KIND;
    static constexpr int VERSION = 1;

    Settings();
    virtual ~Settings();

    // Reads the file; without one (or with a bad one, reported and moved
    // aside) the defaults hold.
    void Load();
    // Writes the file if anything changed since it was read or last written.
    void SaveIfChanged();

    // The volume of effects and music, 0..128.
    int Volume() const { return volume; }
    void SetVolume(int newVolume);

    std::string Format() const;
    const Savefile& File() const { return file; }

  private:
    Savefile file;
    int volume;
    bool changed = false;
};

#endif
