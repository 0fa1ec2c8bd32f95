/*
 * Runs the selector against picture files in a temporary directory and checks both its state and
 * the pixels it draws. The fixture gives every picture its own size and colour before it builds a
 * new selector, so a mixed-up file shows up as a wrong size or a wrong pixel. The tests feed in
 * options, products and directions, then question the sprites or draw on a black screen and
 * measure what changed. A new direction reaches the picture only at Update, while options and
 * products take effect at once. Products stay owned by the tests: the selector holds a pointer and
 * hands it back.
 */
#include "selector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "picturecache.h"
#include "product.h"
#include "sprite.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

// Lets the tests write ingredients as plain numbers. The cast checks nothing, so even
// NO_INGREDIENT passes through unchanged.
std::vector<enIngredientType> Types(const std::vector<int>& types) {
    std::vector<enIngredientType> result;
    for (int type : types) {
        result.push_back(static_cast<enIngredientType>(type));
    }
    return result;
}

// Fixture pictures: every file has its own size and colour, so that a sprite's
// surface or a screen pixel tells which file was loaded.
struct Picture {
    int w;
    int h;
    // Packed as 0xRRGGBB; PixelIs takes it apart in that order.
    Uint32 colour;
};

// Background per direction: 61 x 51 growing by 2 each, in its own colour.
const Uint32 backgroundColours[SELECTOR_DIRECTION_COUNT] = {0x4080c0, 0x40c080, 0xc04080, 0xc08040,
                                                            0x8040c0};

// Where each background lands when centred on (160, 145).
const SDL_Rect backgroundAreas[SELECTOR_DIRECTION_COUNT] = {
    /* none  61 x 51 */ {130, 120, 61, 51},
    /* up    63 x 53 */ {129, 119, 63, 53},
    /* down  65 x 55 */ {128, 118, 65, 55},
    /* left  67 x 57 */ {127, 117, 67, 57},
    /* right 69 x 59 */ {126, 116, 69, 59},
};

// The member order matters. The directory must exist before the working directory moves into it,
// and destruction in reverse order moves back out before the directory goes. The selector draws on
// the screen, so TearDown deletes it while the screen still exists.
class SelectorTest : public ::testing::Test {
  protected:
    // All files must be on disk before the selector is built, because it shows its first
    // background from the start.
    void SetUp() override {
        std::filesystem::create_directories(dir.Path() + "/assets/osd");
        for (int d = 0; d < SELECTOR_DIRECTION_COUNT; ++d) {
            // Direction 3, for example, gets 67 x 57. Centred on (160, 145) with halves rounded
            // down, that starts at 160 - 33 = 127 and 145 - 28 = 117, as backgroundAreas lists.
            const Picture picture = {61 + 2 * d, 51 + 2 * d, backgroundColours[d]};
            Write(Selector::BackgroundPath(d), picture);
        }
        int n = 0;
        for (bool large : {false, true}) {
            const std::string* images = GetIngredientImages(large);
            for (int type = 0; type < INGREDIENT__COUNT; ++type) {
                // Types, or the two size tables, may name the same file. Writing it only once
                // keeps the file on disk and its entry in pictures in agreement.
                if (pictures.count(images[type]) == 0) {
                    // Green 0xf0 sets every ingredient apart from the backgrounds.
                    const Picture picture = {5 + n, 10, (0x10u + 8u * n) << 16 | 0xf000u | 0x18u};
                    Write(images[type], picture);
                    // Counts files, not types, so each new file is one pixel wider than the last
                    // and its red is 8 higher: the first is 5 wide with red 0x10, the second 6
                    // wide with red 0x18.
                    ++n;
                }
            }
        }
        // Capture starts before the selector is built, so anything its constructor printed would
        // show up in the first Output().
        testsupport::CaptureTrace();
        selector = new Selector(screen.Get());
    }

    void TearDown() override {
        // Tests that delete the selector themselves set the pointer to null, which makes this
        // delete harmless.
        delete selector;
        testsupport::TakeTrace();
    }

    void Write(const std::string& path, const Picture& picture) {
        // Remembers what was written, so that ShowsPicture and PixelOf can look up the expected
        // size and colour by path.
        pictures[path] = picture;
        const Uint32 colour = picture.colour;
        WriteBmp(dir.Path() + "/" + path, picture.w, picture.h,
                 [colour](int, int) { return colour; });
    }

    // What was printed since the last call.
    std::string Output() {
        const std::string out = testsupport::TakeTrace();
        // Starts a new capture at once, so that the next call returns only what is printed after
        // this one.
        testsupport::CaptureTrace();
        return out;
    }

    SDL_Surface* Screen() { return screen.Get(); }

    // Returns the bounding area of everything drawn, with a width of 0 when nothing was. This
    // works because no fixture picture is black. The drawing stays on the screen, so PixelIs and
    // PixelOf can examine it afterwards; they don't draw anything themselves.
    SDL_Rect Drawn() {
        Fill(Screen(), 0, 0, 0);
        selector->Draw();
        return ChangedArea(Screen(), SDL_MapRGB(Screen()->format, 0, 0, 0));
    }

    ::testing::AssertionResult ShowsPicture(Sprite* sprite, const std::string& path) {
        if (!sprite->GetSurface()) {
            return ::testing::AssertionFailure() << "no picture, expected " << path;
        }
        const Picture& picture = pictures.at(path);
        // Size alone identifies the file: ingredients are 10 high and differ in width, backgrounds
        // are at least 51 high and differ in both.
        if (sprite->GetSurface()->w != picture.w || sprite->GetSurface()->h != picture.h) {
            return ::testing::AssertionFailure()
                   << sprite->GetSurface()->w << " x " << sprite->GetSurface()->h
                   << " is not the picture of " << path;
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult PixelOf(int x, int y, const std::string& path) {
        const Uint32 c = pictures.at(path).colour;
        return PixelIs(x, y, c);
    }

    ::testing::AssertionResult PixelIs(int x, int y, Uint32 c) {
        const SDL_Color got = ColourAt(Screen(), x, y);
        if (SameColour(got, c >> 16, (c >> 8) & 0xff, c & 0xff)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") is " << int(got.r) << "," << int(got.g) << ","
               << int(got.b) << ", expected " << std::hex << c;
    }

    // The product sprite i stands at (x, y) and shows path.
    void ExpectLayer(int i, int x, int y, const std::string& path) {
        // The coordinates are those of the sprite's anchor, the middle of its bottom edge, not its
        // top left corner.
        Sprite* sprite = selector->GetProductSprite(i);
        EXPECT_TRUE(sprite->IsVisible()) << "layer " << i;
        EXPECT_EQ(sprite->GetX(), x) << "layer " << i;
        EXPECT_EQ(sprite->GetY(), y) << "layer " << i;
        EXPECT_TRUE(ShowsPicture(sprite, path)) << "layer " << i;
    }

    // Pass the number of layers expected to be visible, or 0 when no product should show.
    void ExpectLayersHiddenFrom(int first) {
        for (int i = first; i < PRODUCT_SPRITES; ++i) {
            EXPECT_FALSE(selector->GetProductSprite(i)->IsVisible()) << "layer " << i;
        }
    }

    ScopedScreen screen;
    TempDir dir;
    ScopedChdir there{dir.Path()};
    std::map<std::string, Picture> pictures;
    Selector* selector = nullptr;
};

// Compares field by field, since SDL_Rect has no equality operator; a failure then also names the
// value that differs.
void ExpectArea(const SDL_Rect& got, const SDL_Rect& expected) {
    EXPECT_EQ(got.x, expected.x);
    EXPECT_EQ(got.y, expected.y);
    EXPECT_EQ(got.w, expected.w);
    EXPECT_EQ(got.h, expected.h);
}

// Directions run none, up, down, left, right, whereas slots run left, right, up, down. Left is
// therefore direction 3 but slot 0, and the two numbers must not be swapped.
TEST_F(SelectorTest, PicturePaths) {
    EXPECT_STREQ(Selector::BackgroundPath(0), "assets/osd/selector.bmp");
    EXPECT_STREQ(Selector::BackgroundPath(1), "assets/osd/selector_up.bmp");
    EXPECT_STREQ(Selector::BackgroundPath(2), "assets/osd/selector_down.bmp");
    EXPECT_STREQ(Selector::BackgroundPath(3), "assets/osd/selector_left.bmp");
    EXPECT_STREQ(Selector::BackgroundPath(4), "assets/osd/selector_right.bmp");
}

TEST_F(SelectorTest, StartsClosedAroundTheCentre) {
    EXPECT_EQ(selector->GetX(), 160);
    EXPECT_EQ(selector->GetY(), 145);
    EXPECT_EQ(selector->GetDirection(), 0);
    EXPECT_EQ(selector->HeldProduct(), nullptr);

    Sprite* background = selector->GetBackgroundSprite();
    EXPECT_EQ(background->GetAnchor(), ANCHOR_CENTER);
    EXPECT_EQ(background->GetX(), 160);
    EXPECT_EQ(background->GetY(), 145);
    EXPECT_FALSE(background->IsVisible());
    EXPECT_TRUE(ShowsPicture(background, "assets/osd/selector.bmp"));

    struct Place {
        int x;
        int y;
    };
    // Each slot lies 21 pixels from the centre along one axis: 160 - 21 = 139 for left, 145 + 21 =
    // 166 for down.
    const Place places[SELECTOR_SLOT_COUNT] = {
        /* left  */ {139, 145},
        /* right */ {181, 145},
        /* up    */ {160, 124},
        /* down  */ {160, 166},
    };
    for (int slot = 0; slot < SELECTOR_SLOT_COUNT; ++slot) {
        Sprite* icon = selector->GetOptionSprite(slot);
        EXPECT_EQ(selector->GetOption(slot), NO_INGREDIENT) << "slot " << slot;
        EXPECT_EQ(icon->GetAnchor(), ANCHOR_CENTER) << "slot " << slot;
        EXPECT_EQ(icon->GetX(), places[slot].x) << "slot " << slot;
        EXPECT_EQ(icon->GetY(), places[slot].y) << "slot " << slot;
        EXPECT_EQ(Selector::SlotX(slot), places[slot].x) << "slot " << slot;
        EXPECT_EQ(Selector::SlotY(slot), places[slot].y) << "slot " << slot;
        EXPECT_FALSE(icon->IsVisible()) << "slot " << slot;
        EXPECT_EQ(icon->GetSurface(), nullptr) << "slot " << slot;
    }
    for (int i = 0; i < PRODUCT_SPRITES; ++i) {
        EXPECT_EQ(selector->GetProductSprite(i)->GetAnchor(), ANCHOR_BOTTOM_CENTER);
        EXPECT_EQ(selector->GetProductSprite(i)->GetSurface(), nullptr);
    }
    EXPECT_EQ(Drawn().w, 0);
}

TEST_F(SelectorTest, OptionsFillTheSlotsLeftRightUpDown) {
    struct Case {
        std::vector<int> options;
        std::vector<int> slots;  // expected slots 0..3, 0xFFFF empty
        // False only for the single option. An empty list also clears the slots, but still prints
        // the message.
        bool printed;
    };
    const int none = NO_INGREDIENT;
    // One after the other on the same selector, so that icons left over from
    // a longer list must go.
    const Case cases[] = {
        {{4, 5, 6, 7}, {4, 5, 6, 7}, true},
        {{4, 5}, {4, 5, none, none}, true},
        {{8, 9, 10}, {8, 9, 10, none}, true},
        {{12}, {none, none, none, none}, false},  // nothing to choose
        {{12, 13, 14, 15}, {12, 13, 14, 15}, true},
        {{}, {none, none, none, none}, true},
        {{16, 0}, {16, 0, none, none}, true},
    };
    const std::string* images = GetIngredientImages(false);
    for (const Case& c : cases) {
        const std::string label = ::testing::PrintToString(c.options);
        selector->SetOptions(Types(c.options));
        EXPECT_EQ(Output(), c.printed ? "populating Selector options...\n" : "") << label;
        for (int slot = 0; slot < SELECTOR_SLOT_COUNT; ++slot) {
            Sprite* icon = selector->GetOptionSprite(slot);
            EXPECT_EQ(static_cast<int>(selector->GetOption(slot)), c.slots[slot])
                << label << " slot " << slot;
            const bool filled = c.slots[slot] != none;
            // The selector is never opened here, so an icon's own visibility depends on its slot
            // being filled and not on Show.
            EXPECT_EQ(icon->IsVisible(), filled) << label << " slot " << slot;
            if (filled) {
                EXPECT_TRUE(ShowsPicture(icon, images[c.slots[slot]])) << label << " slot " << slot;
            }
            EXPECT_EQ(icon->GetX(), Selector::SlotX(slot));
            EXPECT_EQ(icon->GetY(), Selector::SlotY(slot));
        }
    }
}

TEST_F(SelectorTest, DrawsBackgroundThenIconsThenProduct) {
    auto product = MakeProduct({0, 4});
    selector->SetOptions(Types({4, 5, 6, 7}));
    selector->SetProduct(product.get());
    selector->Show();
    // Called for what it leaves on the screen. In the middle column the pictures keep apart: up
    // icon in rows 119 to 128, scoop 135 to 144, cone 147 to 156, down icon 161 to 170. Each pixel
    // checked below therefore belongs to one picture.
    Drawn();
    EXPECT_TRUE(PixelIs(132, 122, backgroundColours[0]));  // background corner, nothing over it
    EXPECT_TRUE(PixelOf(139, 145, "assets/osd/ingredient_2_1.bmp"));  // left icon over it
    EXPECT_TRUE(PixelOf(181, 145, "assets/osd/ingredient_2_2.bmp"));
    EXPECT_TRUE(PixelOf(160, 124, "assets/osd/ingredient_2_3.bmp"));
    EXPECT_TRUE(PixelOf(160, 166, "assets/osd/ingredient_2_4.bmp"));
    EXPECT_TRUE(PixelOf(160, 156, "assets/osd/ingredient_1_1.bmp"));  // cone, bottom at 157
    EXPECT_TRUE(PixelOf(160, 144, "assets/osd/ingredient_2_1.bmp"));  // scoop, 12 higher
    EXPECT_TRUE(PixelIs(160, 157, backgroundColours[0]));             // the cone ends just above
    EXPECT_TRUE(PixelIs(10, 10, 0));

    // Closed, nothing is drawn; opened again, only the background is until
    // options and a product are filled in again.
    selector->Hide();
    EXPECT_EQ(Drawn().w, 0);
    selector->Show();
    ExpectArea(Drawn(), backgroundAreas[0]);
    // Hide took the product off the display but did not let go of it, so it can still be fetched.
    EXPECT_EQ(selector->GetProduct(), product.get());
}

TEST_F(SelectorTest, HeldProductIsStackedBelowTheCentreAndHandedBack) {
    auto product = MakeProduct({2, 4, 5, 8, 12});
    selector->SetProduct(product.get());
    EXPECT_EQ(selector->HeldProduct(), product.get());
    // The cone's bottom edge is 12 below the centre, at 145 + 12 = 157. This cone takes two scoops
    // side by side, 6 to either side of 160, and the large picture of the topping. The layers
    // above the scoops rise by 5 each: 140, then 135.
    ExpectLayer(0, 160, 157, "assets/osd/ingredient_1_3.bmp");
    ExpectLayer(1, 154, 145, "assets/osd/ingredient_2_1.bmp");
    ExpectLayer(2, 166, 145, "assets/osd/ingredient_2_2.bmp");
    ExpectLayer(3, 160, 140, "assets/osd/ingredient_3_1_large.bmp");
    ExpectLayer(4, 160, 135, "assets/osd/ingredient_4_1.bmp");
    ExpectLayersHiddenFrom(5);

    EXPECT_EQ(selector->GetProduct(), product.get());
    EXPECT_EQ(selector->HeldProduct(), nullptr);
    ExpectLayersHiddenFrom(0);
    // Fetching also releases: a second call returns null, and the selector is ready for another
    // SetProduct.
    EXPECT_EQ(selector->GetProduct(), nullptr);
    ExpectLayersHiddenFrom(0);
    // The selector never changes or frees what it was shown.
    EXPECT_EQ(product->GetList(), Types({2, 4, 5, 8, 12}));

    // Holding nothing is allowed and lays nothing out.
    selector->SetProduct(nullptr);
    EXPECT_EQ(selector->HeldProduct(), nullptr);
    ExpectLayersHiddenFrom(0);
    auto next = MakeProduct({1, 6});
    selector->SetProduct(next.get());
    ExpectLayer(0, 160, 157, "assets/osd/ingredient_1_2.bmp");
    // On this cone the scoop stands in the middle, at 160 instead of 154.
    ExpectLayer(1, 160, 145, "assets/osd/ingredient_2_3.bmp");
    ExpectLayersHiddenFrom(2);
    EXPECT_EQ(selector->GetProduct(), next.get());
}

TEST_F(SelectorTest, PreviewShowsTheChoiceWithoutAddingIt) {
    auto product = MakeProduct({2});
    selector->SetProduct(product.get());
    Output();

    selector->PreviewIngredient(INGREDIENT_SCOOP_1);
    ExpectLayer(0, 160, 157, "assets/osd/ingredient_1_3.bmp");
    // Even a lone scoop stands left of the middle on this cone, which leaves the right side for a
    // second one.
    ExpectLayer(1, 154, 145, "assets/osd/ingredient_2_1.bmp");
    ExpectLayersHiddenFrom(2);
    EXPECT_EQ(product->GetList(), Types({2}));

    // Another choice replaces the previous preview.
    selector->PreviewIngredient(INGREDIENT_SCOOP_2);
    ExpectLayer(1, 154, 145, "assets/osd/ingredient_2_2.bmp");
    ExpectLayersHiddenFrom(2);
    EXPECT_EQ(product->GetList(), Types({2}));
    EXPECT_EQ(selector->GetProduct(), product.get());
    EXPECT_EQ(product->GetList(), Types({2}));

    auto single = MakeProduct({0, 4, 8});
    selector->SetProduct(single.get());
    selector->PreviewIngredient(INGREDIENT_EXTRA_1);
    // A one-scoop cone gets the small topping picture, where the two-scoop cone above had the
    // large one.
    ExpectLayer(2, 160, 140, "assets/osd/ingredient_3_1.bmp");
    ExpectLayer(3, 160, 135, "assets/osd/ingredient_5_1.bmp");
    ExpectLayersHiddenFrom(4);
    EXPECT_EQ(single->GetList(), Types({0, 4, 8}));
    EXPECT_EQ(selector->GetProduct(), single.get());
}

TEST_F(SelectorTest, BackgroundFollowsTheDirectionAtTheNextUpdate) {
    selector->Show();
    ExpectArea(Drawn(), backgroundAreas[0]);
    int shown = 0;
    // Ends on 3 because the unknown directions tested afterwards must leave that background in
    // place.
    for (int d : {3, 1, 4, 2, 0, 3}) {
        selector->SetDirection(d);
        EXPECT_EQ(selector->GetDirection(), d);
        ExpectArea(Drawn(), backgroundAreas[shown]);  // not before the update
        selector->Update();
        shown = d;
        ExpectArea(Drawn(), backgroundAreas[d]);
        EXPECT_TRUE(PixelIs(160, 145, backgroundColours[d])) << "direction " << d;
        EXPECT_TRUE(ShowsPicture(selector->GetBackgroundSprite(), Selector::BackgroundPath(d)));
        EXPECT_EQ(selector->GetBackgroundSprite()->GetAnchor(), ANCHOR_CENTER);
        EXPECT_EQ(selector->GetBackgroundSprite()->GetX(), 160);
        EXPECT_EQ(selector->GetBackgroundSprite()->GetY(), 145);
    }
    // A direction the selector does not know keeps the picture.
    for (int d : {5, -1, 99}) {
        // 5 is the first number past the last direction. GetDirection still reports the unknown
        // value although the picture stays.
        selector->SetDirection(d);
        selector->Update();
        EXPECT_EQ(selector->GetDirection(), d);
        ExpectArea(Drawn(), backgroundAreas[3]);
    }
    selector->SetDirection(0);
    selector->Update();
    ExpectArea(Drawn(), backgroundAreas[0]);
}

// Changing direction swaps the background sprite, so the new one has to take over whether the
// selector is open. Both cases are covered: a change while closed must not open it, and a change
// while open must not close it.
TEST_F(SelectorTest, ArrowChangesKeepTheSelectorOpenOrClosed) {
    selector->SetDirection(2);
    selector->Update();
    EXPECT_EQ(Drawn().w, 0);
    selector->Show();
    ExpectArea(Drawn(), backgroundAreas[2]);
    selector->SetDirection(4);
    selector->Update();
    ExpectArea(Drawn(), backgroundAreas[4]);
    selector->Hide();
    selector->SetDirection(1);
    selector->Update();
    EXPECT_EQ(Drawn().w, 0);
    EXPECT_FALSE(selector->GetBackgroundSprite()->IsVisible());
}

TEST_F(SelectorTest, BackgroundsAreLoadedOnceAndReused) {
    Sprite* sprites[SELECTOR_DIRECTION_COUNT];
    SDL_Surface* surfaces[SELECTOR_DIRECTION_COUNT];
    for (int d = 0; d < SELECTOR_DIRECTION_COUNT; ++d) {
        selector->SetDirection(d);
        selector->Update();
        sprites[d] = selector->GetBackgroundSprite();
        surfaces[d] = sprites[d]->GetSurface();
        ASSERT_NE(surfaces[d], nullptr);
        // From here on a second load of this file could not succeed, so a background that still
        // appears must come from the first one.
        std::filesystem::remove(dir.Path() + "/" + Selector::BackgroundPath(d));
    }
    // With the files gone, every arrow still shows its own picture, from the
    // same sprite and surface as before.
    selector->Show();
    for (int round = 0; round < 3; ++round) {
        for (int d : {0, 3, 4, 1, 2}) {
            selector->SetDirection(d);
            selector->Update();
            EXPECT_EQ(selector->GetBackgroundSprite(), sprites[d]);
            EXPECT_EQ(selector->GetBackgroundSprite()->GetSurface(), surfaces[d]);
            ExpectArea(Drawn(), backgroundAreas[d]);
            EXPECT_TRUE(PixelIs(160, 145, backgroundColours[d]));
        }
    }
}

TEST_F(SelectorTest, MissingPicturesDrawNothing) {
    // A selector built where no picture exists still works, it just shows nothing.
    delete selector;
    // Cleared at once so that TearDown has nothing to delete twice if the test stops before the
    // new selector exists.
    selector = nullptr;
    std::filesystem::remove_all(dir.Path() + "/assets");
    PictureCache::Clear();  // as in a game started without them
    selector = new Selector(Screen());
    auto product = MakeProduct({0, 4});
    selector->SetOptions(Types({4, 5}));
    selector->SetProduct(product.get());
    selector->Show();
    for (int d = 0; d < SELECTOR_DIRECTION_COUNT; ++d) {
        selector->SetDirection(d);
        selector->Update();
        EXPECT_EQ(Drawn().w, 0);
    }
    EXPECT_EQ(selector->GetProduct(), product.get());
}

TEST_F(SelectorTest, DestroyingTheSelectorLeavesItsProductAlone) {
    auto product = MakeProduct({0, 4, 12});
    selector->SetProduct(product.get());
    delete selector;
    selector = nullptr;
    EXPECT_EQ(product->GetList(), Types({0, 4, 12}));
}

using SelectorDeathTest = SelectorTest;

// EXPECT_DEATH runs its statement in a child process and matches the text against what that
// process writes to stderr. The selector here is untouched by those calls, which is why it still
// holds its product at the end.
TEST_F(SelectorDeathTest, Invariants) {
    auto held = MakeProduct({0});
    auto other = MakeProduct({1});
    EXPECT_DEATH(selector->PreviewIngredient(INGREDIENT_SCOOP_1), "this->pProduct");
    selector->SetProduct(held.get());
    EXPECT_DEATH(selector->SetProduct(other.get()), "!this->pProduct");
    // Null is refused too while a product is held; only GetProduct empties the selector.
    EXPECT_DEATH(selector->SetProduct(nullptr), "!this->pProduct");
    // Five options are one more than the four slots.
    EXPECT_DEATH(selector->SetOptions(Types({4, 5, 6, 7, 8})), "options.size\\(\\) <= ");
    // Two entries are needed to get this far, because a list of one fills no slot and would never
    // look up a picture.
    EXPECT_DEATH(selector->SetOptions({NO_INGREDIENT, INGREDIENT_SCOOP_1}),
                 "index < INGREDIENT_TABLE_SIZE");
    EXPECT_EQ(selector->GetProduct(), held.get());
}

}  // namespace
