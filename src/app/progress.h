// How far the player has come: the level Play starts, the highest level
// reached and whether the how-to-play card was shown, kept between runs in
// "$XDG_DATA_HOME/dusklick/progress.txt".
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
    // If anything changed since the file was read or last written, writes
    // into the file as it is now this run's level and, as reached, the
    // larger of the file's and this run's, so another copy of the game that
    // got further is never set back; the file's other lines stay as they
    // are. Until a write works, every call tries again (a full disk may have
    // been given room); at a SAVE_POINT a lock another copy holds is not
    // waited for.
    void SaveIfChanged(Savefile::When when = Savefile::SAVE_POINT);

    // The level Play starts, 0..LAST_LEVEL.
    int Level() const { return level; }
    // The highest level the player has started, 0..LAST_LEVEL.
    int Reached() const { return reached; }
    // Play will start level; it counts as reached.
    void SetLevel(int newLevel);
    // The card is due for a fresh profile only: one that Load found no file
    // for. A file without the line is an older game's, whose player has
    // played.
    bool HowToPlayDue() const { return howToPlayDue; }
    void HowToPlayShown();

    // The text of a new file for these values.
    std::string Format() const;
    const Savefile& File() const { return file; }

  private:
    enum HowToPlay {
        HOW_TO_PLAY_ABSENT,  // no line: an older game's file
        HOW_TO_PLAY_DUE,
        HOW_TO_PLAY_SHOWN,
    };
    // What a file's lines give, levels counted from 1; 0 where it gives none.
    struct Saved {
        int level = 0;
        int reached = 0;
        HowToPlay howToPlay = HOW_TO_PLAY_ABSENT;
    };
    // report, when given, is told of each line that cannot be used.
    static Saved Read(const Savefile::Entries& entries, const Savefile* report);

    Savefile file;
    int level = 0;
    int reached = 0;
    bool howToPlayDue = false;
    bool howToPlayShownNow = false;
    bool changed = false;
};

#endif
