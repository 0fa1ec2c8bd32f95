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
    // The keys_* lines, one per game key or volume action.
    static constexpr int KEYS_ROWS = 8;

    Settings();
    virtual ~Settings();

    // Reads the file; without one the defaults hold, with padDefaults for
    // the pad. A file that is not a settings file is reported and moved aside;
    // a line the game cannot use (no value, a bad value, an unknown key) is
    // reported on one line and ignored, the rest still counts.
    void Load(const Controls& padDefaults = Controls());
    // Writes what the game changed since the file was read or last written
    // (the volume) into the file as it is now: every other line, the
    // player's comments, keys and edits made while the game runs, stays as
    // it is. Until a write works, every call tries again; at a SAVE_POINT a
    // lock another copy holds is not waited for.
    void SaveIfChanged(Savefile::When when = Savefile::SAVE_POINT);

    // The volume of effects and music, 0..128.
    int Volume() const { return volume; }
    void SetVolume(int newVolume);
    // Options::SCALE_UNSET, SCALE_AUTO, SCALE_FILL, SCALE_INTEGER or 1..8.
    int Scale() const { return scale; }
    bool Fullscreen() const { return fullscreen; }
    // "pointer touch": the pointer is only ever a finger (a touch screen and
    // no mouse), so the game never takes it for a mouse. "pointer auto", the
    // default, lets the events say.
    bool TouchOnly() const { return touchOnly; }
    const Controls& GetControls() const { return controls; }
    const KeyMap& GetKeys() const { return keys; }

    // The text of a new file for these values.
    std::string Format() const;
    const Savefile& File() const { return file; }

  private:
    // One line of the file, in fields alone.
    void ReadLine();
    // Whether the line read is key's, which the game then understands.
    bool Has(const char* key);
    void ReadControls();
    void ReadKeys();
    void BindKeys();
    void ReadButtonPair(const char* key, int (&buttons)[2]);
    void Ignore(const std::string& problem);

    Savefile file;
    // The line being read, its number, and whether a reader took it.
    std::map<std::string, std::string> fields;
    int readingLine = 0;
    bool understood = false;
    // What the keys_* lines gave, bound in their rows' order once all are read.
    std::vector<SDLKey> keysGiven[KEYS_ROWS];
    int volume;
    int scale = Options::SCALE_UNSET;
    bool fullscreen = false;
    bool touchOnly = false;
    Controls controls;
    KeyMap keys;
    bool volumeChanged = false;
};

#endif
