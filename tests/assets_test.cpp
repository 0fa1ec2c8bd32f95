// Every file the game can ask for exists after the build and loads with the
// library the game loads it with. The paths come from the game's own tables;
// the sizes from the picture tables the asset step draws them from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "SDL_image.h"
#include "SDL_mixer.h"
#include "SDL_ttf.h"
#include "customer.h"
#include "gamescene.h"
#include "graphics.h"
#include "ingredient.h"
#include "machine.h"
#include "machineinstant.h"
#include "machinetimebased.h"
#include "player.h"
#include "pointer.h"
#include "popup.h"
#include "progressbar.h"
#include "selector.h"
#include "shell.h"
#include "soundplayer.h"
#include "testsupport.h"
#include "trashcan.h"

using namespace testsupport;

namespace {

// A picture some code loads, and which code, for the failure messages.
struct CodePicture {
    std::string path;
    std::string loader;
};

// Every picture path the game's classes hand out, each once.
std::vector<CodePicture> PicturePaths() {
    std::vector<CodePicture> all;
    // Different callers may hand out the same file; a path already listed is skipped, and the
    // loader that named it first is the one reported. Paths are compared as spelt, so
    // "./assets/osd/x.bmp" and "assets/osd/x.bmp" would both be kept.
    auto add = [&all](const std::string& path, const std::string& loader) {
        const bool known = std::any_of(all.begin(), all.end(),
                                       [&path](const CodePicture& p) { return p.path == path; });
        if (!known) {
            all.push_back({path, loader});
        }
    };
    add(Shell::SPLASH_PATH, "Shell::SPLASH_PATH");
    for (int i = 0; i < SHELL_PICTURE_COUNT; ++i) {
        add(Shell::PicturePath(i), "Shell::PicturePath");
    }
    for (int world = 0; world < scene::WORLD_COUNT; ++world) {
        add(scene::WorldImagePath(world), "scene::WorldImagePath");
    }
    add(scene::LevelBasePath(), "scene::LevelBasePath");
    for (int facing : {FACING_LEFT, FACING_RIGHT}) {
        for (bool holding : {false, true}) {
            add(Player::ImagePath(facing, holding), "Player::ImagePath");
        }
    }
    for (int type = 0; type < CUSTOMER_TYPE_COUNT; ++type) {
        for (int mood = 0; mood < MOOD__COUNT; ++mood) {
            add(Customer::ImagePath(type, mood), "Customer::ImagePath");
        }
        add(Customer::HighlightImagePath(type), "Customer::HighlightImagePath");
    }
    for (int side = 0; side < BUBBLE_SIDE_COUNT; ++side) {
        add(Customer::BubbleImagePath(side), "Customer::BubbleImagePath");
    }
    // Both machine classes are asked about each type from 0 up to the extra machine. A null answer
    // means the class has no picture for that type; it is passed over, as a std::string cannot be
    // made from null.
    for (int type = 0; type <= MACHINE_TYPE_EXTRA; ++type) {
        for (bool highlight : {false, true}) {
            if (const char* path = MachineTimeBased::ImagePath(type, highlight)) {
                add(path, "MachineTimeBased::ImagePath");
            }
            if (const char* path = MachineInstant::ImagePath(type, highlight)) {
                add(path, "MachineInstant::ImagePath");
            }
        }
    }
    for (bool highlight : {false, true}) {
        add(Trashcan::ImagePath(highlight), "Trashcan::ImagePath");
    }
    for (int i = 0; i < PROGRESSBAR_IMAGES; ++i) {
        add(Progressbar::ImagePath(i), "Progressbar::ImagePath");
    }
    for (int direction = 0; direction < SELECTOR_DIRECTION_COUNT; ++direction) {
        add(Selector::BackgroundPath(direction), "Selector::BackgroundPath");
    }
    for (bool large : {false, true}) {
        const std::string* images = GetIngredientImages(large);
        for (int type = 0; type < INGREDIENT__COUNT; ++type) {
            add(images[type], "GetIngredientImages");
        }
    }
    for (int type = 0; type < INGREDIENT__COUNT; ++type) {
        add(GetOrderIcons()[type], "GetOrderIcons");
    }
    add(Popup::BACKGROUND_PATH, "Popup::BACKGROUND_PATH");
    add(Popup::ARROW_PATH, "Popup::ARROW_PATH");
    add(Popup::CREDITS_PATH, "Popup::CREDITS_PATH");
    for (int device = INPUT_DEVICE_KEYBOARD; device < INPUT_DEVICE_COUNT; ++device) {
        add(Popup::CreditsButtonPath(static_cast<InputDevice>(device)), "Popup::CreditsButtonPath");
    }
    add(Pointer::PATH, "Pointer::PATH");
    return all;
}

// "./assets/osd/x.bmp" and "assets/osd/x.bmp" both name the table output "osd/x.bmp".
std::string TableName(std::string path) {
    // rfind with position 0 can only match at the start, which makes it a prefix test.
    if (path.rfind("./", 0) == 0) {
        path.erase(0, 2);
    }
    const std::string folder = "assets/";
    // For example "assets/osd/timer0.bmp" becomes "osd/timer0.bmp". A path outside assets/ gives
    // an empty name, which the size test reports as a failure.
    return path.rfind(folder, 0) == 0 ? path.substr(folder.size()) : "";
}

// One row of a picture table: source, output (relative to assets/), size.
struct TableRow {
    std::string output;
    int w = 0;
    int h = 0;
    std::string where;  // table:line
};

// Reads every picture table (*.txt) the asset step draws from. Lines it
// cannot read are returned in bad.
std::vector<TableRow> ReadPictureTables(std::vector<std::string>* bad) {
    namespace fs = std::filesystem;
    // The tables are read from the source tree, by a path fixed at build time, while pictures are
    // loaded relative to the build directory.
    const fs::path dir = fs::path(DUSKLICK_SOURCE_DIR) / "assets-src" / "pictures";
    std::vector<fs::path> tables;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") {
            tables.push_back(entry.path());
        }
    }
    // Directory order is unspecified. Sorting the tables makes the rows, and so the first bad row
    // a failure quotes, come out in the same order on each run.
    std::sort(tables.begin(), tables.end());
    std::vector<TableRow> rows;
    for (const fs::path& table : tables) {
        std::ifstream in(table);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            line = line.substr(0, line.find('#'));
            std::istringstream fields(line);
            std::string source, output, size, extra;
            if (!(fields >> source)) {
                continue;  // blank or only a comment
            }
            TableRow row;
            row.where = table.filename().string() + ":" + std::to_string(number);
            char x = 0;
            // A row must have exactly three fields, so managing to read a fourth counts as an
            // error. The size is split by reading a number, a character and a number: "320x240"
            // gives 320, 'x' and 240, while "320*240" fails the test for 'x' and "320x0" the test
            // for a positive height.
            if (!(fields >> output >> size) || fields >> extra ||
                !(std::istringstream(size) >> row.w >> x >> row.h) || x != 'x' || row.w <= 0 ||
                row.h <= 0) {
                bad->push_back(row.where + ": " + line);
                continue;
            }
            row.output = output;
            rows.push_back(row);
        }
    }
    return rows;
}

// Pixels that are not exactly magenta but turn into it on the 5-6-5 screen.
int StrayMagentaPixels(SDL_Surface* raw) {
    SDL_Surface* full =
        SDL_CreateRGBSurface(SDL_SWSURFACE, raw->w, raw->h, 32, 0xff0000, 0xff00, 0xff, 0);
    // With alpha blending switched off the blit copies colours as they are. Otherwise a partly
    // transparent pixel would be mixed with what the new surface holds before it is checked.
    SDL_SetAlpha(raw, 0, 255);
    SDL_BlitSurface(raw, nullptr, full, nullptr);
    int strays = 0;
    SDL_LockSurface(full);
    for (int y = 0; y < full->h; ++y) {
        // pitch counts bytes and can exceed four times the width, so the row start is found
        // through a byte pointer.
        const Uint32* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(full->pixels) + y * full->pitch);
        for (int x = 0; x < full->w; ++x) {
            const Uint32 c = row[x] & 0xffffff;
            const int r = c >> 16, g = (c >> 8) & 0xff, b = c & 0xff;
            // Five bits of red and blue and six of green survive: 248 >> 3 is 31, the highest
            // value, and 3 >> 2 is 0. So (250, 2, 255) counts as a stray, but (250, 4, 255) does
            // not, as 4 >> 2 is 1.
            const bool roundsToMagenta = r >= 248 && g <= 3 && b >= 248;
            strays += roundsToMagenta && c != 0xff00ff;
        }
    }
    SDL_UnlockSurface(full);
    SDL_FreeSurface(full);
    return strays;
}

// Zero by default, so a picture that fails to load can never match a table row, whose width and
// height are positive.
struct Size {
    int w = 0;
    int h = 0;
};

// The loaded picture's size; 0 x 0 when it does not load.
Size LoadedSize(const std::string& path) {
    Size size;
    if (SDL_Surface* picture = loadImage(path)) {
        size.w = picture->w;
        size.h = picture->h;
        SDL_FreeSurface(picture);
    }
    return size;
}

class AssetsTest : public ::testing::Test {
  protected:
    // Asset paths are relative, so each test runs from the build directory. As a member of the
    // fixture this is made before the test body starts and lives until the test ends.
    ScopedChdir inBuild{BuildDir()};
};

// Loads each picture twice: once raw, to look at the colours as stored in the file, and once
// through loadImage, to prove that the game's own loader accepts it.
TEST_F(AssetsTest, EveryPictureLoadsAndUsesOnlyExactMagentaForTransparency) {
    ScopedScreen screen;
    const std::vector<CodePicture> pictures = PicturePaths();
    // Enough to know the accessors were all asked: the shell, the scene and
    // every actor's pictures.
    EXPECT_GE(pictures.size(), 80u);
    for (const CodePicture& picture : pictures) {
        SCOPED_TRACE(picture.path + " from " + picture.loader);
        SDL_Surface* raw = IMG_Load(picture.path.c_str());
        ASSERT_NE(raw, nullptr) << IMG_GetError();
        // A colour that rounds to magenta on the 5-6-5 screen would turn
        // transparent by accident; only exact magenta may.
        EXPECT_EQ(StrayMagentaPixels(raw), 0);
        SDL_FreeSurface(raw);

        SDL_Surface* loaded = loadImage(picture.path);
        ASSERT_NE(loaded, nullptr);
        SDL_FreeSurface(loaded);
    }
}

TEST_F(AssetsTest, PictureTablesHaveOneWellFormedRowPerPicture) {
    std::vector<std::string> bad;
    const std::vector<TableRow> rows = ReadPictureTables(&bad);
    // The message is built only when the check fails, so front is not called on an empty list.
    EXPECT_TRUE(bad.empty()) << "unreadable rows, first: " << bad.front();
    EXPECT_GE(rows.size(), 80u);
    std::map<std::string, std::string> seen;
    for (const TableRow& row : rows) {
        // emplace keeps the entry already there, so on a duplicate "at" points to the first row
        // and the message names both places.
        const auto [at, inserted] = seen.emplace(row.output, row.where);
        EXPECT_TRUE(inserted) << row.output << " at " << row.where << " and " << at->second;
    }
}

TEST_F(AssetsTest, EveryPictureHasTheSizeItsTableGives) {
    ScopedScreen screen;
    std::vector<std::string> bad;
    std::map<std::string, TableRow> table;
    // Unreadable and duplicate rows are not judged here;
    // PictureTablesHaveOneWellFormedRowPerPicture does that. Of two rows for one output the later
    // one is kept.
    for (const TableRow& row : ReadPictureTables(&bad)) {
        table[row.output] = row;
    }
    for (const CodePicture& picture : PicturePaths()) {
        SCOPED_TRACE(picture.path + " from " + picture.loader);
        const std::string name = TableName(picture.path);
        ASSERT_FALSE(name.empty()) << "not under assets/";
        const auto row = table.find(name);
        // Has to stop the test when no row is found, because row is read through below.
        ASSERT_NE(row, table.end()) << "no picture table draws " << name;
        const Size size = LoadedSize(picture.path);
        EXPECT_EQ(size.w, row->second.w) << row->second.where;
        EXPECT_EQ(size.h, row->second.h) << row->second.where;
    }
}

// The reverse of the size test: from the tables back to the code. TableName cuts the code's paths
// down to the spelling the tables use, so a row whose picture no accessor hands out is caught.
TEST_F(AssetsTest, EveryTablePictureIsLoadedBySomeCode) {
    std::set<std::string> loaded;
    for (const CodePicture& picture : PicturePaths()) {
        loaded.insert(TableName(picture.path));
    }
    std::vector<std::string> bad;
    for (const TableRow& row : ReadPictureTables(&bad)) {
        EXPECT_EQ(loaded.count(row.output), 1u)
            << row.output << " (" << row.where << ") is drawn but nothing loads it";
    }
}

// PicturePaths skips null paths, so a machine that lost its picture would go unnoticed by the
// tests that walk that list. Here each type is asked for by name, plain and highlighted.
TEST_F(AssetsTest, EveryMachineTheEngineBuildsHasItsPictures) {
    // Types 1 and 3 look like 0 and 2.
    const int timeBasedTypes[] = {MACHINE_TYPE_CONE, 1, MACHINE_TYPE_SCOOP, 3};
    for (int type : timeBasedTypes) {
        EXPECT_NE(MachineTimeBased::ImagePath(type, false), nullptr) << type;
        EXPECT_NE(MachineTimeBased::ImagePath(type, true), nullptr) << type;
    }
    for (int type : {MACHINE_TYPE_COVER, MACHINE_TYPE_TOPPING, MACHINE_TYPE_EXTRA}) {
        EXPECT_NE(MachineInstant::ImagePath(type, false), nullptr) << type;
        EXPECT_NE(MachineInstant::ImagePath(type, true), nullptr) << type;
    }
}

TEST_F(AssetsTest, HighlightsLineUpWithThePicturesTheyRing) {
    ScopedScreen screen;
    // A customer's highlight is drawn behind it with the same anchor: same size.
    for (int type = 0; type < CUSTOMER_TYPE_COUNT; ++type) {
        const Size highlight = LoadedSize(Customer::HighlightImagePath(type));
        for (int mood = 0; mood < MOOD__COUNT; ++mood) {
            const Size body = LoadedSize(Customer::ImagePath(type, mood));
            EXPECT_EQ(body.w, highlight.w) << Customer::ImagePath(type, mood);
            EXPECT_EQ(body.h, highlight.h) << Customer::ImagePath(type, mood);
        }
    }
    // A machine's highlight is centred over it, a 4-pixel ring all round.
    struct Pair {
        const char* plain;
        const char* highlight;
    };
    std::vector<Pair> machines = {{Trashcan::ImagePath(false), Trashcan::ImagePath(true)}};
    for (int type : {MACHINE_TYPE_CONE, MACHINE_TYPE_SCOOP}) {
        machines.push_back(
            {MachineTimeBased::ImagePath(type, false), MachineTimeBased::ImagePath(type, true)});
    }
    for (int type : {MACHINE_TYPE_COVER, MACHINE_TYPE_TOPPING, MACHINE_TYPE_EXTRA}) {
        machines.push_back(
            {MachineInstant::ImagePath(type, false), MachineInstant::ImagePath(type, true)});
    }
    for (const Pair& pair : machines) {
        const Size plain = LoadedSize(pair.plain);
        const Size ring = LoadedSize(pair.highlight);
        // Rules out a picture that failed to load before its size is compared.
        ASSERT_GT(plain.w, 0) << pair.plain;
        // Four pixels on each side: a machine 40 wide needs a highlight 48 wide.
        EXPECT_EQ(ring.w, plain.w + 8) << pair.highlight;
        EXPECT_EQ(ring.h, plain.h + 8) << pair.highlight;
    }
}

TEST_F(AssetsTest, ScreenPicturesFillTheScreenAndHighlightsFitTheirEntries) {
    ScopedScreen screen;
    for (const std::string& path :
         {std::string(Shell::SPLASH_PATH), std::string(Shell::PicturePath(SHELL_PICTURE_INTRO)),
          std::string(Shell::PicturePath(SHELL_PICTURE_BACKDROP))}) {
        SDL_Surface* picture = loadImage(path);
        ASSERT_NE(picture, nullptr) << path;
        EXPECT_EQ(picture->w, SCREEN_WIDTH) << path;
        EXPECT_EQ(picture->h, SCREEN_HEIGHT) << path;
        SDL_FreeSurface(picture);
    }
    for (const IntroButton& button : introButtons) {
        SDL_Surface* picture = loadImage(Shell::PicturePath(button.highlight));
        ASSERT_NE(picture, nullptr);
        // The highlight covers its touch box and stays clear of the other entry's.
        EXPECT_LE(button.highlightX, button.left);
        EXPECT_LE(button.highlightY, button.top + 1);
        // right is counted as the last column inside the box. With left 10 and right 109, a
        // highlight starting at 10 has to be at least 100 wide. Downwards the limit is the other
        // way round: the highlight may end at most one row past the box.
        EXPECT_GE(button.highlightX + picture->w, button.right + 1);
        EXPECT_LE(button.highlightY + picture->h, button.bottom + 1 + 1);
        SDL_FreeSurface(picture);
    }
}

TEST_F(AssetsTest, EveryEffectIsShortMono22050Hz16Bit) {
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0);
    for (int id = 0; id < SFX_COUNT; ++id) {
        const char* path = Soundplayer::EffectPath(id);
        SDL_AudioSpec audio;
        Uint8* samples = nullptr;
        Uint32 length = 0;
        ASSERT_NE(SDL_LoadWAV(path, &audio, &samples, &length), nullptr) << path;
        // The mixer's own format: nothing is converted while the game plays.
        EXPECT_EQ(audio.freq, Soundplayer::AUDIO_RATE) << path;
        EXPECT_EQ(audio.channels, Soundplayer::AUDIO_CHANNELS) << path;
        EXPECT_EQ(audio.format, Soundplayer::AUDIO_FORMAT) << path;
        // length is in bytes, and a 16-bit mono sample takes two. At 22050 samples a second, 44100
        // bytes last one second.
        const double seconds = length / 2.0 / Soundplayer::AUDIO_RATE;
        EXPECT_GT(seconds, 0.03) << path;
        EXPECT_LT(seconds, 3.0) << path;
        // No clipping: the loudest sample stays below full scale.
        const Sint16* s = reinterpret_cast<const Sint16*>(samples);
        int peak = 0;
        for (Uint32 i = 0; i < length / 2; ++i) {
            // Worked out as int, so the lowest sample, -32768, gives 32768 instead of overflowing
            // and fails the full-scale check below.
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        }
        EXPECT_LT(peak, 32767) << path;
        EXPECT_GT(peak, 1000) << path << " is (nearly) silent";
        SDL_FreeWAV(samples);
    }
    SDL_Quit();
}

TEST_F(AssetsTest, EffectsAndMusicLoadInTheMixer) {
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0);
    // The mixer has to be open before anything is loaded, as Mix_LoadWAV converts each effect to
    // the opened format.
    ASSERT_EQ(Soundplayer::OpenAudio(), 0);
    for (int id = 0; id < SFX_COUNT; ++id) {
        Mix_Chunk* chunk = Mix_LoadWAV(Soundplayer::EffectPath(id));
        EXPECT_NE(chunk, nullptr) << Soundplayer::EffectPath(id);
        Mix_FreeChunk(chunk);
    }
    for (int slot = 0; slot < MUSIC_COUNT; ++slot) {
        Mix_Music* music = Mix_LoadMUS(Soundplayer::MusicPath(slot));
        ASSERT_NE(music, nullptr) << Soundplayer::MusicPath(slot);
        // Checks not just that the file loads but that the mixer took it for MP3 and gave it to
        // the MAD decoder.
        EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3_MAD);
        Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    SDL_Quit();
}

// Walks the MPEG audio frames of a file: their count gives the length, their
// headers the rate and channel mode.
struct Mp3Facts {
    int frames = 0;
    double seconds = 0;
    // Both flags start true and a frame can only clear them. A file with no frames therefore keeps
    // them, but its length of 0 seconds fails the test on its own.
    bool all22050 = true;
    bool allMono = true;
};

Mp3Facts ReadMp3(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    Mp3Facts facts;
    size_t pos = 0;
    if (data.size() > 10 && data[0] == 'I' && data[1] == 'D' && data[2] == '3') {
        // Skips an ID3v2 tag. Its size is stored in four bytes of seven bits each and leaves out
        // the ten-byte header: size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the audio starts
        // at byte 267.
        pos = 10 + ((data[6] & 0x7f) << 21 | (data[7] & 0x7f) << 14 | (data[8] & 0x7f) << 7 |
                    (data[9] & 0x7f));
    }
    // MPEG-2 layer III bit rates (kbit/s), the version 22050 Hz belongs to.
    const int rates[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    while (pos + 4 <= data.size()) {
        const unsigned char* h = &data[pos];
        // A frame begins with eleven set bits. Anything else, such as a tag after the music, ends
        // the walk without marking the file as wrong.
        if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) {
            break;
        }
        const int version = (h[1] >> 3) & 3;  // 2: MPEG-2
        const int layer = (h[1] >> 1) & 3;    // 1: layer III
        const int bitrate = rates[h[2] >> 4];
        const int rateIndex = (h[2] >> 2) & 3;
        const int padding = (h[2] >> 1) & 1;
        const int mode = h[3] >> 6;  // 3: mono
        // Stops at a frame whose length cannot be worked out here. A bit rate of 0 without padding
        // would also leave pos standing still, and the loop would not end.
        if (version != 2 || layer != 1 || bitrate == 0 || rateIndex == 3) {
            facts.all22050 = false;
            break;
        }
        // For MPEG-2, rate index 0 means 22050 Hz; 1 and 2 are 24000 and 16000.
        facts.all22050 = facts.all22050 && rateIndex == 0;
        facts.allMono = facts.allMono && mode == 3;
        // A frame holds 576 samples, so its size in bytes is 576 / 8 = 72 times the bits per
        // second over the sample rate, rounded down. At 64 kbit/s that is 4608000 / 22050 = 208
        // bytes, or 209 with the padding byte.
        const int frameBytes = 72000 * bitrate / 22050 + padding;
        facts.frames++;
        pos += frameBytes;
    }
    // One minute takes 2297 frames: 2297 * 576 / 22050 is just over 60.
    facts.seconds = facts.frames * 576.0 / 22050.0;
    return facts;
}

TEST_F(AssetsTest, MusicIsAMinuteOrMoreOfMono22050HzMp3) {
    // ReadMp3 knows MPEG-2's 22050 Hz frames only: the mixer must run at that rate.
    static_assert(Soundplayer::AUDIO_RATE == 22050 && Soundplayer::AUDIO_CHANNELS == 1,
                  "the music is checked against 22050 Hz mono");
    for (int slot = 0; slot < MUSIC_COUNT; ++slot) {
        const Mp3Facts facts = ReadMp3(Soundplayer::MusicPath(slot));
        EXPECT_GE(facts.seconds, 60.0) << Soundplayer::MusicPath(slot);
        EXPECT_TRUE(facts.all22050);
        EXPECT_TRUE(facts.allMono);
    }
}

TEST_F(AssetsTest, EveryTextFitsOnTheScreenFromItsPlace) {
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(FONT_PATH, FONT_POINT_SIZE);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    struct Line {
        const char* text;
        int x;
    };
    // Every line the game draws, from where it is drawn, with the widest values filled in.
    const Line lines[] = {
        {"Survived!", 127},
        {"Level  20 Complete!", 95},
        {"Press B to continue.", 90},
        {"Bad Luck!", 124},
        {"You did not make enough", 78},
        {"bloody palms to complete level 20.", 44},
        {"Press B to retry.", 103},
        {"Congratulations!", 80},
        {"You survived until dawn.", 20},
        {"GOD knows what will happen tomorrow ...", 20},
        {"Press B to continue.", 65},
        {"Game Paused", 60},
        {"Return to Game", 90},
        {"Restart Level", 90},
        {"Exit Game", 90},
        {"Use ARROWS and select with B", 60},
        {"9999", 68},
        {"23:59", 142},
        {"23:59", 146},
        {"9999", 255},
    };
    // The same words can appear in two places, such as "Press B to continue." at 90 and at 65, and
    // each place is checked by itself.
    for (const Line& line : lines) {
        int w = 0, h = 0;
        // TTF_SizeText works out the width without drawing, so no screen is set up in this test.
        ASSERT_EQ(TTF_SizeText(font, line.text, &w, &h), 0);
        EXPECT_LE(line.x + w, SCREEN_WIDTH) << '"' << line.text << "\" is " << w << " wide";
    }
    TTF_CloseFont(font);
    TTF_Quit();
}

TEST_F(AssetsTest, FontShipsWithItsLicence) {
    // Read from the build directory, so this checks the copy that sits with the built assets, not
    // one in the source tree.
    std::ifstream licence("assets/font/LICENSE.txt");
    ASSERT_TRUE(licence.good());
    const std::string text((std::istreambuf_iterator<char>(licence)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Apache License"), std::string::npos);
}

}  // namespace
