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
    std::map<std::string, std::string> fields;
    // Nothing saved yet: a new player. A file that cannot be read was a
    // player's who has played; without a place to keep the file at all the
    // card would come back every time, so it never comes.
    std::string text;
    std::string problem;
    const bool fresh = file.Available() && file.Read(&text, &problem) == Savefile::READ_MISSING;
    if (!file.Load(KIND, VERSION, "progress", consequence, &fields)) {
        howToPlayDue = fresh;
        return;
    }
    const auto shown = fields.find("how_to_play");
    howToPlayDue = shown != fields.end() && shown->second == "due";
    int savedLevel = 0;
    int savedReached = 0;
    if (!Savefile::ParseNumber(fields, "level", 1, LAST_LEVEL + 1, &savedLevel, &problem) ||
        !Savefile::ParseNumber(fields, "reached", 1, LAST_LEVEL + 1, &savedReached, &problem)) {
        file.Reject(problem, consequence);
        return;
    }
    // The file counts levels as the player does, from 1.
    level = savedLevel - 1;
    reached = std::max(savedReached - 1, level);
}

void Progress::SaveIfChanged() {
    if (!changed) {
        return;
    }
    int savedReached = reached;
    const Savefile::Merge merge = [&](const std::string& current, const Savefile::Fields& fields,
                                      std::string* reject) {
        if (current.empty()) {
            return Format();
        }
        int diskLevel = 0;
        int diskReached = 0;
        if (!Savefile::ParseNumber(fields, "level", 1, LAST_LEVEL + 1, &diskLevel, reject) ||
            !Savefile::ParseNumber(fields, "reached", 1, LAST_LEVEL + 1, &diskReached, reject)) {
            return Format();
        }
        // Only SetLevel changes anything, so the level is this run's; reached
        // is the furthest either got (a level above reached counts as
        // reached, as Load has it). The file's other lines stay its own.
        savedReached = std::max({reached, diskReached - 1, diskLevel - 1});
        Savefile::Fields values = {{"level", std::to_string(level + 1)},
                                   {"reached", std::to_string(savedReached + 1)}};
        // Shown by either copy is shown; a file without the line (an older
        // game's) gets one only once this run has shown the card.
        const auto disk = fields.find("how_to_play");
        if (disk != fields.end() || howToPlayShownNow) {
            const bool shown = !howToPlayDue || (disk != fields.end() && disk->second != "due");
            values["how_to_play"] = shown ? "shown" : "due";
        }
        return Savefile::SetValues(current, values);
    };
    if (file.Save(KIND, VERSION, "progress", "this run's progress is saved in its place", merge)) {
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
