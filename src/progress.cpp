/*
 * Keeps the current and the highest level, counted from 0 in memory and from 1 in a small text
 * file. Load replaces what is in memory with what the file says, SetLevel changes it and notes
 * which of the two values moved, and SaveIfChanged merges just those into the file's current text.
 * The change flags are cleared by Load and by a successful save, so a failed save is tried again
 * at the next call.
 */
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
    levelChanged = reachedChanged = false;
    const char* consequence = "starting from level 1";
    std::map<std::string, std::string> fields;
    if (!file.Load(KIND, VERSION, "progress", consequence, &fields)) {
        return;
    }
    int savedLevel = 0;
    int savedReached = 0;
    std::string problem;
    // Both numbers are checked before either is kept, so one bad value leaves level and reached at
    // 0.
    if (!Savefile::ParseNumber(fields, "level", 1, LAST_LEVEL + 1, &savedLevel, &problem) ||
        !Savefile::ParseNumber(fields, "reached", 1, LAST_LEVEL + 1, &savedReached, &problem)) {
        file.Reject(problem, consequence);
        return;
    }
    // The file counts levels as the player does, from 1.
    level = savedLevel - 1;
    // Reached is never below level: a file with level 5 and reached 3 gives level 4 and reached 4.
    reached = std::max(savedReached - 1, level);
}

void Progress::SaveIfChanged() {
    if (!levelChanged && !reachedChanged) {
        return;
    }
    // Starts as this run's value; the merge may raise it, and it is copied to reached only once
    // the save has succeeded.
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
        // Only what this run changed is written; the rest is the file's.
        Savefile::Fields values;
        if (levelChanged) {
            values["level"] = std::to_string(level + 1);
        }
        // With reached at 3 here and a file saying level 6 and reached 5, this takes the highest
        // of 3, 4 and 5 and writes 6.
        if (reachedChanged) {
            // The file counts a level above reached as reached, as Load does.
            savedReached = std::max({reached, diskReached - 1, diskLevel - 1});
            values["reached"] = std::to_string(savedReached + 1);
        }
        return Savefile::SetValues(current, values);
    };
    if (file.Save(KIND, VERSION, "progress", "this run's progress is saved in its place", merge)) {
        levelChanged = reachedChanged = false;
        // What another copy reached is open to this one too.
        reached = savedReached;
    }
}

void Progress::SetLevel(int newLevel) {
    assert(newLevel >= 0 && newLevel <= LAST_LEVEL);
    const int newReached = std::max(reached, newLevel);
    // The flags only add up: going back to the old level before a save still leaves it marked as
    // changed.
    levelChanged = levelChanged || newLevel != level;
    reachedChanged = reachedChanged || newReached != reached;
    level = newLevel;
    reached = newReached;
}

std::string Progress::Format() const {
    return std::string(KIND) + " " + std::to_string(VERSION) +
           "\n"
           "# Levels count from 1. Delete this file to start over.\n"
           "level " +
           std::to_string(level + 1) + "\nreached " + std::to_string(reached + 1) + "\n";
}
