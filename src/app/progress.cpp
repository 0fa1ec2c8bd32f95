#include "progress.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <string>

#include "leveldata.h"

const char* const Progress::FILE_NAME = "progress.txt";
const char* const Progress::KIND = "dusklick-progress";

Progress::Progress() : file(Savefile::BASE_DATA, FILE_NAME) {}

Progress::~Progress() = default;

void Progress::Load() {
    // Found afresh: where the file lives is the environment's at this moment.
    file = Savefile(Savefile::BASE_DATA, FILE_NAME);
    level = reached = 0;
    changed = false;
    howToPlayDue = false;
    howToPlayShownNow = false;
    const char* consequence = "starting from level 1";
    Savefile::Entries entries;
    // Nothing saved yet: a new player. A file that cannot be read was a
    // player's who has played; without a place to keep the file at all the
    // card would come back every time, so it never comes.
    std::string text;
    std::string problem;
    const bool fresh = file.Available() && file.Read(&text, &problem) == Savefile::READ_MISSING;
    if (!file.Load(KIND, VERSION, "progress", consequence, &entries)) {
        howToPlayDue = fresh;
        return;
    }
    const Saved saved = Read(entries, &file);
    howToPlayDue = saved.howToPlay == HOW_TO_PLAY_DUE;
    // The file counts levels as the player does, from 1; a level the file
    // does not give is the first.
    level = std::max(saved.level - 1, 0);
    reached = std::max(saved.reached - 1, level);
}

Progress::Saved Progress::Read(const Savefile::Entries& entries, const Savefile* report) {
    // Each line on its own: a line that cannot be used is reported (at load)
    // and ignored, and the rest counts.
    Saved saved;
    for (const Savefile::Entry& entry : entries) {
        std::string problem;
        int number = 0;
        if (entry.key == "level" || entry.key == "reached") {
            if (Savefile::ParseNumber(entry.key, entry.value, 1, LAST_LEVEL + 1, &number,
                                      &problem)) {
                (entry.key == "level" ? saved.level : saved.reached) = number;
            }
        } else if (entry.key == "how_to_play") {
            if (entry.value == "due" || entry.value == "shown") {
                saved.howToPlay = entry.value == "due" ? HOW_TO_PLAY_DUE : HOW_TO_PLAY_SHOWN;
            } else {
                problem = "how_to_play \"" + Savefile::Shown(entry.value) +
                          "\" is neither \"due\" nor \"shown\"";
            }
        } else {
            problem = "\"" + Savefile::Shown(entry.key) + "\" is not a part of progress";
        }
        if (report && !problem.empty()) {
            report->Ignore(entry.line, problem);
        }
    }
    return saved;
}

void Progress::SaveIfChanged(Savefile::When when) {
    if (!changed) {
        return;
    }
    int savedReached = reached;
    const Savefile::Merge merge = [&](const std::string& current,
                                      const Savefile::Entries& entries) {
        if (current.empty()) {
            return Format();
        }
        // What the file no longer gives (a line cut or made bad by hand)
        // counts as nothing reached.
        const Saved disk = Read(entries, nullptr);
        // Only SetLevel changes anything, so the level is this run's; reached
        // is the furthest either got (a level above reached counts as
        // reached, as Load has it). The file's other lines stay its own.
        savedReached = std::max({reached, disk.reached - 1, disk.level - 1});
        Savefile::Fields values = {{"level", std::to_string(level + 1)},
                                   {"reached", std::to_string(savedReached + 1)}};
        // Shown by either copy is shown; a file without the line (an older
        // game's) gets one only once this run has shown the card.
        if (disk.howToPlay != HOW_TO_PLAY_ABSENT || howToPlayShownNow) {
            const bool shown = !howToPlayDue || disk.howToPlay == HOW_TO_PLAY_SHOWN;
            values["how_to_play"] = shown ? "shown" : "due";
        }
        return Savefile::SetValues(current, values);
    };
    if (file.Save(KIND, VERSION, "progress", "this run's progress is saved in its place", merge,
                  when)) {
        changed = false;
        // What another copy reached is open to this one too.
        reached = savedReached;
    }
}

void Progress::HowToPlayShown() {
    if (howToPlayDue) {
        howToPlayDue = false;
        howToPlayShownNow = true;
        changed = true;
    }
}

void Progress::SetLevel(int newLevel) {
    assert(newLevel >= 0 && newLevel <= LAST_LEVEL);
    const int newReached = std::max(reached, newLevel);
    if (newLevel != level || newReached != reached) {
        level = newLevel;
        reached = newReached;
        changed = true;
    }
}

std::string Progress::Format() const {
    return std::string(KIND) + " " + std::to_string(VERSION) +
           "\n"
           "# Levels count from 1. Delete this file to start over.\n"
           "level " +
           std::to_string(level + 1) + "\nreached " + std::to_string(reached + 1) +
           "\nhow_to_play " + (howToPlayDue ? "due" : "shown") + "\n";
}
