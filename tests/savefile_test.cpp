// The player's files: where they live, what a stored file is read as, what
// happens to a file that cannot be used, and that a save interrupted at any
// moment leaves a whole file behind.
#include "savefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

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

// What each stored progress file is read as, and what happens to the file.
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
        {"unknown keys are kept for later versions", head + "level 3\nreached 3\nstars 12\n", 2, 2,
         nullptr, false},
        {"level above reached", head + "level 6\nreached 2\n", 5, 5, nullptr, false},
        {"garbage",
         "\x7f"
         "ELF\x02\x01\x01 rubbish",
         0, 0, "is not a dusklick-progress file", true},
        {"binary zeros", head + std::string("level 5\0\0\0", 10), 0, 0, "binary data", true},
        {"truncated header", "dusklick-prog", 0, 0, "is not a dusklick-progress file", true},
        {"truncated body", head + "level 5\nreac", 0, 0, "line 3 is not", true},
        {"a field missing", head + "level 5\n", 0, 0, "has no reached", true},
        {"empty", "", 0, 0, "is empty", true},
        {"a later version", "dusklick-progress 2\nlevel 5\nreached 9\n", 0, 0,
         "has format version 2; this game reads version 1", true},
        {"level 25", head + "level 25\nreached 25\n", 0, 0, "level 25 is out of range (1 to 20)",
         true},
        {"level -1", head + "level -1\nreached 3\n", 0, 0, "level -1 is out of range", true},
        {"level 0", head + "level 0\nreached 3\n", 0, 0, "level 0 is out of range", true},
        {"a word", head + "level five\nreached 3\n", 0, 0, "level \"five\" is not a whole number",
         true},
        {"a huge number", head + "level 99999999999999999999\nreached 3\n", 0, 0,
         "is not a whole number", true},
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

TEST_F(SavefileTest, StoredSettingsFiles) {
    struct Case {
        const char* what;
        std::string body;  // after the first line
        int volume, scale;
        bool fullscreen;
        int select, menu0, menu1, axisX;
        const char* message;  // the one line on stderr, in part; null: silent
    };
    const int unset = Options::SCALE_UNSET;
    const Case cases[] = {
        {"empty", "", 64, unset, false, 2, 1, 6, 0, nullptr},
        {"all", "volume 0\nscale 3\nfullscreen 1\nselect 0\nmenu 7 1\nstick_x 3\n", 0, 3, true, 0,
         7, 1, 3, nullptr},
        {"auto, one menu button", "volume 128\nscale auto\nmenu 9\n", 128, Options::SCALE_AUTO,
         false, 2, 9, 9, 0, nullptr},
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
    for (const char* bad : {"volume 84\n", "dusklick-settings 1\nvolume\n"}) {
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

// What the player wrote and the game does not set survives the game saving
// the volume.
TEST_F(SavefileTest, SavingTheVolumeKeepsThePlayersOtherSettings) {
    Store(SettingsPath(), "dusklick-settings 1\nscale 3\nmenu 7 1\n# mine\nfuture_key on\n");
    Settings settings;
    settings.Load();
    settings.SetVolume(84);
    settings.SaveIfChanged();
    const std::string text = ReadWhole(SettingsPath());
    EXPECT_NE(text.find("\nvolume 84\nscale 3\nmenu 7 1\nfuture_key on\n"), std::string::npos)
        << text;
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

}  // namespace
