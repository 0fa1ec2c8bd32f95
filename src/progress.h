// How far the player has come: the level Play starts and the highest level
// reached, kept between runs in "$XDG_DATA_HOME/dusklick/progress.txt".
#ifndef DUSKLICK_PROGRESS_H
#define DUSKLICK_PROGRESS_H

#include "savefile.h"

class Progress {
  public:
    static const char* const FILE_NAME;
    static const char* const KIND;  // the file's first line: "<KIND> <VERSION>"
    static constexpr int VERSION = 1;

    Progress();
    virtual ~Progress();

    // Reads the file; without one (or with a bad one, which is reported and
    // moved aside) the player starts at the first level.
    void Load();
    // Writes the file if anything changed since it was read or last written.
    void SaveIfChanged();

    // The level Play starts, 0..LAST_LEVEL.
    int Level() const { return level; }
    // The highest level the player has started, 0..LAST_LEVEL.
    int Reached() const { return reached; }
    // Play will start level; it counts as reached.
    void SetLevel(int newLevel);

    // The file's text for these values, and back.
    std::string Format() const;
    const Savefile& File() const { return file; }

  private:
    Savefile file;
    int level = 0;
    int reached = 0;
    bool changed = false;
};

#endif
