/*
 * Checks a player by what reaches a real 16-bit screen, using plain coloured pictures written for
 * the purpose. The fixture writes them to a scratch folder that is already the working folder, so
 * they must be in place before a test builds its Player. The tests then move the player, give and
 * take products, and call Update; the width of the current surface tells which picture was chosen,
 * and the area of a colour on the screen tells where it was drawn. Who frees a product is followed
 * through a flag set by its destructor. The death test at the end needs neither screen nor
 * pictures.
 */
#include "player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "ingredient.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

// Colours that survive the 5-6-5 screen, one per player picture.
struct PictureFixture {
    // Together with holding, this is the key handed to Player::ImagePath.
    int facing;
    bool holding;
    // Must differ from picture to picture, as Shown has nothing else to tell them apart by.
    int width;
    Uint32 colour;
};

// Every channel is either empty or full, so reducing it to five or six bits loses nothing. Cyan is
// left out because the ingredients use it.
const PictureFixture playerPictures[] = {
    {FACING_LEFT, false, 60, 0xFF0000},   // red
    {FACING_LEFT, true, 61, 0x00FF00},    // green
    {FACING_RIGHT, false, 62, 0x0000FF},  // blue
    {FACING_RIGHT, true, 63, 0xFFFF00},   // yellow
};
const int PLAYER_HEIGHT = 60;

// No player picture has this colour, so a product can be measured even while it is drawn over the
// player.
const Uint32 CONE_COLOUR = 0x00FFFF;  // cyan, every ingredient
// Being odd, the width has a true middle column: centred on x = 185 the picture covers columns 181
// to 189.
const int CONE_WIDTH = 9;
const int CONE_HEIGHT = 12;

// A product that reports its own end, to see who frees it.
class TrackedProduct : public Product {
  public:
    explicit TrackedProduct(bool* pDeleted) : pDeleted(pDeleted) {
        AddIngredient(INGREDIENT_CONE_1);
    }
    // The flag lies outside the object, so it can still be read after the product is gone; it must
    // outlive the product. The override shows that Product's destructor is virtual, which lets a
    // delete through a Product pointer get here.
    ~TrackedProduct() override { *pDeleted = true; }

  private:
    bool* pDeleted;
};

// A real 16-bit screen and fixture pictures in a scratch assets/ folder.
// The diagnostics of products and the player would drown the test log.
class PlayerTest : public ::testing::Test {
  protected:
    // The members are built before this runs, so the screen exists and the scratch folder is
    // already the working folder.
    void SetUp() override {
        testsupport::CaptureTrace();
        std::filesystem::create_directories(dir.Path() + "/assets/osd");
        for (const PictureFixture& p : playerPictures) {
            // The path comes from the player itself; PictureFollowsTheFacingAndTheHands checks
            // those paths against literal names.
            WritePicture(Player::ImagePath(p.facing, p.holding), p.width, PLAYER_HEIGHT, p.colour);
        }
        // Both sets get the same picture, so the measurements do not depend on which size is
        // drawn.
        for (bool large : {false, true}) {
            const std::string* images = GetIngredientImages(large);
            for (int type = 0; type < INGREDIENT__COUNT; ++type) {
                WritePicture(images[type], CONE_WIDTH, CONE_HEIGHT, CONE_COLOUR);
            }
        }
        Fill(Screen(), 0, 0, 0);
    }
    void TearDown() override { testsupport::TakeTrace(); }

    void WritePicture(const std::string& path, int w, int h, Uint32 colour) {
        WriteBmp(dir.Path() + "/" + path, w, h, [colour](int, int) { return colour; });
    }
    SDL_Surface* Screen() { return screen.Get(); }

    // Which picture the player shows: the fixtures differ in width.
    static const PictureFixture* Shown(const Player& player) {
        // A null result from here on means either that the sprite has no surface or that its width
        // matches no fixture.
        SDL_Surface* surface = player.GetSprite()->GetSurface();
        if (!surface) {
            return nullptr;
        }
        for (const PictureFixture& p : playerPictures) {
            if (p.width == surface->w) {
                return &p;
            }
        }
        return nullptr;
    }

    // The bounding box of every pixel of one colour after the player was drawn.
    SDL_Rect Drawn(Player& player, Uint32 colour) {
        // Wiping the screen first keeps pixels of an earlier drawing out of the measured box.
        Fill(Screen(), 0, 0, 0);
        player.show();
        return ColourArea(Screen(), colour);
    }

    // The player's picture stands bottom-centred on the feet.
    void ExpectPictureAt(Player& player, int facing, bool holding, int feetX, int feetY) {
        const PictureFixture* shown = Shown(player);
        // This leaves only the helper, not the test that called it; it is here to keep the lines
        // below from using a null pointer.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->facing, facing);
        EXPECT_EQ(shown->holding, holding);
        const SDL_Rect area = Drawn(player, shown->colour);
        // The half width is rounded down: 63 pixels wide with the feet at x = 207 starts at 207 -
        // 31 = 176. The feet's y is the row just below the picture, so feet at 172 mean rows 112
        // to 171.
        EXPECT_EQ(area.x, feetX - shown->width / 2);
        EXPECT_EQ(area.y + area.h, feetY);
        EXPECT_EQ(area.h, PLAYER_HEIGHT);
    }

    // The order of these three matters: there needs the path of dir, and since members are
    // destroyed in reverse, the old working folder is restored before dir goes.
    ScopedScreen screen;
    TempDir dir;
    ScopedChdir there{dir.Path()};
};

TEST_F(PlayerTest, StartsEmptyHandedWithTheLeftPictureWhateverTheFacing) {
    for (int facing : {FACING_LEFT, FACING_RIGHT}) {
        Player player(Screen(), 89, 172, facing);
        EXPECT_EQ(player.GetProduct(), nullptr);
        EXPECT_EQ(player.GetFacing(), facing);
        EXPECT_EQ(player.GetX(), 89);
        EXPECT_EQ(player.GetY(), 172);
        // The sprites for a product exist from the start and stay hidden until there is something
        // to show.
        for (int i = 0; i < PRODUCT_SPRITES; ++i) {
            EXPECT_FALSE(player.GetShape(i)->IsVisible()) << i;
            EXPECT_EQ(player.GetShape(i)->GetAnchor(), ANCHOR_BOTTOM_CENTER) << i;
        }
        EXPECT_EQ(player.GetSprite()->GetAnchor(), ANCHOR_BOTTOM_CENTER);
        ExpectPictureAt(player, FACING_LEFT, false, 89, 172);

        // The first frame puts the picture of the facing.
        player.Update();
        ExpectPictureAt(player, facing, false, 89, 172);
    }
}

struct PictureCase {
    int facing;
    bool holding;
    const char* picture;
};

TEST_F(PlayerTest, PictureFollowsTheFacingAndTheHands) {
    const PictureCase cases[] = {
        {FACING_LEFT, false, "assets/osd/player_left.bmp"},
        {FACING_LEFT, true, "assets/osd/player_left_holding.bmp"},
        {FACING_RIGHT, false, "assets/osd/player_right.bmp"},
        {FACING_RIGHT, true, "assets/osd/player_right_holding.bmp"},
    };
    for (const PictureCase& c : cases) {
        EXPECT_STREQ(Player::ImagePath(c.facing, c.holding), c.picture);
        // Move and Update both choose the picture.
        Player player(Screen(), 89, 172, FACING_LEFT);
        // The player takes ownership of what it is given, so the unique_ptr has to let go of it.
        if (c.holding) {
            player.GiveProduct(MakeProduct({0}).release());
        }
        // Checked before any Update, to show that Move alone picks the right picture; the two
        // updates afterwards must leave it as it is.
        player.Move(135, 148, c.facing);
        ExpectPictureAt(player, c.facing, c.holding, 135, 148);
        player.Update();
        player.Update();
        ExpectPictureAt(player, c.facing, c.holding, 135, 148);
    }
}

TEST_F(PlayerTest, HeldConeStandsLeftOfAndAboveTheFeetAndOverThePlayer) {
    // The result must not depend on whether the product was there before the move or came after
    // it.
    for (bool givenFirst : {true, false}) {
        Player player(Screen(), 89, 172, FACING_LEFT);
        if (givenFirst) {
            player.GiveProduct(MakeProduct({0}).release());
            player.Move(207, 172, FACING_RIGHT);
        } else {
            player.Move(207, 172, FACING_RIGHT);
            player.GiveProduct(MakeProduct({0}).release());
        }
        EXPECT_EQ(player.GetX(), 207);
        EXPECT_EQ(player.GetY(), 172);
        ExpectPictureAt(player, FACING_RIGHT, true, 207, 172);

        // The product's base lies 22 left of the feet and 40 above them: 207 - 22 = 185 and 172 -
        // 40 = 132. The side does not change with the facing.
        EXPECT_EQ(player.GetShape(0)->GetX(), 185);
        EXPECT_EQ(player.GetShape(0)->GetY(), 132);
        // The cone's bottom centre is (185, 132); it lies wholly on the player's
        // picture (176..238, 112..171) and is drawn over it.
        const SDL_Rect cone = Drawn(player, CONE_COLOUR);
        EXPECT_EQ(cone.x, 185 - CONE_WIDTH / 2) << "given first: " << givenFirst;
        EXPECT_EQ(cone.y, 132 - CONE_HEIGHT);
        EXPECT_EQ(cone.w, CONE_WIDTH);
        EXPECT_EQ(cone.h, CONE_HEIGHT);
        // The first point is in the cone's bottom row; the next is one row below it and the last
        // one column left of it, where the player's yellow must show.
        EXPECT_TRUE(SameColour(ColourAt(Screen(), 185, 131), 0, 255, 255));
        EXPECT_TRUE(SameColour(ColourAt(Screen(), 185, 132), 255, 255, 0));
        EXPECT_TRUE(SameColour(ColourAt(Screen(), 180, 125), 255, 255, 0));
    }
}

TEST_F(PlayerTest, MovingCarriesTheProductAlong) {
    Player player(Screen(), 89, 172, FACING_LEFT);
    player.GiveProduct(MakeProduct({0, 4, 8}).release());
    EXPECT_EQ(player.GetShape(0)->GetX(), 67);
    EXPECT_EQ(player.GetShape(0)->GetY(), 132);
    player.Move(217, 202, FACING_RIGHT);
    // The base is at 202 - 40 = 162; the second picture sits 12 higher at 150, and the third
    // another 5 higher at 145.
    const int expectedY[] = {162, 150, 145};  // the stack heights of cone and scoop
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(player.GetShape(i)->IsVisible()) << i;
        EXPECT_EQ(player.GetShape(i)->GetX(), 195) << i;
        EXPECT_EQ(player.GetShape(i)->GetY(), expectedY[i]) << i;
    }
    for (int i = 3; i < PRODUCT_SPRITES; ++i) {
        EXPECT_FALSE(player.GetShape(i)->IsVisible()) << i;
    }
}

TEST_F(PlayerTest, TakingHandsTheProductOverAndHidesIt) {
    Player player(Screen(), 89, 172, FACING_LEFT);
    player.Move(207, 172, FACING_RIGHT);
    // The raw pointer is kept only to compare identity later; from the next line on the player
    // owns the product.
    Product* given = MakeProduct({0, 4}).release();
    player.GiveProduct(given);
    // Without proof that the product was visible, finding no cyan after the handover would mean
    // nothing.
    ASSERT_NE(Drawn(player, CONE_COLOUR).w, 0);

    std::unique_ptr<Product> taken(player.TakeProduct());
    EXPECT_EQ(taken.get(), given);
    EXPECT_EQ(player.GetProduct(), nullptr);
    ExpectPictureAt(player, FACING_RIGHT, false, 207, 172);
    for (int i = 0; i < PRODUCT_SPRITES; ++i) {
        EXPECT_FALSE(player.GetShape(i)->IsVisible()) << i;
    }
    EXPECT_EQ(Drawn(player, CONE_COLOUR).w, 0);

    // Empty hands give nothing and keep the empty-handed picture.
    EXPECT_EQ(player.TakeProduct(), nullptr);
    ExpectPictureAt(player, FACING_RIGHT, false, 207, 172);
    EXPECT_EQ(Drawn(player, CONE_COLOUR).w, 0);
}

TEST_F(PlayerTest, HandsHoldOneProductAndFreeWhatTheyDrop) {
    // Declared outside the block so that they can be read after the player is destroyed.
    bool firstDeleted = false, secondDeleted = false;
    {
        Player player(Screen(), 89, 172, FACING_LEFT);
        auto* first = new TrackedProduct(&firstDeleted);
        auto* second = new TrackedProduct(&secondDeleted);
        player.GiveProduct(first);
        // Replacing a product frees the old one, so the same pointer needs care: freeing it here
        // would leave the player holding a dead product.
        player.GiveProduct(first);  // the same product again is still held
        EXPECT_FALSE(firstDeleted);
        EXPECT_EQ(player.GetProduct(), first);

        player.GiveProduct(second);
        EXPECT_TRUE(firstDeleted);
        EXPECT_EQ(player.GetProduct(), second);
        EXPECT_FALSE(secondDeleted);
    }
    // The player frees what is still in its hands when it goes.
    EXPECT_TRUE(secondDeleted);

    // A product taken out of the hands is the caller's.
    bool takenDeleted = false;
    // Outlives the player below, so the flag shows whether the player's destructor touched a
    // product it had already given up.
    std::unique_ptr<Product> taken;
    {
        Player player(Screen(), 89, 172, FACING_LEFT);
        player.GiveProduct(new TrackedProduct(&takenDeleted));
        taken.reset(player.TakeProduct());
    }
    EXPECT_FALSE(takenDeleted);
    taken.reset();
    EXPECT_TRUE(takenDeleted);
}

TEST_F(PlayerTest, UpdateShapesShowsAnIngredientAddedInTheHands) {
    Player player(Screen(), 89, 172, FACING_LEFT);
    player.UpdateShapes();  // empty hands: nothing to lay out
    for (int i = 0; i < PRODUCT_SPRITES; ++i) {
        EXPECT_FALSE(player.GetShape(i)->IsVisible()) << i;
    }

    player.GiveProduct(MakeProduct({0, 4}).release());
    // Two ingredients fill sprites 0 and 1, so the third is still hidden.
    EXPECT_FALSE(player.GetShape(2)->IsVisible());
    // The ingredient goes straight into the product, not through the player, so UpdateShapes is
    // called to lay the sprites out again.
    player.GetProduct()->AddIngredient(INGREDIENT_EXTRA_1);
    player.UpdateShapes();
    EXPECT_TRUE(player.GetShape(2)->IsVisible());
    EXPECT_EQ(player.GetShape(2)->GetX(), 67);
    EXPECT_EQ(player.GetShape(2)->GetY(), 132 - 12 - 5);
    EXPECT_NE(player.GetShape(2)->GetSurface(), nullptr);
}

TEST_F(PlayerTest, PicturesAreLoadedOnceAndReused) {
    Player player(Screen(), 89, 172, FACING_LEFT);
    // From here on no picture of the player can be read from disk.
    for (const PictureFixture& p : playerPictures) {
        // A failed removal ends the test, because a picture left on disk could be read again
        // unnoticed. The right-facing and holding pictures are first shown after this point, so
        // the constructor must have loaded all four.
        ASSERT_TRUE(
            std::filesystem::remove(dir.Path() + "/" + Player::ImagePath(p.facing, p.holding)));
    }
    player.Update();
    ExpectPictureAt(player, FACING_LEFT, false, 89, 172);
    player.Move(207, 172, FACING_RIGHT);
    ExpectPictureAt(player, FACING_RIGHT, false, 207, 172);
    player.GiveProduct(MakeProduct({0}).release());
    ExpectPictureAt(player, FACING_RIGHT, true, 207, 172);
    player.Move(101, 202, FACING_LEFT);
    player.Update();
    ExpectPictureAt(player, FACING_LEFT, true, 101, 202);
    // Taking the product passes ownership to the caller, so it is freed here.
    delete player.TakeProduct();
    ExpectPictureAt(player, FACING_LEFT, false, 101, 202);
}

TEST_F(PlayerTest, MissingPicturesLeaveAnInvisiblePlayerThatStillWorks) {
    for (const PictureFixture& p : playerPictures) {
        // Done before the player is built, so that its constructor finds no picture to load. The
        // ingredient pictures stay.
        std::filesystem::remove(dir.Path() + "/" + Player::ImagePath(p.facing, p.holding));
    }
    Player player(Screen(), 89, 172, FACING_LEFT);
    player.Move(207, 172, FACING_RIGHT);
    player.GiveProduct(MakeProduct({0}).release());
    player.Update();
    EXPECT_EQ(player.GetSprite()->GetSurface(), nullptr);
    // The product keeps its place relative to the feet, 207 - 22 = 185, even with no player
    // picture under it.
    const SDL_Rect cone = Drawn(player, CONE_COLOUR);
    EXPECT_EQ(cone.x, 185 - CONE_WIDTH / 2);
    EXPECT_EQ(cone.y + cone.h, 132);
    EXPECT_EQ(ChangedArea(Screen(), 0).w, CONE_WIDTH);  // nothing but the cone
}

// The text is matched as a pattern against what the dying program prints, so it has to agree with
// the wording of the check in Player::Move, spaces included.
struct BadSpot {
    int x, y;
    const char* invariant;
};

// GoogleTest runs suites whose names end in DeathTest before the others. The player gets a null
// screen, which works here because it is never shown.
TEST(PlayerDeathTest, InvariantsStopTheProgram) {
    TempDir dir;
    ScopedChdir there(dir.Path());
    testsupport::CaptureTrace();
    Player player(nullptr, 89, 172, FACING_LEFT);
    // The whole screen but its first row and column is allowed.
    player.Move(1, 1, FACING_RIGHT);
    player.Move(319, 239, FACING_LEFT);
    EXPECT_EQ(player.GetX(), 319);
    EXPECT_EQ(player.GetY(), 239);
    // The rows sit just outside the limits, at 0, 320 and 240, with one clearly negative x as
    // well.
    const BadSpot bad[] = {
        {0, 100, "x > 0 && x < SCREEN_WIDTH"},    {320, 100, "x > 0 && x < SCREEN_WIDTH"},
        {-5, 100, "x > 0 && x < SCREEN_WIDTH"},   {100, 0, "y > 0 && y < SCREEN_HEIGHT"},
        {100, 240, "y > 0 && y < SCREEN_HEIGHT"},
    };
    for (const BadSpot& b : bad) {
        // The move runs in a child process, so the player in this one stays at (319, 239) for
        // every row.
        EXPECT_DEATH(player.Move(b.x, b.y, FACING_LEFT), b.invariant) << b.x << ", " << b.y;
    }
    EXPECT_DEATH(player.GiveProduct(nullptr), "pProduct");
    testsupport::TakeTrace();
}

}  // namespace
