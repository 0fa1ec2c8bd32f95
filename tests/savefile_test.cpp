// The player's files: where they live, what a stored file is read as, what
// happens to a file that cannot be used, and that a save interrupted at any
// moment leaves a whole file behind.
#include "savefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "folderlock.h"
#include "lockholder.h"
#include "progress.h"
#include "settings.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The folder's entries but the lock file, sorted.
std::vector<std::string> Entries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != FolderLock::FILE_NAME) {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Captures stderr through a pipe: gtest's capture goes to a file, which a
// limit on the size of files would cut short.
class StderrPipe {
  public:
    StderrPipe() {
        EXPECT_EQ(pipe(fds), 0);
        fflush(stderr);
        saved = dup(2);
        dup2(fds[1], 2);
    }
    std::string Take() {
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        close(fds[1]);
        std::string text;
        char buffer[256];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(n));
        }
        close(fds[0]);
        return text;
    }

  private:
    int fds[2];
    int saved;
};

// Whether text holds a byte a terminal would act on.
bool HasRawBytes(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\n') || byte >= 0x7f;
    });
}

// A home of its own: HOME and the XDG folders point into a fresh folder.
class SavefileTest : public ::testing::Test {
  protected:
    std::string DataDir() const { return home.Path() + "/data/dusklick"; }
    std::string ConfigDir() const { return home.Path() + "/config/dusklick"; }
    std::string ProgressPath() const { return DataDir() + "/progress.txt"; }
    std::string SettingsPath() const { return ConfigDir() + "/settings.txt"; }

    void Store(const std::string& path, const std::string& text) {
        mkdir((home.Path() + "/data").c_str(), 0700);
        mkdir((home.Path() + "/config").c_str(), 0700);
        mkdir(DataDir().c_str(), 0700);
        mkdir(ConfigDir().c_str(), 0700);
        std::ofstream(path, std::ios::binary) << text;
    }

    TempDir home;
    ScopedEnv homeVariable{"HOME", home.Path().c_str()};
    ScopedEnv data{"XDG_DATA_HOME", (home.Path() + "/data").c_str()};
    ScopedEnv config{"XDG_CONFIG_HOME", (home.Path() + "/config").c_str()};
};

TEST_F(SavefileTest, FoldersFollowTheXdgRules) {
    std::string problem;
    EXPECT_EQ(Savefile::Directory(Savefile::BASE_DATA, &problem), DataDir());
    EXPECT_EQ(Savefile::Directory(Savefile::BASE_CONFIG, &problem), ConfigDir());
    {
        // Unset, or relative (which the rules call invalid): under HOME.
        ScopedEnv noData("XDG_DATA_HOME", nullptr);
        ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(Savefile::Directory(Savefile::BASE_DATA, &problem),
                  home.Path() + "/.local/share/dusklick");
        EXPECT_EQ(Savefile::Directory(Savefile::BASE_CONFIG, &problem),
                  home.Path() + "/.config/dusklick");
        ScopedEnv noHome("HOME", nullptr);
        problem.clear();
        EXPECT_EQ(Savefile::Directory(Savefile::BASE_DATA, &problem), "");
        EXPECT_NE(problem.find("HOME"), std::string::npos);
    }
}

TEST_F(SavefileTest, ProgressRoundTripCreatesTheFolders) {
    Progress progress;
    progress.Load();  // no file: the first level, silently
    EXPECT_EQ(progress.Level(), 0);
    EXPECT_EQ(progress.Reached(), 0);
    progress.SetLevel(7);
    progress.SetLevel(3);
    testing::internal::CaptureStderr();
    progress.SaveIfChanged();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::string text = ReadWhole(ProgressPath());
    EXPECT_EQ(text.rfind("dusklick-progress 1\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nlevel 4\n"), std::string::npos) << text;  // counted from 1
    EXPECT_NE(text.find("\nreached 8\n"), std::string::npos) << text;
    struct stat info;
    ASSERT_EQ(stat(DataDir().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // No temporary file is left beside it.
    int entries = 0;
    if (DIR* dir = opendir(DataDir().c_str())) {
        while (const dirent* entry = readdir(dir)) {
            entries += entry->d_name[0] != '.';
        }
        closedir(dir);
    }
    EXPECT_EQ(entries, 1);

    Progress again;
    again.Load();
    EXPECT_EQ(again.Level(), 3);
    EXPECT_EQ(again.Reached(), 7);
}

TEST_F(SavefileTest, SavedOnlyWhenSomethingChanged) {
    Progress progress;
    progress.Load();
    progress.SaveIfChanged();
    EXPECT_FALSE(Exists(ProgressPath()));
    progress.SetLevel(0);  // what it was
    progress.SaveIfChanged();
    EXPECT_FALSE(Exists(ProgressPath()));
    Settings settings;
    settings.Load();
    EXPECT_EQ(settings.Volume(), 64);
    settings.SetVolume(64);
    settings.SaveIfChanged();
    EXPECT_FALSE(Exists(SettingsPath()));
    settings.SetVolume(104);
    settings.SaveIfChanged();
    Settings read;
    read.Load();
    EXPECT_EQ(read.Volume(), 104);
}

// What each stored progress file is read as, and what happens to the file:
// only one that cannot be a progress file at all is moved aside.
TEST_F(SavefileTest, StoredProgressFiles) {
    struct Case {
        const char* what;
        std::string text;
        int level, reached;   // as read
        const char* message;  // part of the line on stderr; null: silent
        bool movedAside;
    };
    const std::string head = "dusklick-progress 1\n";
    const Case cases[] = {
        {"good", head + "level 5\nreached 9\n", 4, 8, nullptr, false},
        {"CRLF line ends and a comment",
         "dusklick-progress 1\r\n# mine\r\nlevel 2\r\nreached 2\r\n", 1, 1, nullptr, false},
        {"level above reached", head + "level 6\nreached 2\n", 5, 5, nullptr, false},
        {"a field missing", head + "level 5\n", 4, 4, nullptr, false},
        {"tabs and blanks", "dusklick-progress\t1\n level\t5 \nreached  9\t\n", 4, 8, nullptr,
         false},
        {"garbage",
         "\x7f"
         "ELF\x02\x01\x01 rubbish",
         0, 0, "is not a dusklick-progress file", true},
        {"binary zeros", head + std::string("level 5\0\0\0", 10), 0, 0, "binary data", true},
        {"truncated header", "dusklick-prog", 0, 0, "is not a dusklick-progress file", true},
        {"the header alone", "dusklick-progress\n", 0, 0, "is not a dusklick-progress file", true},
        {"empty", "", 0, 0, "is empty", true},
        {"a later version", "dusklick-progress 2\nlevel 5\nreached 9\n", 0, 0,
         "has format version 2; this game reads version 1", true},
        {"a huge file", head + std::string(Savefile::MAX_BYTES, '#'), 0, 0, "is too large", true},
    };
    for (const Case& c : cases) {
        Store(ProgressPath(), c.text);
        Progress progress;
        testing::internal::CaptureStderr();
        progress.Load();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(progress.Level(), c.level) << c.what;
        EXPECT_EQ(progress.Reached(), c.reached) << c.what;
        if (c.message) {
            // One line: the file, what was wrong, what the game does, where the file went.
            EXPECT_EQ(err.find("dusklick: " + ProgressPath() + " "), 0u) << c.what << ": " << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
            EXPECT_NE(err.find("starting from level 1"), std::string::npos) << c.what;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        } else {
            EXPECT_EQ(err, "") << c.what;
        }
        const std::string aside = DataDir() + "/progress.corrupt";
        EXPECT_EQ(Exists(aside), c.movedAside) << c.what;
        EXPECT_EQ(Exists(ProgressPath()), !c.movedAside) << c.what;
        if (c.movedAside) {
            EXPECT_EQ(ReadWhole(aside), c.text) << c.what;  // kept byte for byte
            EXPECT_NE(err.find("the file is kept as " + aside), std::string::npos) << err;
            unlink(aside.c_str());
        }
    }
}

TEST_F(SavefileTest, PadDefaultsGiveWayToTheSettingsFile) {
    struct Case {
        const char* what;
        bool controllerOrder;
        std::string body;
        int select0, select1, menu0, up, right, volumeUp;
    };
    const int none = Controls::NO_BUTTON;
    const Case cases[] = {
        {"handheld, no file lines", false, "", 2, 2, 1, none, none, 5},
        {"game controller, no file lines", true, "", 1, 0, 6, 11, 14, 10},
        {"game controller, the player's buttons", true, "select 3\nup 20\nvolume_up 7\n", 3, 3, 6,
         20, 14, 7},
        {"two select buttons, a d-pad of buttons", false, "select 0 1\nup 12\nright 15\n", 0, 1, 1,
         12, 15, 5},
    };
    for (const Case& c : cases) {
        Store(SettingsPath(), "dusklick-settings 1\n" + c.body);
        Settings settings;
        testing::internal::CaptureStderr();
        settings.Load(c.controllerOrder ? Controls::InControllerOrder() : Controls());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        const Controls& controls = settings.GetControls();
        EXPECT_EQ(controls.select[0], c.select0) << c.what;
        EXPECT_EQ(controls.select[1], c.select1) << c.what;
        EXPECT_EQ(controls.menu[0], c.menu0) << c.what;
        EXPECT_EQ(controls.up, c.up) << c.what;
        EXPECT_EQ(controls.right, c.right) << c.what;
        EXPECT_EQ(controls.volumeUp, c.volumeUp) << c.what;
    }
    // Reading the file again starts from the defaults given now.
    Store(SettingsPath(), "dusklick-settings 1\n");
    Settings settings;
    settings.Load(Controls::InControllerOrder());
    settings.Load();
    EXPECT_EQ(settings.GetControls().select[0], 2);
    EXPECT_EQ(settings.GetControls().up, Controls::NO_BUTTON);
}

TEST_F(SavefileTest, KeysAreRemappedByName) {
    struct Case {
        const char* what;
        std::string body;
        SDLKey key;
        GameKey gives;        // what key gives after loading
        const char* message;  // the one line on stderr, in part; null: silent
    };
    const Case cases[] = {
        {"defaults", "", SDLK_RETURN, GAMEKEY_SELECT, nullptr},
        {"select on x", "keys_select x\n", SDLK_x, GAMEKEY_SELECT, nullptr},
        {"select moved off return", "keys_select x\n", SDLK_RETURN, GAMEKEY_NONE, nullptr},
        {"up moved to i", "keys_up i\n", SDLK_w, GAMEKEY_NONE, nullptr},
        {"a taken from left for the menu", "keys_menu a f2\n", SDLK_a, GAMEKEY_MENU, nullptr},
        {"left keeps its other keys", "keys_menu a\n", SDLK_LEFT, GAMEKEY_LEFT, nullptr},
        {"an unknown name", "keys_select returnn\n", SDLK_RETURN, GAMEKEY_SELECT,
         "keys_select \"returnn\" is not one to four key names"},
        {"one unknown among known", "keys_menu p esc\n", SDLK_p, GAMEKEY_MENU,
         "keys_menu \"p esc\" is not"},
        {"five names", "keys_up a b c d e\n", SDLK_UP, GAMEKEY_UP, "keys_up \"a b c d e\""},
    };
    for (const Case& c : cases) {
        Store(SettingsPath(), "dusklick-settings 1\n" + c.body);
        Settings settings;
        testing::internal::CaptureStderr();
        settings.Load();
        const std::string err = testing::internal::GetCapturedStderr();
        const KeyBinding* binding = settings.GetKeys().Find(c.key);
        EXPECT_EQ(binding ? binding->gameKey : GAMEKEY_NONE, c.gives) << c.what;
        if (c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        } else {
            EXPECT_EQ(err, "") << c.what;
        }
    }
}

TEST_F(SavefileTest, StoredSettingsFiles) {
    struct Case {
        const char* what;
        std::string body;  // after the first line
        int volume, scale;
        bool fullscreen;
        int select, menu0, menu1, axisX;
        const char* message;  // the one line on stderr, in part; null: silent
        bool touchOnly = false;
    };
    const int unset = Options::SCALE_UNSET;
    const Case cases[] = {
        {"empty", "", 64, unset, false, 2, 1, 6, 0, nullptr},
        {"all", "volume 0\nscale 3\nfullscreen 1\nselect 0\nmenu 7 1\nstick_x 3\n", 0, 3, true, 0,
         7, 1, 3, nullptr},
        {"auto, one menu button", "volume 128\nscale auto\nmenu 9\n", 128, Options::SCALE_AUTO,
         false, 2, 9, 9, 0, nullptr},
        {"fill", "scale fill\nfullscreen 1\n", 64, Options::SCALE_FILL, true, 2, 1, 6, 0, nullptr},
        {"integer", "scale integer\n", 64, Options::SCALE_INTEGER, false, 2, 1, 6, 0, nullptr},
        {"scale fills", "scale fills\n", 64, unset, false, 2, 1, 6, 0,
         "scale \"fills\" is not a whole number from 1 to 8, \"auto\", \"fill\" or \"integer\""},
        {"volume 999", "volume 999\nscale 2\n", 64, 2, false, 2, 1, 6, 0,
         "volume 999 is out of range (0 to 128); ignored"},
        {"scale 9", "scale 9\n", 64, unset, false, 2, 1, 6, 0,
         "scale \"9\" is not a whole number from 1 to 8"},
        {"scale 0", "scale 0\nvolume 20\n", 20, unset, false, 2, 1, 6, 0, "scale \"0\""},
        {"fullscreen yes", "fullscreen yes\n", 64, unset, false, 2, 1, 6, 0,
         "fullscreen \"yes\" is not a whole number"},
        {"button 40", "select 40\n", 64, unset, false, 2, 1, 6, 0,
         "select \"40\" is not one or two button numbers (0 to 31)"},
        {"menu words", "menu start\n", 64, unset, false, 2, 1, 6, 0, "menu \"start\" is not"},
        {"menu three", "menu 1 2 3\n", 64, unset, false, 2, 1, 6, 0, "menu \"1 2 3\" is not"},
        {"pointer touch", "pointer touch\n", 64, unset, false, 2, 1, 6, 0, nullptr, true},
        {"pointer auto", "pointer touch\npointer auto\n", 64, unset, false, 2, 1, 6, 0, nullptr},
        {"pointer mouse", "pointer touch\npointer mouse\n", 64, unset, false, 2, 1, 6, 0,
         "pointer \"mouse\" is not \"touch\" or \"auto\"", true},
    };
    for (const Case& c : cases) {
        Store(SettingsPath(), "dusklick-settings 1\n" + c.body);
        Settings settings;
        testing::internal::CaptureStderr();
        settings.Load();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(settings.Volume(), c.volume) << c.what;
        EXPECT_EQ(settings.Scale(), c.scale) << c.what;
        EXPECT_EQ(settings.Fullscreen(), c.fullscreen) << c.what;
        EXPECT_EQ(settings.GetControls().select[0], c.select) << c.what;
        EXPECT_EQ(settings.GetControls().select[1], c.select) << c.what;
        EXPECT_EQ(settings.GetControls().menu[0], c.menu0) << c.what;
        EXPECT_EQ(settings.GetControls().menu[1], c.menu1) << c.what;
        EXPECT_EQ(settings.GetControls().axisX, c.axisX) << c.what;
        EXPECT_EQ(settings.TouchOnly(), c.touchOnly) << c.what;
        if (c.message) {
            EXPECT_EQ(err.find("dusklick: " + SettingsPath() + ": "), 0u) << c.what << ": " << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        } else {
            EXPECT_EQ(err, "") << c.what;
        }
        // A bad value is only ignored: the file stays where it is.
        EXPECT_FALSE(Exists(ConfigDir() + "/settings.corrupt")) << c.what;
    }

    // Not a settings file at all: reported and moved aside.
    for (const char* bad : {"volume 84\n", "dusklick-settings 2\nvolume 84\n"}) {
        Store(SettingsPath(), bad);
        Settings settings;
        testing::internal::CaptureStderr();
        settings.Load();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(settings.Volume(), 64) << bad;
        EXPECT_NE(err.find("using the default settings"), std::string::npos) << err;
        EXPECT_TRUE(Exists(ConfigDir() + "/settings.corrupt")) << bad;
        unlink((ConfigDir() + "/settings.corrupt").c_str());
    }
}

// Two copies of the game, or the game and the player's editor, saving in
// turn: each save merges with the file as it is then. reached never goes
// down, and a level only this copy set is this copy's.
TEST_F(SavefileTest, ProgressSavesMergeWithTheFileOnDisk) {
    struct Case {
        const char* what;
        std::string start;   // the file both copies load; empty: none
        int firstSets;       // the level the first copy plays, -1: none
        std::string editTo;  // the file after the first copy saved; empty: as it is
        int secondSets;      // the level the second copy plays
        int level, reached;  // the file at the end, counted from 1
        int secondReached;   // the second copy's reached afterwards
    };
    const std::string head = "dusklick-progress 1\n";
    const std::string mine = head + "# mine\nlevel 1\nstars 12\nreached 1\n";
    const Case cases[] = {
        {"a copy that quits later does not set reached back", "", 9, "", 4, 5, 10, 9},
        {"the copy that got further quits later", "", 4, "", 9, 10, 10, 9},
        {"reached raised by hand meanwhile", mine, -1, head + "level 1\nreached 15\n", 2, 3, 15,
         14},
        {"comments and unknown keys stay in place", mine, 6, "", 3, 4, 7, 6},
        {"reached lowered meanwhile is not taken back", head + "level 8\nreached 8\n", -1,
         head + "level 1\nreached 1\n", 2, 3, 8, 7},
    };
    for (const Case& c : cases) {
        unlink(ProgressPath().c_str());
        if (!c.start.empty()) {
            Store(ProgressPath(), c.start);
        }
        Progress first;
        Progress second;
        first.Load();
        second.Load();
        if (c.firstSets >= 0) {
            first.SetLevel(c.firstSets);
            first.SaveIfChanged();
        }
        if (!c.editTo.empty()) {
            Store(ProgressPath(), c.editTo);
        }
        second.SetLevel(c.secondSets);
        testing::internal::CaptureStderr();
        second.SaveIfChanged();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        const std::string text = ReadWhole(ProgressPath());
        EXPECT_NE(text.find("\nlevel " + std::to_string(c.level) + "\n"), std::string::npos)
            << c.what << ": " << text;
        EXPECT_NE(text.find("\nreached " + std::to_string(c.reached) + "\n"), std::string::npos)
            << c.what << ": " << text;
        EXPECT_EQ(second.Reached(), c.secondReached) << c.what;
        if (c.start == mine && c.editTo.empty()) {
            EXPECT_EQ(text, head + "# mine\nlevel " + std::to_string(c.level) +
                                "\nstars 12\nreached " + std::to_string(c.reached) + "\n")
                << c.what;
        }
        // The lock was held only for the save.
        FolderLock lock(DataDir());
        std::string problem;
        EXPECT_EQ(lock.Take(0, &problem), FolderLock::LOCK_TAKEN) << c.what;
    }
}

// The player edits the settings while the game runs, then presses a volume
// button: the edit, the comments and the other keys stay where they are, and
// the volume the game changed is the one written.
TEST_F(SavefileTest, SavingTheVolumeKeepsWhatIsInTheFileNow) {
    struct Case {
        const char* what;
        std::string editTo;  // the file when the game saves; empty: deleted
        std::string saved;
    };
    const std::string head = "dusklick-settings 1\n";
    const std::string loaded = head + "# my pad\nselect 3\nvolume 64\nstick_y 2\n";
    const Case cases[] = {
        {"no edit: the comments stay", loaded, head + "# my pad\nselect 3\nvolume 84\nstick_y 2\n"},
        {"other keys edited and added",
         head + "# my pad\n# two now\nselect 3 4\nvolume 64\nstick_y 2\nscale 2\n",
         head + "# my pad\n# two now\nselect 3 4\nvolume 84\nstick_y 2\nscale 2\n"},
        {"the game's changed key wins", head + "select 3\nvolume 10\n# after\n",
         head + "select 3\nvolume 84\n# after\n"},
        {"the volume line removed", head + "# my pad\nselect 5\n",
         head + "# my pad\nselect 5\nvolume 84\n"},
        {"no line end at the end", head + "select 5", head + "select 5\nvolume 84\n"},
        {"CRLF line ends", "dusklick-settings 1\r\nvolume 10\r\n# x\r\n",
         "dusklick-settings 1\r\nvolume 84\r\n# x\r\n"},
        {"the file deleted", "",
         head + "# volume: 0 (silent) to 128, in steps of 20 from 64\nvolume 84\n"},
    };
    for (const Case& c : cases) {
        Store(SettingsPath(), loaded);
        Settings settings;
        settings.Load();
        if (c.editTo.empty()) {
            unlink(SettingsPath().c_str());
        } else {
            Store(SettingsPath(), c.editTo);
        }
        settings.SetVolume(84);
        testing::internal::CaptureStderr();
        settings.SaveIfChanged();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        EXPECT_EQ(ReadWhole(SettingsPath()), c.saved) << c.what;
        Settings read;
        testing::internal::CaptureStderr();
        read.Load();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        EXPECT_EQ(read.Volume(), 84) << c.what;
    }
}

// A file near the size limits: the game never writes a file it would refuse
// to read, and never moves aside one it wrote. A file too large to rewrite is
// left as it is and tried again once the player shortens it.
TEST_F(SavefileTest, SettingsFilesNearTheSizeLimits) {
    struct Case {
        const char* what;
        size_t size;  // of the stored file, without a volume line
        bool written;
    };
    const Case cases[] = {
        {"as large as the game once read", 4096, true},
        {"just under the write limit with the volume line", Savefile::WRITE_MAX_BYTES - 10, true},
        {"at the write limit", Savefile::WRITE_MAX_BYTES, false},
        {"at the read limit", Savefile::MAX_BYTES, false},
    };
    const std::string head = "dusklick-settings 1\nselect 3\n# ";
    for (const Case& c : cases) {
        const std::string text = head + std::string(c.size - head.size() - 1, 'p') + "\n";
        ASSERT_EQ(text.size(), c.size);
        Store(SettingsPath(), text);
        Settings settings;
        testing::internal::CaptureStderr();
        settings.Load();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        settings.SetVolume(84);
        testing::internal::CaptureStderr();
        settings.SaveIfChanged();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string saved = ReadWhole(SettingsPath());
        if (c.written) {
            EXPECT_EQ(err, "") << c.what;
            EXPECT_EQ(saved, text + "volume 84\n") << c.what;
        } else {
            EXPECT_EQ(
                err.find("dusklick: settings will not be kept: " + SettingsPath() + " would be " +
                         std::to_string(c.size + 10) + " bytes, more than the game writes (" +
                         std::to_string(Savefile::WRITE_MAX_BYTES) + "); shorten it\n"),
                0u)
                << c.what << ": " << err;
            EXPECT_EQ(saved, text) << c.what;
        }
        Settings read;
        testing::internal::CaptureStderr();
        read.Load();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        EXPECT_EQ(read.Volume(), c.written ? 84 : 64) << c.what;
        EXPECT_EQ(read.GetControls().select[0], 3) << c.what;
        EXPECT_FALSE(Exists(ConfigDir() + "/settings.corrupt")) << c.what;
        if (!c.written) {
            // Shortened by the player: the next save point writes it.
            Store(SettingsPath(), "dusklick-settings 1\nselect 3\n");
            settings.SaveIfChanged();
            EXPECT_EQ(ReadWhole(SettingsPath()), "dusklick-settings 1\nselect 3\nvolume 84\n")
                << c.what;
        }
    }
}

// A save that fails is tried again at every save point (and so at exit)
// until it works, and the player is told once.
TEST_F(SavefileTest, AFailedSaveIsTriedAgain) {
    struct Fault {
        const char* what;
        std::function<void()> make, clear;
        const char* message;
    };
    const std::string blocked = home.Path() + "/blocked";
    rlimit normalSize;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &normalSize), 0);
    const Fault faults[] = {
        {"the folder cannot be made",
         [&] {
             std::ofstream(blocked) << "x";
             setenv("XDG_DATA_HOME", blocked.c_str(), 1);
         },
         [&] { unlink(blocked.c_str()); }, "cannot create the folder"},
        // As a full disk does: the write stops part way.
        {"the disk is full",
         [&] {
             signal(SIGXFSZ, SIG_IGN);
             rlimit small = normalSize;
             small.rlim_cur = 16;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             setrlimit(RLIMIT_FSIZE, &normalSize);
             signal(SIGXFSZ, SIG_DFL);
         },
         "File too large"},
    };
    for (const Fault& fault : faults) {
        ScopedEnv dataHome("XDG_DATA_HOME", (home.Path() + "/data").c_str());
        fault.make();
        std::string problem;
        const std::string folder = Savefile::Directory(Savefile::BASE_DATA, &problem);
        Progress progress;
        progress.Load();
        progress.SetLevel(5);
        StderrPipe failing;
        progress.SaveIfChanged();
        progress.SaveIfChanged();  // the next save point, still failing
        fault.clear();
        const std::string err = failing.Take();
        EXPECT_EQ(err.find("dusklick: progress will not be kept: "), 0u) << fault.what << err;
        EXPECT_NE(err.find(fault.message), std::string::npos) << fault.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << fault.what << ": " << err;
        EXPECT_FALSE(Exists(folder + "/progress.txt")) << fault.what;

        StderrPipe working;
        progress.SaveIfChanged();  // at exit, with room again
        EXPECT_EQ(working.Take(), "") << fault.what;
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"progress.txt"}) << fault.what;
        Progress read;
        read.Load();
        EXPECT_EQ(read.Level(), 5) << fault.what;
        unlink((folder + "/progress.txt").c_str());
    }
}

// What a killed save left beside the file is removed at the next start,
// unless another copy of the game is saving; nothing else is touched.
TEST_F(SavefileTest, StaleTemporaryFilesAreRemovedAtLoad) {
    struct Entry {
        const char* name;
        bool folder;
        bool removed;
    };
    const Entry entries[] = {
        {"progress.txt.a1B2c3", false, true},  {"progress.txt.ZZZZZZ", false, true},
        {"progress.txt.bak", false, false},    {"progress.txt.a1B2c34", false, false},
        {"progress.txt.a1-2c3", false, false}, {"settings.txt.a1B2c3", false, false},
        {"progress.a1B2c3", false, false},     {"progress.txt.q1w2e3", true, false},
    };
    for (const bool otherCopySaving : {true, false}) {
        Store(ProgressPath(), "dusklick-progress 1\nlevel 2\nreached 2\n");
        for (const Entry& entry : entries) {
            const std::string path = DataDir() + "/" + entry.name;
            if (entry.folder) {
                mkdir(path.c_str(), 0700);
            } else {
                std::ofstream(path) << "dusklick-progress 1\nlev";
            }
        }
        FolderLock other(DataDir());
        std::string problem;
        if (otherCopySaving) {
            ASSERT_EQ(other.Take(0, &problem), FolderLock::LOCK_TAKEN) << problem;
        }
        Progress progress;
        testing::internal::CaptureStderr();
        progress.Load();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(progress.Level(), 1);
        for (const Entry& entry : entries) {
            EXPECT_EQ(Exists(DataDir() + "/" + entry.name), otherCopySaving || !entry.removed)
                << entry.name << (otherCopySaving ? " while another copy saves" : "");
        }
    }
}

// Values from a file are shown escaped and cut short: a crafted file cannot
// send escape sequences to the player's terminal.
TEST_F(SavefileTest, FileValuesAreShownEscaped) {
    struct Shown {
        std::string value, shown;
    };
    const Shown shown[] = {
        {"auto", "auto"},
        {"\x1b[2J\x07", "\\x1b[2J\\x07"},
        {"\x7f\x9b\xff", "\\x7f\\x9b\\xff"},
        {std::string(40, 'a'), std::string(40, 'a')},
        {std::string(41, 'a'), std::string(40, 'a') + "..."},
        {std::string(38, 'a') + "\x1b", std::string(38, 'a') + "..."},
    };
    for (const Shown& s : shown) {
        EXPECT_EQ(Savefile::Shown(s.value), s.shown);
    }

    struct Case {
        bool settings;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {true, "dusklick-settings 1\nscale \x1b]0;pwned\x07\n", "scale \"\\x1b]0;pwned\\x07\""},
        {true, "dusklick-settings 1\nmenu " + std::string(100, 'm') + "\n",
         "menu \"" + std::string(40, 'm') + "...\""},
        {true,
         "dusklick-settings 1\nvolume 9\x9b"
         "1\n",
         "volume \"9\\x9b1\""},
        {false, "dusklick-progress \x1b[31m2\n", "has format version \\x1b[31m2;"},
        {false, "dusklick-progress 1\nlevel \xc3\xa9\nreached 1\n", "level \"\\xc3\\xa9\""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        if (c.settings) {
            Store(SettingsPath(), c.text);
            Settings().Load();
        } else {
            Store(ProgressPath(), c.text);
            Progress().Load();
            unlink((DataDir() + "/progress.corrupt").c_str());
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.message << ": " << err;
        EXPECT_FALSE(HasRawBytes(err)) << err;
    }
}

// A lock another copy will not give up, or a folder where no lock file can
// be made, neither stalls the game nor loses the save: while another process
// holds the lock, a save point leaves the change for the next one; the save
// at exit waits for the lock, then writes.
TEST_F(SavefileTest, ALockThatCannotBeTakenDoesNotStopTheSave) {
    struct Case {
        const char* what;
        bool heldByAnother;     // else: the lock file's name is taken by a folder
        int levelAtSavePoints;  // the file's level after two save points
        const char* message;    // at exit
    };
    const Case cases[] = {
        {"held by another copy", true, 0, "saving progress without waiting for it"},
        {"no lock file", false, 4, nullptr},
    };
    for (const Case& c : cases) {
        Store(ProgressPath(), "dusklick-progress 1\nlevel 1\nreached 1\n");
        const std::string lockPath = DataDir() + "/" + FolderLock::FILE_NAME;
        unlink(lockPath.c_str());
        rmdir(lockPath.c_str());
        std::unique_ptr<harness::LockHolder> other;
        if (c.heldByAnother) {
            other.reset(new harness::LockHolder(DataDir()));
            ASSERT_TRUE(other->Held()) << c.what;
        } else {
            ASSERT_EQ(mkdir(lockPath.c_str(), 0700), 0);
        }
        Progress progress;
        progress.Load();
        testing::internal::CaptureStderr();
        for (int level = 3; level <= 4; ++level) {
            progress.SetLevel(level);
            progress.SaveIfChanged();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        Progress between;
        between.Load();
        EXPECT_EQ(between.Level(), c.levelAtSavePoints) << c.what;

        testing::internal::CaptureStderr();
        progress.SaveIfChanged(Savefile::AT_EXIT);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        } else {
            EXPECT_EQ(err, "") << c.what;
        }
        Progress read;
        read.Load();
        EXPECT_EQ(read.Level(), 4) << c.what;
        rmdir(lockPath.c_str());
    }
}

// A folder, a FIFO or an unreadable file where the progress should be: told,
// moved aside (never blocked on), and a new file can be written after it.
TEST_F(SavefileTest, ThingsThatAreNotFiles) {
    Store(ProgressPath(), "");
    unlink(ProgressPath().c_str());
    ASSERT_EQ(mkfifo(ProgressPath().c_str(), 0600), 0);
    Progress progress;
    testing::internal::CaptureStderr();
    progress.Load();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is a FIFO, not a file"), std::string::npos) << err;
    EXPECT_TRUE(Exists(DataDir() + "/progress.corrupt"));
    progress.SetLevel(2);
    progress.SaveIfChanged();
    Progress after;
    after.Load();
    EXPECT_EQ(after.Level(), 2);

    // A second bad file does not push out the first one kept.
    unlink(ProgressPath().c_str());
    ASSERT_EQ(mkdir(ProgressPath().c_str(), 0700), 0);
    testing::internal::CaptureStderr();
    progress.Load();
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is a folder, not a file"), std::string::npos) << err;
    EXPECT_NE(err.find("progress.corrupt.2"), std::string::npos) << err;
    EXPECT_TRUE(Exists(DataDir() + "/progress.corrupt"));

    if (geteuid() != 0) {  // root reads everything
        std::ofstream(ProgressPath()) << "dusklick-progress 1\nlevel 3\nreached 3\n";
        chmod(ProgressPath().c_str(), 0);
        testing::internal::CaptureStderr();
        progress.Load();
        err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("cannot be read (Permission denied)"), std::string::npos) << err;
    }
}

// A bad file that cannot be moved aside (its folder is read-only) is never
// written over; the game says once that progress will not be kept.
TEST_F(SavefileTest, ABadFileThatCannotBeMovedIsNeverOverwritten) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write into a read-only folder";
    }
    Store(ProgressPath(), "not progress");
    chmod(DataDir().c_str(), 0500);
    Progress progress;
    testing::internal::CaptureStderr();
    progress.Load();
    progress.SetLevel(4);
    progress.SaveIfChanged();
    progress.SetLevel(5);
    progress.SaveIfChanged();
    const std::string err = testing::internal::GetCapturedStderr();
    chmod(DataDir().c_str(), 0700);
    EXPECT_NE(err.find("could not be moved aside"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;  // the file, then "not kept"
    EXPECT_NE(err.find("progress will not be kept"), std::string::npos) << err;
    EXPECT_EQ(ReadWhole(ProgressPath()), "not progress");
}

// No HOME, or a home where nothing can be written: the game plays on and
// says once that progress will not be kept.
TEST_F(SavefileTest, NowhereToKeepIt) {
    {
        ScopedEnv noHome("HOME", nullptr);
        ScopedEnv noData("XDG_DATA_HOME", nullptr);
        Progress progress;
        testing::internal::CaptureStderr();
        progress.Load();
        progress.SetLevel(3);
        progress.SaveIfChanged();
        progress.SetLevel(4);
        progress.SaveIfChanged();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err,
                  "dusklick: progress will not be kept: neither XDG_DATA_HOME nor HOME names a "
                  "folder\n");
        EXPECT_EQ(progress.Level(), 4);  // still kept for this run
    }
    {
        // A file where the folder should be: it cannot be created.
        std::ofstream(home.Path() + "/blocked") << "x";
        ScopedEnv blocked("XDG_DATA_HOME", (home.Path() + "/blocked").c_str());
        Progress progress;
        progress.Load();
        progress.SetLevel(3);
        testing::internal::CaptureStderr();
        progress.SaveIfChanged();
        progress.SetLevel(4);
        progress.SaveIfChanged();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("dusklick: progress will not be kept: cannot create the folder"), 0u)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// A save killed at any moment leaves the old file or the new one, whole.
// A child saves two states in turn as fast as it can; it is killed with
// SIGKILL at random moments, and each time the file must read back as one
// of the two.
TEST_F(SavefileTest, AKilledSaveLeavesAWholeFile) {
    Progress first;
    first.SetLevel(12);
    first.SetLevel(1);  // level 2, reached 13
    Progress second;
    second.SetLevel(17);  // level 18, reached 18
    const std::string texts[2] = {first.Format(), second.Format()};
    {
        Savefile seed(Savefile::BASE_DATA, Progress::FILE_NAME);
        std::string problem;
        ASSERT_TRUE(seed.Write(texts[0], &problem)) << problem;
    }
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delay(0, 20000);  // microseconds
    const int rounds = 300;
    int sawFirst = 0;
    int sawSecond = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Savefile file(Savefile::BASE_DATA, Progress::FILE_NAME);
            std::string problem;
            for (unsigned int i = 0;; ++i) {
                file.Write(texts[i % 2], &problem);
            }
        }
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string text = ReadWhole(ProgressPath());
        ASSERT_TRUE(text == texts[0] || text == texts[1]) << "round " << round << ": " << text;
        (text == texts[0] ? sawFirst : sawSecond)++;
        Progress read;
        read.Load();
        ASSERT_TRUE(read.Level() == 1 || read.Level() == 17) << round;
        // The killed save's temporary file is gone with the load.
        ASSERT_EQ(Entries(DataDir()), std::vector<std::string>{"progress.txt"}) << round;
    }
    // Both states were caught: the kills landed in the middle of saving.
    EXPECT_GT(sawFirst, 0);
    EXPECT_GT(sawSecond, 0);
}

// Two copies of the game saving at once: the file is always one whole state,
// never a mix, and the last save wins.
TEST_F(SavefileTest, TwoCopiesSavingAtOnceNeverMixTheFile) {
    std::string texts[2];
    for (int copy = 0; copy < 2; ++copy) {
        Progress progress;
        progress.SetLevel(copy == 0 ? 4 : 15);
        texts[copy] = progress.Format();
    }
    pid_t children[2];
    for (int copy = 0; copy < 2; ++copy) {
        children[copy] = fork();
        ASSERT_GE(children[copy], 0);
        if (children[copy] == 0) {
            Savefile file(Savefile::BASE_DATA, Progress::FILE_NAME);
            std::string problem;
            for (;;) {
                file.Write(texts[copy], &problem);
            }
        }
    }
    for (int look = 0; look < 200; ++look) {
        usleep(1000);
        const std::string text = ReadWhole(ProgressPath());
        ASSERT_TRUE(text.empty() || text == texts[0] || text == texts[1]) << look << ": " << text;
    }
    for (pid_t child : children) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    // The last one to save wins.
    Savefile last(Savefile::BASE_DATA, Progress::FILE_NAME);
    std::string problem;
    ASSERT_TRUE(last.Write(texts[1], &problem)) << problem;
    EXPECT_EQ(ReadWhole(ProgressPath()), texts[1]);
}

// One line the game cannot use costs that line alone: it is reported once,
// ignored and kept byte for byte in its place when the file is saved; every
// other line counts, an earlier good one of the same key too, and nothing is
// moved aside. Blanks or tabs separate a key from its value.
TEST_F(SavefileTest, AMalformedSettingsLineIsIgnoredAndKept) {
    struct Case {
        const char* what;
        std::string line;
        const char* message;  // part of the one line on stderr
        std::string saved;    // the line after the save; empty: as it was
    };
    const Case cases[] = {
        {"no value", "fullscreen", "line 8: \"fullscreen\" has no value; ignored", ""},
        {"a trailing blank", "keys_down ", "\"keys_down\" has no value; ignored", ""},
        {"a CR after a key alone", "menu\r", "\"menu\" has no value", ""},
        {"an unknown key", "colour blue", "\"colour\" is not a setting of this game; ignored", ""},
        {"out of range", "fullscreen 2", "fullscreen 2 is out of range (0 to 1); ignored", ""},
        {"a bad scale after a good one", "scale 9", "scale \"9\" is not", ""},
        {"a bad key name", "keys_up qq", "keys_up \"qq\" is not one to four key names", ""},
        {"a tab before a bad value", "select\t40", "select \"40\" is not one or two button", ""},
        {"f11 alone", "keys_up f11", "f11 switches fullscreen and is not given away; ignored", ""},
        {"a bad volume gets the game's", "volume abc", "volume \"abc\" is not a whole number",
         "volume 84"},
        {"a volume without a value gets the game's", "volume\t", "\"volume\" has no value",
         "volume 84"},
    };
    const std::string head = "dusklick-settings 1\n";
    const std::string before = "# mine\nselect 3\nkeys_up\ti\nscale  2\nfullscreen 1\nvolume\t10\n";
    const std::string after = "\nstick_x 3 \n";
    for (const Case& c : cases) {
        Store(SettingsPath(), head + before + c.line + after);
        Settings settings;
        testing::internal::CaptureStderr();
        settings.Load();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("dusklick: " + SettingsPath() + ": line 8: "), 0u) << c.what << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        const auto readsTheGoodLines = [&c](const Settings& read) {
            EXPECT_EQ(read.GetControls().select[0], 3) << c.what;
            EXPECT_EQ(read.Scale(), 2) << c.what;
            EXPECT_TRUE(read.Fullscreen()) << c.what;
            EXPECT_EQ(read.GetControls().axisX, 3) << c.what;
            const KeyBinding* up = read.GetKeys().Find(SDLK_i);
            EXPECT_EQ(up ? up->gameKey : GAMEKEY_NONE, GAMEKEY_UP) << c.what;
        };
        readsTheGoodLines(settings);
        EXPECT_EQ(settings.Volume(), 10) << c.what;

        settings.SetVolume(84);
        testing::internal::CaptureStderr();
        settings.SaveIfChanged();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        EXPECT_EQ(ReadWhole(SettingsPath()),
                  head + "# mine\nselect 3\nkeys_up\ti\nscale  2\nfullscreen 1\nvolume\t84\n" +
                      (c.saved.empty() ? c.line : c.saved) + after)
            << c.what;
        EXPECT_EQ(Entries(ConfigDir()), std::vector<std::string>{"settings.txt"}) << c.what;
        Settings read;
        testing::internal::CaptureStderr();
        read.Load();
        testing::internal::GetCapturedStderr();
        readsTheGoodLines(read);
        EXPECT_EQ(read.Volume(), 84) << c.what;
    }
}

TEST_F(SavefileTest, AMalformedProgressLineIsIgnoredAndKept) {
    struct Case {
        const char* what;
        std::string line;
        const char* message;  // part of the one line on stderr
        std::string saved;    // the line after the save; empty: as it was
    };
    const Case cases[] = {
        {"a trailing blank", "how_to_play ", "line 5: \"how_to_play\" has no value; ignored",
         "how_to_play shown"},
        {"a line cut short", "reac", "\"reac\" has no value; ignored", ""},
        {"an unknown key", "stars 12", "\"stars\" is not a part of progress; ignored", ""},
        {"neither due nor shown", "how_to_play maybe", "how_to_play \"maybe\" is neither",
         "how_to_play shown"},
        {"level 25", "level 25", "level 25 is out of range (1 to 20); ignored", "level 5"},
        {"level 0", "level 0", "level 0 is out of range", "level 5"},
        {"level -1", "level -1", "level -1 is out of range", "level 5"},
        {"a word", "reached five", "reached \"five\" is not a whole number", "reached 7"},
        {"a huge number", "reached 99999999999999999999", "is not a whole number", "reached 7"},
    };
    const std::string head = "dusklick-progress 1\n";
    for (const Case& c : cases) {
        Store(ProgressPath(),
              head + "level 3\nreached\t7\nhow_to_play shown\n" + c.line + "\n# the end\n");
        Progress progress;
        testing::internal::CaptureStderr();
        progress.Load();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("dusklick: " + ProgressPath() + ": line 5: "), 0u) << c.what << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_EQ(progress.Level(), 2) << c.what;
        EXPECT_EQ(progress.Reached(), 6) << c.what;
        EXPECT_FALSE(progress.HowToPlayDue()) << c.what;

        progress.SetLevel(4);
        testing::internal::CaptureStderr();
        progress.SaveIfChanged();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        EXPECT_EQ(ReadWhole(ProgressPath()), head + "level 5\nreached\t7\nhow_to_play shown\n" +
                                                 (c.saved.empty() ? c.line : c.saved) +
                                                 "\n# the end\n")
            << c.what;
        EXPECT_EQ(Entries(DataDir()), std::vector<std::string>{"progress.txt"}) << c.what;
    }
}

// A file in a dotfiles folder behind a symbolic link, or with a second name:
// a save writes that file and keeps the link and the file's mode. A file
// the player made read-only is left as it is, said once, and saved as soon
// as it is writable again.
TEST_F(SavefileTest, LinksAndModesAreKept) {
    enum Shape { PLAIN, RELATIVE_LINK, ABSOLUTE_LINK, LINK_TO_A_LINK, HARD_LINK };
    struct Case {
        const char* what;
        Shape shape;
        mode_t mode;
        const char* message;  // null: saved at once, silently
    };
    const Case cases[] = {
        {"a plain file shared with the group", PLAIN, 0660, nullptr},
        {"a relative link", RELATIVE_LINK, 0640, nullptr},
        {"an absolute link", ABSOLUTE_LINK, 0600, nullptr},
        {"a link to a link", LINK_TO_A_LINK, 0644, nullptr},
        {"a hard link", HARD_LINK, 0604, nullptr},
        {"read-only", PLAIN, 0444, "is read-only, so it is left as it is"},
        {"read-only behind a link", RELATIVE_LINK, 0400, "is read-only"},
        {"read-only with a second name", HARD_LINK, 0444, "is read-only"},
    };
    const std::string text = "dusklick-settings 1\nselect 3\nvolume 64\n";
    const std::string dotfiles = home.Path() + "/dotfiles";
    const std::string target = dotfiles + "/settings.txt";
    for (const Case& c : cases) {
        Store(SettingsPath(), text);
        mkdir(dotfiles.c_str(), 0700);
        std::ofstream(target) << text;
        switch (c.shape) {
            case PLAIN:
                break;
            case RELATIVE_LINK:
                unlink(SettingsPath().c_str());
                ASSERT_EQ(symlink("../../dotfiles/settings.txt", SettingsPath().c_str()), 0);
                break;
            case ABSOLUTE_LINK:
                unlink(SettingsPath().c_str());
                ASSERT_EQ(symlink(target.c_str(), SettingsPath().c_str()), 0);
                break;
            case LINK_TO_A_LINK:
                unlink(SettingsPath().c_str());
                ASSERT_EQ(symlink("settings.txt", (dotfiles + "/link.txt").c_str()), 0);
                ASSERT_EQ(symlink((dotfiles + "/link.txt").c_str(), SettingsPath().c_str()), 0);
                break;
            case HARD_LINK:
                unlink(SettingsPath().c_str());
                ASSERT_EQ(link(target.c_str(), SettingsPath().c_str()), 0);
                break;
        }
        const bool linked = c.shape != PLAIN;
        const std::string file = linked ? target : SettingsPath();
        chmod(file.c_str(), c.mode);
        struct stat was;
        ASSERT_EQ(lstat(SettingsPath().c_str(), &was), 0);
        Settings settings;
        settings.Load();
        settings.SetVolume(84);
        const std::string saved = "dusklick-settings 1\nselect 3\nvolume 84\n";
        testing::internal::CaptureStderr();
        settings.SaveIfChanged();
        settings.SaveIfChanged();  // the next save point, said no more
        std::string err = testing::internal::GetCapturedStderr();
        if (c.message) {
            EXPECT_EQ(err.find("dusklick: settings will not be kept: " + SettingsPath() + " "), 0u)
                << c.what << ": " << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
            EXPECT_EQ(ReadWhole(file), text) << c.what;
            // Made writable while the game runs: the change was kept for it.
            chmod(file.c_str(), c.mode | S_IWUSR);
            testing::internal::CaptureStderr();
            settings.SaveIfChanged();
            err = testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(err, "") << c.what;
        EXPECT_EQ(ReadWhole(file), saved) << c.what;
        EXPECT_EQ(ReadWhole(SettingsPath()), saved) << c.what;
        struct stat now;
        ASSERT_EQ(lstat(SettingsPath().c_str(), &now), 0);
        EXPECT_EQ(now.st_mode & S_IFMT, was.st_mode & S_IFMT) << c.what;  // still the link
        ASSERT_EQ(stat(file.c_str(), &now), 0);
        EXPECT_EQ(now.st_mode & 07777, c.mode | (c.message ? S_IWUSR : 0)) << c.what;
        if (c.shape == HARD_LINK) {
            EXPECT_EQ(now.st_nlink, 2u) << c.what;
            struct stat other;
            ASSERT_EQ(stat(SettingsPath().c_str(), &other), 0);
            EXPECT_EQ(other.st_ino, now.st_ino) << c.what;
        }
        // No temporary file left on either side of the link.
        EXPECT_EQ(Entries(ConfigDir()), std::vector<std::string>{"settings.txt"}) << c.what;
        std::vector<std::string> expected = {"settings.txt"};
        if (c.shape == LINK_TO_A_LINK) {
            expected.insert(expected.begin(), "link.txt");
        }
        EXPECT_EQ(Entries(dotfiles), expected) << c.what;
        chmod(file.c_str(), 0600);
        unlink(SettingsPath().c_str());
        unlink((dotfiles + "/link.txt").c_str());
        unlink(target.c_str());
    }
}

// F11 and Alt+Enter always switch fullscreen: a keys_* line naming f11 is
// reported and the rest of the line still counts; naming return does not
// take Alt+Enter.
TEST_F(SavefileTest, FullscreenKeysAreNeverGivenAway) {
    struct Case {
        const char* what;
        std::string line;
        SDLKey key;
        SDLMod mod;
        GameKey gives;
        InputAction action;
        const char* message;  // the one line on stderr, in part; null: silent
    };
    const Case cases[] = {
        {"f11 alone", "keys_up f11", SDLK_F11, KMOD_NONE, GAMEKEY_NONE, INPUT_ACTION_FULLSCREEN,
         "keys_up \"f11\": f11 switches fullscreen and is not given away; ignored"},
        {"f11 alone: up keeps its keys", "keys_up f11", SDLK_w, KMOD_NONE, GAMEKEY_UP,
         INPUT_ACTION_NONE, "keys_up \"f11\""},
        {"f11 among others", "keys_select f11 x", SDLK_F11, KMOD_NONE, GAMEKEY_NONE,
         INPUT_ACTION_FULLSCREEN,
         "keys_select \"f11 x\": f11 switches fullscreen and is not "
         "given away; the other keys are given"},
        {"the others given", "keys_select f11 x", SDLK_x, KMOD_NONE, GAMEKEY_SELECT,
         INPUT_ACTION_NONE, "keys_select \"f11 x\""},
        {"f11 for the volume", "keys_volume_up f11 f12", SDLK_F11, KMOD_NONE, GAMEKEY_NONE,
         INPUT_ACTION_FULLSCREEN, "keys_volume_up \"f11 f12\""},
        {"return for up, Alt+Return", "keys_up return", SDLK_RETURN, KMOD_LALT, GAMEKEY_NONE,
         INPUT_ACTION_FULLSCREEN, nullptr},
        {"return for up", "keys_up return", SDLK_RETURN, KMOD_NONE, GAMEKEY_UP, INPUT_ACTION_NONE,
         nullptr},
        {"enter for the menu, Alt+Enter", "keys_menu enter", SDLK_KP_ENTER, KMOD_RALT, GAMEKEY_NONE,
         INPUT_ACTION_FULLSCREEN, nullptr},
    };
    for (const Case& c : cases) {
        Store(SettingsPath(), "dusklick-settings 1\n" + c.line + "\n");
        Settings settings;
        testing::internal::CaptureStderr();
        settings.Load();
        const std::string err = testing::internal::GetCapturedStderr();
        Input input;
        input.SetKeys(settings.GetKeys());
        input.BeginFrame();
        SDL_Event press = {};
        press.type = SDL_KEYDOWN;
        press.key.keysym.sym = c.key;
        press.key.keysym.mod = c.mod;
        EXPECT_EQ(input.HandleEvent(press), c.action) << c.what;
        EXPECT_EQ(input.Key(), c.gives) << c.what;
        if (c.message) {
            EXPECT_EQ(err.find("dusklick: " + SettingsPath() + ": line 2: "), 0u) << c.what << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        } else {
            EXPECT_EQ(err, "") << c.what;
        }
    }
}

}  // namespace
