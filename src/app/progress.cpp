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
    const char* consequence = "starting from level 1";
    std::map<std::string, std::string> fields;
    if (!file.Load(KIND, VERSION, "progress", consequence, &fields)) {
        return;
    }
    int savedLevel = 0;
    int savedReached = 0;
    std::string problem;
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
        return Savefile::SetValues(current, {{"level", std::to_string(level + 1)},
                                             {"reached", std::to_string(savedReached + 1)}});
    };
    if (file.Save(KIND, VERSION, "progress", "this run's progress is saved in its place", merge)) {
        changed = false;
        // What another copy reached is open to this one too.
        reached = savedReached;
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
           std::to_string(level + 1) + "\nreached " + std::to_string(reached + 1) + "\n";
}
