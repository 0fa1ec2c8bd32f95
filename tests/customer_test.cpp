/*
 * Plays a customer's whole visit one update() at a time and checks its state, mood, patience,
 * sounds and drawing against exact frame numbers. The fixture writes pictures and sounds into a
 * scratch folder, so the picture a customer shows can be told from its width and an effect from
 * the mixer channel it sits on. Played() empties the channels as it reads them, which is why tests
 * call it just to drop earlier sounds. Tests that need a certain order search for a seed that
 * draws it before the customer is asked. The numbers build on a 12-frame walk-in and on 25 frames
 * for each unit of patience.
 */
#include "customer.h"
#include "randomseed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "ingredient.h"
#include "soundplayer.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

// Fixture pictures: every customer picture has its own width, so the width
// of what a sprite loaded tells which file it was; the colours tell the
// layers apart on the 5-6-5 screen.
int MoodWidth(int type, int mood) {
    // Steps of 3 per type leave room for exactly three moods: type 0 takes 20 to 22 and type 1
    // starts at 23. A fourth mood would make widths collide and ShownMood ambiguous.
    return 20 + type * 3 + mood;
}
int HighlightWidth(int type) {
    // The highlight is wider and taller than the customer's picture, 40 by 80 against 20 by 60 for
    // type 0, so it still shows around the customer when drawn behind it.
    return 40 + type;
}
const int CUSTOMER_HEIGHT = 60;
const int HIGHLIGHT_HEIGHT = 80;
const Uint32 moodColours[MOOD__COUNT] = {0x00FF00, 0xFFFF00, 0xFF0000};  // green, yellow, red
const Uint32 HIGHLIGHT_COLOUR = 0xFFFFFF;
const int BUBBLE_LEFT_WIDTH = 50;
const int BUBBLE_RIGHT_WIDTH = 52;
const int BUBBLE_HEIGHT = 30;
const Uint32 BUBBLE_COLOUR = 0x0000FF;
// Icons stand 13 pixels apart, so a width of 10 leaves a 3-pixel gap where the drawing test can
// see the bubble between them.
const int ICON_SIZE = 10;
const Uint32 ICON_COLOUR = 0xFF8000;

// The places along the counter.
const int PLACE_X[] = {70, 126, 180, 237};
// The pictures are anchored at the bottom centre, so this is where their lower edge goes: a
// 60-pixel customer covers rows 22 to 81.
const int PLACE_Y = 82;

// 45 units of patience at 25 frames each.
const int PATIENCE_45_FRAMES = 1125;

// A short mono 16-bit sound at the mixer's rate.
void WriteWav(const std::string& path) {
    const Uint32 samples = 2205;
    const Uint32 dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // The bytes are written lowest first by shifting, as WAV wants them, whatever the byte order
    // of the machine running the test.
    auto u32 = [&out](Uint32 v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [&out](Uint16 v) {
        const char b[2] = {char(v), char(v >> 8)};
        out.write(b, 2);
    };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, so 36 of them
    // count, plus the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(Soundplayer::AUDIO_RATE);
    // Bytes per second: one channel of 2-byte samples, which is also why the next field, the size
    // of one sample frame, is 2.
    u32(Soundplayer::AUDIO_RATE * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (Uint32 i = 0; i < samples; ++i) {
        // A sawtooth from 0 to 49 * 200 = 9800, which fits a signed 16-bit sample.
        u16(static_cast<Uint16>((i % 50) * 200));
    }
}

// Plain ints let the tests compare a product with literals such as {0, 4}.
std::vector<int> ListOf(const Product* product) {
    std::vector<int> list;
    for (enIngredientType type : product->GetList()) {
        list.push_back(type);
    }
    return list;
}

// Kept outside the fixture so that the plain function ChosenSeed can read it. Once that function
// is the seed source, changing this variable is enough to change the next draw, and SeedFor's loop
// depends on that.
unsigned int chosenSeed = 0;
unsigned int ChosenSeed() {
    return chosenSeed;
}

// The screen, fixture pictures and sounds in a scratch assets/ folder, and a
// real sound player on the real audio device. The device is paused, so an
// effect that was started stays on its channel until the test looks.
class CustomerTest : public ::testing::Test {
  protected:
    // The files have to exist before the sound player is built, since its effects are looked up
    // right afterwards. The paths given to the customer are relative and resolve because the
    // fixture has already changed into the scratch folder.
    void SetUp() override {
        testsupport::CaptureTrace();
        std::filesystem::create_directories(dir.Path() + "/assets/osd");
        std::filesystem::create_directories(dir.Path() + "/assets/sfx");
        for (int type = 0; type < CUSTOMER_TYPE_COUNT; ++type) {
            for (int mood = 0; mood < MOOD__COUNT; ++mood) {
                WritePicture(Customer::ImagePath(type, mood), MoodWidth(type, mood),
                             CUSTOMER_HEIGHT, moodColours[mood]);
            }
            WritePicture(Customer::HighlightImagePath(type), HighlightWidth(type), HIGHLIGHT_HEIGHT,
                         HIGHLIGHT_COLOUR);
        }
        // Sides 0 and 1 share one bubble picture and sides 2 and 3 the other, so writing those of
        // 0 and 3 covers all four. Their widths, 50 and 52, tell them apart.
        WritePicture(Customer::BubbleImagePath(0), BUBBLE_LEFT_WIDTH, BUBBLE_HEIGHT, BUBBLE_COLOUR);
        WritePicture(Customer::BubbleImagePath(3), BUBBLE_RIGHT_WIDTH, BUBBLE_HEIGHT,
                     BUBBLE_COLOUR);
        for (int type = 0; type < INGREDIENT__COUNT; ++type) {
            WritePicture(GetIngredientImages(false)[type], ICON_SIZE, ICON_SIZE, ICON_COLOUR);
        }
        for (int id : {SFX_CUSTOMER_LEAVES, SFX_SERVED_CORRECTLY, SFX_SERVED_WRONG,
                       SFX_TAKE_ORDER_SHORTER}) {
            WriteWav(dir.Path() + "/" + Soundplayer::EffectPath(id));
        }

        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Soundplayer::OpenAudio(), 0) << SDL_GetError();
        SDL_PauseAudio(1);
        // The effects a customer never plays and the music are not here.
        testing::internal::CaptureStderr();
        soundplayer = std::make_unique<Soundplayer>();
        testing::internal::GetCapturedStderr();
        // Played() can name an effect only if it was loaded. Checking here makes a missing one
        // fail in the set-up instead of as a puzzling -1 in some test.
        for (int id : {SFX_CUSTOMER_LEAVES, SFX_SERVED_CORRECTLY, SFX_SERVED_WRONG,
                       SFX_TAKE_ORDER_SHORTER}) {
            ASSERT_NE(Soundplayer::Effect(id), nullptr) << Soundplayer::EffectPath(id);
        }
        Fill(Screen(), 0, 0, 0);
    }
    // The seed source and the level data outlive a test, so they are put back for the next one.
    // The sound player goes before Mix_CloseAudio, so that it is destroyed while the mixer is
    // still open.
    void TearDown() override {
        RandomSeed::SetSource(nullptr);
        Leveldata::Reset();
        soundplayer.reset();
        Mix_CloseAudio();
        testsupport::TakeTrace();
    }

    // Takes the same relative path that the game's own path functions return, and fills the whole
    // picture with one colour so that a single pixel identifies its layer.
    void WritePicture(const std::string& path, int w, int h, Uint32 colour) {
        WriteBmp(dir.Path() + "/" + path, w, h, [colour](int, int) { return colour; });
    }
    SDL_Surface* Screen() { return screen.Get(); }

    // The customer gets bare pointers to the screen and the sound player, so it must not outlive
    // the fixture. The closing 3 is the number of patience stages, the one value the constructor
    // accepts.
    std::unique_ptr<Customer> MakeCustomer(int x = PLACE_X[0], int patience = 45,
                                           int type = CUSTOMER_TYPE_1) {
        return std::make_unique<Customer>(static_cast<CustomerType>(type), Screen(),
                                          soundplayer.get(), x, PLACE_Y, patience, 3);
    }

    // The effects started since the last look, in the order they were started.
    std::vector<int> Played() {
        std::vector<int> ids;
        // With -1 Mix_AllocateChannels changes nothing and returns the number of channels. Reading
        // them upwards gives the starting order as long as each effect takes the lowest free
        // channel.
        for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
            if (!Mix_Playing(channel)) {
                continue;
            }
            // A chunk that matches no effect is still listed, as -1, so an unexpected sound breaks
            // the comparison instead of going unnoticed.
            int found = -1;
            for (int id = 0; id < SFX_COUNT; ++id) {
                if (Soundplayer::Effect(id) && Mix_GetChunk(channel) == Soundplayer::Effect(id)) {
                    found = id;
                }
            }
            ids.push_back(found);
        }
        // Halting frees every channel, so the next call sees only newer sounds and these start
        // again from the first channel.
        Mix_HaltChannel(-1);
        return ids;
    }

    static void Step(Customer& customer, int frames) {
        for (int i = 0; i < frames; ++i) {
            customer.update();
        }
    }

    // The mood the customer's picture shows, from the fixture widths.
    static int ShownMood(const Customer& customer) {
        // Compares only with the widths of the customer's own type. A missing picture, or one of
        // another type, gives -1, which equals no mood.
        SDL_Surface* surface = customer.GetSprite()->GetSurface();
        if (!surface) {
            return -1;
        }
        for (int mood = 0; mood < MOOD__COUNT; ++mood) {
            if (surface->w == MoodWidth(customer.GetCustomerType(), mood)) {
                return mood;
            }
        }
        return -1;
    }

    // A seed with which the level draws an order that passes the test.
    static unsigned int SeedFor(Leveldata* level,
                                const std::function<bool(const std::vector<int>&)>& wanted) {
        // ChosenSeed stays installed after the search, and on success chosenSeed still holds the
        // seed found, so the next draw from the same level repeats the wanted order. This relies
        // on CreateRandom giving the same order for the same seed.
        RandomSeed::SetSource(ChosenSeed);
        for (chosenSeed = 0; chosenSeed < 5000; ++chosenSeed) {
            Product order;
            order.CreateRandom(level);
            if (wanted(ListOf(&order))) {
                return chosenSeed;
            }
        }
        // ADD_FAILURE marks the test as failed but lets it run on, so a seed still has to be
        // returned.
        ADD_FAILURE() << "no seed draws the wanted order";
        return 0;
    }

    // Makes the next order the level draws the given one.
    static void NextOrderIs(Leveldata* level, const std::vector<int>& order) {
        // After a successful search the assignment changes nothing. After a failed one it brings
        // chosenSeed back from 5000 to 0.
        chosenSeed = SeedFor(level, [&order](const std::vector<int>& l) { return l == order; });
    }

    // The order of these members matters: the folder must exist before the change of directory
    // that uses its path. Destruction runs the other way round, so the folder is the later of the
    // two to go.
    ScopedScreen screen;
    TempDir dir;
    ScopedChdir there{dir.Path()};
    std::unique_ptr<Soundplayer> soundplayer;
};

// No update has run yet, so these are the constructor's values. Patience 30 gives 30 * 25 = 750
// frames in each stage, and also keeps the patience apart from the walk counter, which starts at
// 45 whatever the patience.
TEST_F(CustomerTest, ArrivesHappyWalkingInWithEverythingButItselfHidden) {
    for (int type = 0; type < CUSTOMER_TYPE_COUNT; ++type) {
        auto customer = MakeCustomer(PLACE_X[1], 30, type);
        EXPECT_EQ(customer->GetActorType(), ACTOR_CUSTOMER);
        EXPECT_EQ(customer->GetX(), PLACE_X[1]);
        EXPECT_EQ(customer->GetY(), PLACE_Y);
        EXPECT_EQ(customer->GetCustomerType(), type);
        EXPECT_EQ(customer->GetMood(), MOOD_HAPPY);
        EXPECT_EQ(customer->GetState(), CUSTOMER_WALKING_IN);
        for (int stage = 0; stage < MOOD__COUNT; ++stage) {
            EXPECT_EQ(customer->GetPatience(stage), 750);
        }
        EXPECT_EQ(customer->GetPatienceLeft(), 750);
        EXPECT_EQ(customer->GetWalkCounter(), 45);
        EXPECT_FALSE(customer->HasOrdered());
        EXPECT_EQ(customer->GetOrder(), nullptr);
        EXPECT_FALSE(customer->IsLeaving());
        EXPECT_FALSE(customer->IsFinished());
        EXPECT_EQ(customer->GetSoundplayer(), soundplayer.get());

        Sprite* picture = customer->GetSprite();
        ASSERT_NE(picture->GetSurface(), nullptr);
        EXPECT_EQ(picture->GetSurface()->w, MoodWidth(type, MOOD_HAPPY)) << type;
        EXPECT_EQ(picture->GetAnchor(), ANCHOR_BOTTOM_CENTER);
        EXPECT_EQ(picture->GetX(), PLACE_X[1]);
        EXPECT_EQ(picture->GetY(), PLACE_Y);
        EXPECT_TRUE(picture->IsVisible());

        Sprite* highlight = customer->GetHighlightSprite();
        ASSERT_NE(highlight->GetSurface(), nullptr);
        EXPECT_EQ(highlight->GetSurface()->w, HighlightWidth(type));
        EXPECT_EQ(highlight->GetAnchor(), ANCHOR_BOTTOM_CENTER);
        EXPECT_EQ(highlight->GetX(), PLACE_X[1]);
        EXPECT_EQ(highlight->GetY(), PLACE_Y);
        EXPECT_FALSE(highlight->IsVisible());

        EXPECT_FALSE(customer->GetBubbleSprite()->IsVisible());
        for (int i = 0; i < PRODUCT_SPRITES; ++i) {
            EXPECT_FALSE(customer->GetShape(i)->IsVisible());
            EXPECT_EQ(customer->GetShape(i)->GetAnchor(), ANCHOR_MIDDLE_LEFT);
        }
    }
}

TEST_F(CustomerTest, PictureNamesFollowKindAndMood) {
    const char* const moods[] = {"happy", "normal", "angry"};
    for (int type = 0; type < CUSTOMER_TYPE_COUNT; ++type) {
        // Types count from 0 but the files from 1: type 0 has customer1_happy.bmp.
        const std::string prefix = "assets/osd/customer" + std::to_string(type + 1) + "_";
        for (int mood = 0; mood < MOOD__COUNT; ++mood) {
            EXPECT_EQ(Customer::ImagePath(type, mood), prefix + moods[mood] + ".bmp");
        }
        EXPECT_EQ(Customer::HighlightImagePath(type), prefix + "highlight.bmp");
    }
}

// The frames of a customer with patience 45 whose order is never taken,
// counted in updates from its arrival.
struct Phase {
    // A phase lasts until the firstFrame of the next one, so a table of phases has to be in
    // ascending order.
    int firstFrame;
    int state;
    int mood;
};

TEST_F(CustomerTest, UnservedCustomerLosesPatienceFrameByFrameAndWalksOff) {
    // The walk-in takes 12 frames, and each mood then lasts 1125: 12 + 1125 = 1137, then 2262,
    // then 3387. Turning away takes a single frame, so walking away begins at 3388.
    const Phase phases[] = {
        {1, CUSTOMER_WALKING_IN, MOOD_HAPPY},
        {12, CUSTOMER_WAITING_TO_ORDER, MOOD_HAPPY},
        {1137, CUSTOMER_WAITING_TO_ORDER, MOOD_NORMAL},
        {2262, CUSTOMER_WAITING_TO_ORDER, MOOD_ANGRY},
        {3387, CUSTOMER_TURNING_AWAY, MOOD_ANGRY},
        {3388, CUSTOMER_WALKING_AWAY, MOOD_ANGRY},
    };
    // Frames left in the stage and the walk counter after some updates.
    const std::pair<int, int> patienceLeft[] = {
        {1, 1125},    {11, 1125}, {12, 1125},   {13, 1124}, {1136, 1}, {1137, 1125},
        {1138, 1124}, {2261, 1},  {2262, 1125}, {3386, 1},  {3387, 0}, {3401, 0},
    };
    // The counter falls by 4 a frame from 45 and stops at 0 instead of going below: 1 at frame 11,
    // 0 at frame 12. On the way out it climbs by 4 from frame 3389, reaches 48 at 3400, and the
    // update after that finishes the customer without raising it further.
    const std::pair<int, int> walkCounter[] = {
        {1, 41},   {2, 37},   {11, 1},   {12, 0},    {13, 0},
        {3387, 0}, {3388, 0}, {3389, 4}, {3400, 48}, {3401, 48},
    };
    auto customer = MakeCustomer(PLACE_X[0], 45);
    for (int frame = 1; frame <= 3401; ++frame) {
        customer->update();
        const Phase* phase = &phases[0];
        // The last phase already begun wins, so there is no break here.
        for (const Phase& p : phases) {
            if (frame >= p.firstFrame) {
                phase = &p;
            }
        }
        // The checks made on each frame use ASSERT, so a slip of one frame stops the test at once
        // instead of failing thousands of times.
        ASSERT_EQ(customer->GetState(), phase->state) << "frame " << frame;
        ASSERT_EQ(customer->GetMood(), phase->mood) << "frame " << frame;
        ASSERT_EQ(ShownMood(*customer), phase->mood) << "frame " << frame;
        // Turning away at 3387 does not count as leaving yet. IsLeaving turns true one frame
        // later, with the walk.
        ASSERT_EQ(customer->IsLeaving(), frame >= 3388) << "frame " << frame;
        ASSERT_EQ(customer->IsFinished(), frame >= 3401) << "frame " << frame;
        ASSERT_FALSE(customer->HasOrdered());
        for (const auto& [at, left] : patienceLeft) {
            if (at == frame) {
                EXPECT_EQ(customer->GetPatienceLeft(), left) << "frame " << frame;
            }
        }
        for (const auto& [at, counter] : walkCounter) {
            if (at == frame) {
                EXPECT_EQ(customer->GetWalkCounter(), counter) << "frame " << frame;
            }
        }
        // Looking at the channels after every update ties the sound to its exact frame. A single
        // look at the end would show only that it was played at some time.
        const std::vector<int> played = Played();
        if (frame == 3387) {
            EXPECT_EQ(played, std::vector<int>{SFX_CUSTOMER_LEAVES});
        } else {
            ASSERT_TRUE(played.empty()) << "frame " << frame;
        }
    }
}

TEST_F(CustomerTest, EveryStageLastsThePatienceInFrames) {
    for (const int* patience : {patience45, patience40, patience35, patience30, patience25}) {
        const int frames = patience[0] * 25;
        auto customer = MakeCustomer(PLACE_X[2], patience[0]);
        // Stops on the last frame of the happy stage, so the single step that follows must bring
        // the change. With patience 25 a stage is 625 frames: happy up to update 636, normal at
        // 637.
        Step(*customer, 12 + frames - 1);
        EXPECT_EQ(customer->GetMood(), MOOD_HAPPY) << patience[0];
        Step(*customer, 1);
        EXPECT_EQ(customer->GetMood(), MOOD_NORMAL) << patience[0];
        Step(*customer, frames - 1);
        EXPECT_EQ(customer->GetMood(), MOOD_NORMAL) << patience[0];
        Step(*customer, 1);
        EXPECT_EQ(customer->GetMood(), MOOD_ANGRY) << patience[0];
        Step(*customer, frames - 1);
        EXPECT_EQ(customer->GetState(), CUSTOMER_WAITING_TO_ORDER) << patience[0];
        Step(*customer, 1);
        EXPECT_EQ(customer->GetState(), CUSTOMER_TURNING_AWAY) << patience[0];
    }
    // Drops the leaving sounds the customers started, which this test does not judge.
    Played();
}

// Taking the order at some frame: the mood it leaves and the frames left,
// after which the next mood gets a whole stage.
struct OrderTiming {
    const char* name;
    int updatesBefore;
    int moodBefore;
    int leftBefore;
    int moodAfter;
    int leftAfter;
};

// A happy customer cannot get any happier, so it gains a whole stage instead: 1000 frames left
// become 1000 + 1125 = 2125. A normal or angry one moves back one mood and keeps just the frames
// it had left, so an order taken on the last angry frame leaves one frame as normal.
TEST_F(CustomerTest, TakingTheOrderCheersUpByOneMood) {
    const OrderTiming cases[] = {
        {"at once", 0, MOOD_HAPPY, 1125, MOOD_HAPPY, 2250},
        {"walking in", 5, MOOD_HAPPY, 1125, MOOD_HAPPY, 2250},
        {"happy", 12 + 125, MOOD_HAPPY, 1000, MOOD_HAPPY, 2125},
        {"happy, last frame", 12 + 1124, MOOD_HAPPY, 1, MOOD_HAPPY, 1126},
        {"normal", 1137 + 100, MOOD_NORMAL, 1025, MOOD_HAPPY, 1025},
        {"angry", 2262 + 125, MOOD_ANGRY, 1000, MOOD_NORMAL, 1000},
        {"angry, last frame", 2262 + 1124, MOOD_ANGRY, 1, MOOD_NORMAL, 1},
    };
    Leveldata level(0);
    for (const OrderTiming& c : cases) {
        auto customer = MakeCustomer(PLACE_X[3], 45);
        Step(*customer, c.updatesBefore);
        ASSERT_EQ(customer->GetMood(), c.moodBefore) << c.name;
        ASSERT_EQ(customer->GetPatienceLeft(), c.leftBefore) << c.name;
        // Taking the order must not touch the walk-in: after 5 updates the counter is 45 - 20 = 25
        // and has to stay there until the next update.
        const int walkBefore = customer->GetWalkCounter();

        customer->TakeOrder(&level);
        EXPECT_EQ(Played(), std::vector<int>{SFX_TAKE_ORDER_SHORTER}) << c.name;
        EXPECT_TRUE(customer->HasOrdered()) << c.name;
        ASSERT_NE(customer->GetOrder(), nullptr) << c.name;
        EXPECT_EQ(customer->GetOrder()->GetList().size(), 2u) << c.name;
        EXPECT_EQ(customer->GetState(), CUSTOMER_WAITING_FOR_PRODUCT) << c.name;
        EXPECT_TRUE(customer->GetBubbleSprite()->IsVisible()) << c.name;
        EXPECT_TRUE(customer->GetShape(0)->IsVisible()) << c.name;
        EXPECT_TRUE(customer->GetShape(1)->IsVisible()) << c.name;
        EXPECT_FALSE(customer->GetShape(2)->IsVisible()) << c.name;
        EXPECT_EQ(customer->GetMood(), c.moodAfter) << c.name;
        EXPECT_EQ(ShownMood(*customer), c.moodAfter) << c.name;
        EXPECT_EQ(customer->GetPatienceLeft(), c.leftAfter) << c.name;
        EXPECT_EQ(customer->GetWalkCounter(), walkBefore) << c.name;

        // Patience runs from the next frame on, also during the walk-in,
        // whose counter keeps going down to 0.
        if (c.leftAfter > 1) {
            Step(*customer, 1);
            EXPECT_EQ(customer->GetPatienceLeft(), c.leftAfter - 1) << c.name;
            EXPECT_EQ(customer->GetWalkCounter(), walkBefore > 4 ? walkBefore - 4 : 0) << c.name;
            // One step is already done and one frame must remain, hence the 2: from 2250 the first
            // step leaves 2249 and 2248 more leave 1.
            Step(*customer, c.leftAfter - 2);
        }
        EXPECT_EQ(customer->GetMood(), c.moodAfter) << c.name;
        EXPECT_EQ(customer->GetPatienceLeft(), 1) << c.name;
        EXPECT_EQ(customer->GetWalkCounter(), 0) << c.name;
        Step(*customer, 1);
        // The moods are numbered in the order they are passed through, so adding 1 names the next
        // one. No case in the table ends up angry, so the sum stays in range.
        EXPECT_EQ(customer->GetMood(), c.moodAfter + 1) << c.name;
        EXPECT_EQ(ShownMood(*customer), c.moodAfter + 1) << c.name;
        EXPECT_EQ(customer->GetPatienceLeft(), PATIENCE_45_FRAMES) << c.name;
        EXPECT_EQ(customer->GetState(), CUSTOMER_WAITING_FOR_PRODUCT) << c.name;
        EXPECT_TRUE(Played().empty()) << c.name;
    }
}

TEST_F(CustomerTest, CustomerCheeredUpFromAngryStillRunsOutLater) {
    Leveldata level(0);
    auto customer = MakeCustomer(PLACE_X[0], 45);
    // At update 2387 the customer is 125 frames into its angry stage with 1000 left. The order
    // turns these into normal frames, and a full angry stage of 1125 follows before it gives up.
    Step(*customer, 2262 + 125);
    customer->TakeOrder(&level);
    Played();
    Step(*customer, 1000);  // what was left of the angry stage, now as normal
    EXPECT_EQ(customer->GetMood(), MOOD_ANGRY);
    Step(*customer, 1124);
    EXPECT_EQ(customer->GetState(), CUSTOMER_WAITING_FOR_PRODUCT);
    EXPECT_TRUE(Played().empty());
    Step(*customer, 1);
    EXPECT_EQ(customer->GetState(), CUSTOMER_TURNING_AWAY);
    EXPECT_EQ(Played(), std::vector<int>{SFX_CUSTOMER_LEAVES});
    Step(*customer, 1);
    EXPECT_TRUE(customer->IsLeaving());
    EXPECT_TRUE(customer->HasOrdered());
    // Giving up does not take back the order: the bubble stays visible while the customer walks
    // off.
    EXPECT_TRUE(customer->GetBubbleSprite()->IsVisible());
}

// Asking again, or asking a customer on its way out, changes nothing.
struct IgnoredOrderCase {
    const char* name;
    // Brings a fresh customer into the state in which the second request is made.
    std::function<void(Customer&, Leveldata&)> before;
};

TEST_F(CustomerTest, TakingTheOrderAtAnyOtherTimeOnlyPrints) {
    Leveldata level(0);
    const IgnoredOrderCase cases[] = {
        {"already ordered",
         [](Customer& c, Leveldata& l) {
             Step(c, 20);
             c.TakeOrder(&l);
         }},
        {"ordered and angry",
         [](Customer& c, Leveldata& l) {
             Step(c, 20);
             c.TakeOrder(&l);
             // The order at update 20 leaves 1117 + 1125 = 2242 happy frames, and 1125 normal ones
             // follow. The angry stage therefore begins 3367 frames after the order, and 3400
             // lands inside it.
             Step(c, 3400);
         }},
        {"out of patience, turning away", [](Customer& c, Leveldata&) { Step(c, 3387); }},
        {"walking away", [](Customer& c, Leveldata&) { Step(c, 3390); }},
        {"served, turning away",
         [](Customer& c, Leveldata& l) {
             Step(c, 20);
             c.TakeOrder(&l);
             std::unique_ptr<Product> offered(new Product());
             for (enIngredientType type : c.GetOrder()->GetList()) {
                 offered->AddIngredient(type);
             }
             int payment = 0, tips = 0;
             // The product is only lent for the call. It is freed when this function returns,
             // while the customer lives on.
             c.GiveProduct(offered.get(), &payment, &tips);
         }},
    };
    for (const IgnoredOrderCase& c : cases) {
        auto customer = MakeCustomer(PLACE_X[1], 45);
        c.before(*customer, level);
        Played();
        const bool ordered = customer->HasOrdered();
        // The pointer shows whether the order was replaced by another product, and the copied list
        // whether it was redrawn in place. Both are empty for a customer that never ordered.
        const Product* order = customer->GetOrder();
        const std::vector<int> list = order ? ListOf(order) : std::vector<int>{};
        const int mood = customer->GetMood();
        const int state = customer->GetState();
        const int left = customer->GetPatienceLeft();
        const bool bubble = customer->GetBubbleSprite()->IsVisible();

        customer->TakeOrder(&level);
        EXPECT_TRUE(Played().empty()) << c.name;
        EXPECT_EQ(customer->HasOrdered(), ordered) << c.name;
        EXPECT_EQ(customer->GetOrder(), order) << c.name;
        if (order) {
            EXPECT_EQ(ListOf(customer->GetOrder()), list) << c.name;
        }
        EXPECT_EQ(customer->GetMood(), mood) << c.name;
        EXPECT_EQ(ShownMood(*customer), mood) << c.name;
        EXPECT_EQ(customer->GetState(), state) << c.name;
        EXPECT_EQ(customer->GetPatienceLeft(), left) << c.name;
        EXPECT_EQ(customer->GetBubbleSprite()->IsVisible(), bubble) << c.name;
    }
}

// Where the bubble goes for a customer standing at x, and, at the four
// places, where a three-item order's icons go.
struct BubbleCase {
    int x;
    // Counts from 0 at the left end of the counter to 3 at the right.
    int side;
    int bubbleX;
    bool rightBubble;
    int firstIconX;  // 0: not checked
};

// The cases sit on both sides of each border: 95 and 96, 159 and 160, 200 and 201. The bubble's
// centre is shifted from the customer by -22, -8, +8 or +22 for sides 0 to 3, so 70 gives 48 and
// 237 gives 259. The first icon starts 19 to the left of that centre, as in 48 - 19 = 29.
TEST_F(CustomerTest, BubbleLeansTowardsTheMiddleOfTheCounter) {
    const BubbleCase cases[] = {
        {70, 0, 48, false, 29},   {95, 0, 73, false, 0},   {96, 1, 88, false, 0},
        {126, 1, 118, false, 99}, {159, 1, 151, false, 0}, {160, 2, 168, true, 0},
        {180, 2, 188, true, 169}, {200, 2, 208, true, 0},  {201, 3, 223, true, 0},
        {237, 3, 259, true, 240},
    };
    EXPECT_EQ(std::string(Customer::BubbleImagePath(0)), "assets/osd/speech_bubble_left_1.bmp");
    EXPECT_EQ(std::string(Customer::BubbleImagePath(1)), "assets/osd/speech_bubble_left_1.bmp");
    EXPECT_EQ(std::string(Customer::BubbleImagePath(2)), "assets/osd/speech_bubble_right_1.bmp");
    EXPECT_EQ(std::string(Customer::BubbleImagePath(3)), "assets/osd/speech_bubble_right_1.bmp");
    Leveldata level(4);  // every order of this level has three items
    for (const BubbleCase& c : cases) {
        EXPECT_EQ(Customer::BubbleSideFor(c.x), c.side) << c.x;
        auto customer = MakeCustomer(c.x);
        EXPECT_EQ(customer->GetBubbleSide(), c.side) << c.x;
        Sprite* bubble = customer->GetBubbleSprite();
        EXPECT_EQ(bubble->GetAnchor(), ANCHOR_BOTTOM_CENTER);
        EXPECT_EQ(bubble->GetX(), c.bubbleX) << c.x;
        // The bubble's lower edge lies 40 above the customer's feet: 82 - 40.
        EXPECT_EQ(bubble->GetY(), 42) << c.x;
        ASSERT_NE(bubble->GetSurface(), nullptr);
        EXPECT_EQ(bubble->GetSurface()->w, c.rightBubble ? BUBBLE_RIGHT_WIDTH : BUBBLE_LEFT_WIDTH)
            << c.x;
        if (c.firstIconX == 0) {
            continue;
        }
        customer->TakeOrder(&level);
        ASSERT_EQ(customer->GetOrder()->GetList().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            Sprite* icon = customer->GetShape(i);
            EXPECT_TRUE(icon->IsVisible()) << c.x << " icon " << i;
            EXPECT_EQ(icon->GetAnchor(), ANCHOR_MIDDLE_LEFT);
            EXPECT_EQ(icon->GetX(), c.firstIconX + 13 * i) << c.x << " icon " << i;
            // The icons are anchored at their middle, so 26 is the centre row, 16 above the
            // bubble's lower edge.
            EXPECT_EQ(icon->GetY(), 26) << c.x << " icon " << i;
        }
        for (int i = 3; i < PRODUCT_SPRITES; ++i) {
            EXPECT_FALSE(customer->GetShape(i)->IsVisible()) << c.x << " icon " << i;
        }
        // The bubble does not grow with the order, nor move.
        EXPECT_EQ(bubble->GetX(), c.bubbleX);
        EXPECT_EQ(bubble->GetSurface()->w, c.rightBubble ? BUBBLE_RIGHT_WIDTH : BUBBLE_LEFT_WIDTH);
    }
}

// What the customer pays for what it is offered when it ordered [0, 4].
struct ServeCase {
    const char* name;
    std::vector<int> offered;
    int payment;
    int tips;  // 99: left alone
    // Together with the payment this tells acceptance from refusal; exactly one effect is expected
    // for each offer.
    int sound;
};

TEST_F(CustomerTest, PaysThePriceAndATipForTheExtraAndRefusesTheRest) {
    // Only the exact order, or the order with ingredient 16 added at the end, is accepted. The
    // extra goes into the tip and leaves the price at 2, and it cannot stand in for a missing
    // scoop.
    const ServeCase cases[] = {
        {"as ordered", {0, 4}, 2, 0, SFX_SERVED_CORRECTLY},
        {"with the extra on top", {0, 4, 16}, 2, 1, SFX_SERVED_CORRECTLY},
        {"other scoop", {0, 5}, -1, 99, SFX_SERVED_WRONG},
        {"other cone", {1, 4}, -1, 99, SFX_SERVED_WRONG},
        {"scoop missing", {0}, -1, 99, SFX_SERVED_WRONG},
        {"extra in place of the scoop", {0, 16}, -1, 99, SFX_SERVED_WRONG},
        {"another extra on top", {0, 4, 17}, -1, 99, SFX_SERVED_WRONG},
        {"cover on top", {0, 4, 8}, -1, 99, SFX_SERVED_WRONG},
    };
    Leveldata level(0);
    for (const ServeCase& c : cases) {
        // Must come before TakeOrder, because the order is drawn there and not when the customer
        // is created.
        NextOrderIs(&level, {0, 4});
        auto customer = MakeCustomer(PLACE_X[2], 45);
        Step(*customer, 12 + 200);
        customer->TakeOrder(&level);
        ASSERT_EQ(ListOf(customer->GetOrder()), (std::vector<int>{0, 4}));
        Played();
        const int left = customer->GetPatienceLeft();

        auto offered = MakeProduct(c.offered);
        // Neither start value is a possible answer, so the checks can tell an argument that was
        // written from one left alone. A refusal writes -1 as the payment and leaves the tips at
        // 99.
        int payment = 42, tips = 99;
        customer->GiveProduct(offered.get(), &payment, &tips);
        EXPECT_EQ(payment, c.payment) << c.name;
        EXPECT_EQ(tips, c.tips) << c.name;
        EXPECT_EQ(Played(), std::vector<int>{c.sound}) << c.name;
        EXPECT_EQ(customer->GetState(),
                  c.payment >= 0 ? CUSTOMER_TURNING_AWAY : CUSTOMER_WAITING_FOR_PRODUCT)
            << c.name;
        // Neither answer changes the patience, the mood, the order or its bubble.
        EXPECT_EQ(customer->GetPatienceLeft(), left) << c.name;
        EXPECT_EQ(customer->GetMood(), MOOD_HAPPY) << c.name;
        EXPECT_EQ(ListOf(customer->GetOrder()), (std::vector<int>{0, 4})) << c.name;
        EXPECT_TRUE(customer->GetBubbleSprite()->IsVisible()) << c.name;
        EXPECT_TRUE(customer->GetShape(1)->IsVisible()) << c.name;
        // Even a customer just served is only turning away. The next update starts its walk.
        EXPECT_FALSE(customer->IsLeaving()) << c.name;
        // The offered product stays with the caller.
        EXPECT_EQ(ListOf(offered.get()), c.offered) << c.name;
    }
}

// The price is one unit for each item ordered, 5 here. The added extra brings a tip of 1 and does
// not raise the price.
TEST_F(CustomerTest, BigOrdersPayPerItemWithDoubleConeScoopsEitherWay) {
    Leveldata level(16);
    // Two different scoops, or handing them over swapped would prove nothing.
    chosenSeed =
        SeedFor(&level, [](const std::vector<int>& l) { return l.size() == 5 && l[1] != l[2]; });
    auto customer = MakeCustomer(PLACE_X[1], 30);
    Step(*customer, 12);
    customer->TakeOrder(&level);
    std::vector<int> order = ListOf(customer->GetOrder());
    ASSERT_EQ(order.size(), 5u);
    // The swap below makes sense only if the cone takes two scoops, because then items 1 and 2 are
    // both scoops and may come in either order.
    ASSERT_EQ(GetScoopCapacity(static_cast<enIngredientType>(order[0])), 2);
    ASSERT_NE(order[1], order[2]);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(customer->GetShape(i)->IsVisible()) << i;
    }
    Played();

    std::vector<int> swapped = order;
    std::swap(swapped[1], swapped[2]);
    swapped.push_back(INGREDIENT_EXTRA_1);
    auto offered = MakeProduct(swapped);
    int payment = 0, tips = 0;
    customer->GiveProduct(offered.get(), &payment, &tips);
    EXPECT_EQ(payment, 5);
    EXPECT_EQ(tips, 1);
    EXPECT_EQ(Played(), std::vector<int>{SFX_SERVED_CORRECTLY});
}

TEST_F(CustomerTest, RefusedProductCanBeFollowedByTheRightOne) {
    Leveldata level(0);
    NextOrderIs(&level, {1, 5});
    auto customer = MakeCustomer(PLACE_X[0], 45);
    Step(*customer, 12);
    customer->TakeOrder(&level);
    Played();
    int payment = 0, tips = 7;
    // The temporary product lives until the end of this statement, so the pointer is valid during
    // the call but must not be kept by the customer.
    customer->GiveProduct(MakeProduct({1, 4}).get(), &payment, &tips);
    EXPECT_EQ(payment, -1);
    EXPECT_EQ(tips, 7);
    Step(*customer, 50);
    EXPECT_EQ(customer->GetState(), CUSTOMER_WAITING_FOR_PRODUCT);
    customer->GiveProduct(MakeProduct({1, 5}).get(), &payment, &tips);
    EXPECT_EQ(payment, 2);
    EXPECT_EQ(tips, 0);
    // Played() was not called between the two offers, so both sounds are still on their channels
    // and their order can be checked as well.
    EXPECT_EQ(Played(), (std::vector<int>{SFX_SERVED_WRONG, SFX_SERVED_CORRECTLY}));
}

// With no order to compare against, the offer is refused like a wrong product, and the customer
// goes on waiting to be asked.
TEST_F(CustomerTest, ProductOfferedBeforeTheOrderIsRefused) {
    auto customer = MakeCustomer(PLACE_X[0], 45);
    Step(*customer, 12);
    Played();
    int payment = 0, tips = 3;
    customer->GiveProduct(MakeProduct({0, 4}).get(), &payment, &tips);
    EXPECT_EQ(payment, -1);
    EXPECT_EQ(tips, 3);
    EXPECT_EQ(Played(), std::vector<int>{SFX_SERVED_WRONG});
    EXPECT_EQ(customer->GetState(), CUSTOMER_WAITING_TO_ORDER);
    EXPECT_FALSE(customer->HasOrdered());
}

TEST_F(CustomerTest, ServedCustomerLeavesNextFrameAndIsGoneThirteenLater) {
    Leveldata level(0);
    NextOrderIs(&level, {0, 5});
    auto customer = MakeCustomer(PLACE_X[3], 45);
    Step(*customer, 12 + 300);
    customer->TakeOrder(&level);
    int payment = 0, tips = 0;
    customer->GiveProduct(MakeProduct({0, 5, 16}).get(), &payment, &tips);
    ASSERT_EQ(payment, 2);
    Played();
    // Taken after serving, as the value that must stay frozen: 300 waiting frames leave 825 of the
    // happy stage, and the order adds 1125, giving 1950.
    const int left = customer->GetPatienceLeft();

    EXPECT_FALSE(customer->IsLeaving());
    customer->update();
    EXPECT_TRUE(customer->IsLeaving());
    EXPECT_EQ(customer->GetState(), CUSTOMER_WALKING_AWAY);
    // Twelve updates raise the walk counter by 4 each to 48, and the thirteenth marks the customer
    // finished. The update that began the walk, above, is not among them.
    for (int frame = 1; frame <= 13; ++frame) {
        EXPECT_FALSE(customer->IsFinished()) << frame;
        customer->update();
        EXPECT_EQ(customer->IsFinished(), frame == 13) << frame;
        EXPECT_TRUE(customer->HasOrdered());
        EXPECT_TRUE(customer->IsLeaving());
        // It walks away still showing its order, and its patience no longer runs.
        EXPECT_TRUE(customer->GetBubbleSprite()->IsVisible());
        EXPECT_TRUE(customer->GetShape(0)->IsVisible());
        EXPECT_EQ(customer->GetPatienceLeft(), left);
        EXPECT_EQ(customer->GetMood(), MOOD_HAPPY);
    }
    EXPECT_TRUE(Played().empty());
}

TEST_F(CustomerTest, OutOfPatienceCustomerCanStillBeServedBeforeItsNextFrame) {
    Leveldata level(0);
    NextOrderIs(&level, {1, 4});
    auto customer = MakeCustomer(PLACE_X[2], 45);
    Step(*customer, 12);
    customer->TakeOrder(&level);
    // Happy for 2250 frames after the order, then normal and angry for 1125 each.
    Step(*customer, 2250 + 1125 + 1125 - 1);
    EXPECT_EQ(customer->GetState(), CUSTOMER_WAITING_FOR_PRODUCT);
    Step(*customer, 1);
    ASSERT_EQ(customer->GetState(), CUSTOMER_TURNING_AWAY);
    EXPECT_FALSE(customer->IsLeaving());
    Played();

    int payment = 0, tips = 0;
    // In this one frame a product is still accepted, though a customer in the same state no longer
    // takes an order. The full price is paid as if it had been served in time.
    customer->GiveProduct(MakeProduct({1, 4}).get(), &payment, &tips);
    EXPECT_EQ(payment, 2);
    EXPECT_EQ(tips, 0);
    EXPECT_EQ(Played(), std::vector<int>{SFX_SERVED_CORRECTLY});
    customer->update();
    EXPECT_TRUE(customer->IsLeaving());
}

// Probes on a real screen for a customer at place 0 (70, 82) with a
// three-item order: the highlight (50..89, 2..81), the customer (60..79,
// 22..81), the bubble (23..72, 12..41) and icons at x 29, 42, 55 (10 x 10 around y 26).
struct Probe {
    int x, y;
    Uint32 colour;  // 0: background
};

TEST_F(CustomerTest, ShowDrawsHighlightBehindThenCustomerBubbleAndIcons) {
    Leveldata level(4);
    auto customer = MakeCustomer(PLACE_X[0], 45);
    // Clears the screen before each drawing, so a layer that is no longer shown cannot survive
    // from the one before. Colour 0 in a probe then means that nothing was drawn at that point.
    auto look = [&](const char* when, std::initializer_list<Probe> probes) {
        Fill(Screen(), 0, 0, 0);
        customer->show();
        for (const Probe& p : probes) {
            EXPECT_TRUE(SameColour(ColourAt(Screen(), p.x, p.y), (p.colour >> 16) & 0xff,
                                   (p.colour >> 8) & 0xff, p.colour & 0xff))
                << when << " at " << p.x << ", " << p.y;
        }
    };
    const Uint32 happy = moodColours[MOOD_HAPPY];
    look("arrived", {{85, 10, 0}, {75, 60, happy}, {65, 35, happy}, {25, 38, 0}, {30, 26, 0}});
    // With everything else hidden, the changed area is just as wide as the customer's picture, 20
    // pixels, which rules out stray drawing beyond the probes.
    EXPECT_EQ(ChangedArea(Screen(), 0).w, MoodWidth(0, MOOD_HAPPY));

    customer->highlight();
    look("highlighted", {{85, 10, HIGHLIGHT_COLOUR},
                         {52, 70, HIGHLIGHT_COLOUR},
                         {75, 60, happy},
                         {65, 35, happy},
                         {25, 38, 0}});

    customer->TakeOrder(&level);
    // The point 65, 35 lies in both the customer and the bubble and now has the bubble's colour,
    // so the bubble is drawn later. The points at x 40 and 66 lie between the first two icons and
    // just past the third, where the bubble must show through.
    look("ordered", {{85, 10, HIGHLIGHT_COLOUR},
                     {75, 60, happy},
                     {65, 35, BUBBLE_COLOUR},
                     {25, 38, BUBBLE_COLOUR},
                     {30, 26, ICON_COLOUR},
                     {43, 22, ICON_COLOUR},
                     {62, 26, ICON_COLOUR},
                     {66, 26, BUBBLE_COLOUR},
                     {40, 26, BUBBLE_COLOUR}});

    customer->dehighlight();
    look("dehighlighted", {{85, 10, 0}, {52, 70, 0}, {75, 60, happy}, {62, 26, ICON_COLOUR}});
    // Without the highlight, what remains is the bubble and the customer together: the bubble sets
    // the left edge 23 and the top 12, the customer the right edge 80 and the bottom 82, both
    // exclusive.
    const SDL_Rect all = ChangedArea(Screen(), 0);
    EXPECT_EQ(all.x, 23);
    EXPECT_EQ(all.y, 12);
    EXPECT_EQ(all.x + all.w, 80);
    EXPECT_EQ(all.y + all.h, 82);
}

TEST_F(CustomerTest, MoodPicturesAreLoadedOnceAndReused) {
    Leveldata level(0);
    // Patience 1 makes a stage just 25 frames long, so all moods come round quickly.
    auto customer = MakeCustomer(PLACE_X[1], 1, CUSTOMER_TYPE_4);
    // From here on none of its pictures can be read from disk.
    for (int mood = 0; mood < MOOD__COUNT; ++mood) {
        // remove() returns true only if it deleted something, so the assertion also proves that
        // the picture was there until now. From here on a mood change works only with pictures
        // already in memory.
        ASSERT_TRUE(
            std::filesystem::remove(dir.Path() + "/" + Customer::ImagePath(CUSTOMER_TYPE_4, mood)));
    }
    const int frames = 25;
    Step(*customer, 12 + frames);
    EXPECT_EQ(ShownMood(*customer), MOOD_NORMAL);
    Step(*customer, frames);
    EXPECT_EQ(ShownMood(*customer), MOOD_ANGRY);
    // Goes back to a picture shown before, with the full 25 angry frames carried over as normal
    // ones, so the same number of steps leads to angry again.
    customer->TakeOrder(&level);
    EXPECT_EQ(ShownMood(*customer), MOOD_NORMAL);
    Step(*customer, frames);  // what was left of the angry stage
    EXPECT_EQ(ShownMood(*customer), MOOD_ANGRY);

    Fill(Screen(), 0, 0, 0);
    customer->show();
    // This point is in the middle of the customer and below the bubble, whose last row is 41, so
    // the red is that of the angry picture itself.
    EXPECT_TRUE(SameColour(ColourAt(Screen(), 126, 60), 255, 0, 0));
    Played();
}

TEST_F(CustomerTest, WorksSilentlyWithoutASoundPlayer) {
    Leveldata level(0);
    // Only the customer lacks a sound player; the fixture's own is open, so Played() would still
    // notice an effect started by some other way.
    Customer customer(CUSTOMER_TYPE_2, Screen(), nullptr, PLACE_X[0], PLACE_Y, 1, 3);
    customer.TakeOrder(&level);
    // Two happy stages for the order taken at once, then normal and angry.
    Step(customer, 25 * 4 - 1);
    EXPECT_EQ(customer.GetState(), CUSTOMER_WAITING_FOR_PRODUCT);
    Step(customer, 1);
    EXPECT_EQ(customer.GetState(), CUSTOMER_TURNING_AWAY);
    EXPECT_TRUE(Played().empty());
}

// Runs without the fixture, in an empty folder and with neither screen nor sound player.
// EXPECT_DEATH executes its statement in a child process, so the customer built here is still
// usable for the next check.
TEST(CustomerDeathTest, InvariantsStopTheProgram) {
    TempDir dir;
    ScopedChdir there(dir.Path());
    testsupport::CaptureTrace();
    // The last argument, 2, is the only thing wrong in this call. The text must appear in what the
    // dying process writes to stderr, so rewording the condition in the constructor breaks this
    // line.
    EXPECT_DEATH(Customer(CUSTOMER_TYPE_1, nullptr, nullptr, 70, 82, 45, 2), "patienceCount == 3");
    Customer customer(CUSTOMER_TYPE_1, nullptr, nullptr, 70, 82, 45, 3);
    Product offered;
    // A real product and real result variables let each call below pass just one null pointer, so
    // the named argument must be what stops it. The customer has not ordered, so these checks have
    // to come before the ordinary refusal.
    offered.AddIngredient(INGREDIENT_CONE_1);
    int payment = 0, tips = 0;
    EXPECT_DEATH(customer.GiveProduct(nullptr, &payment, &tips), "pProduct");
    EXPECT_DEATH(customer.GiveProduct(&offered, nullptr, &tips), "pPayment");
    EXPECT_DEATH(customer.GiveProduct(&offered, &payment, nullptr), "pTips");
    testsupport::TakeTrace();
}

}  // namespace
