/*
 * Exercises a machine that works on one product at a time, from accepting or baking it through the
 * busy frames to handing it over. The fixture writes one-colour pictures into a scratch folder and
 * makes that the working directory, so a test can draw the machine and read back from the screen
 * which picture lies where. Tests add options, optionally give a product, start the machine, call
 * update() once per frame and then compare busy state, ingredient list and pixels. Progress is
 * checked against 81 updates per run, and product ownership with a subclass that counts its own
 * destruction. The captured trace output is kept in a log and printed only when a test fails.
 */
#include "machinetimebased.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "product.h"
#include "progressbar.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

// Odd, so a picture has a true middle pixel: 45 / 2 is 22, and a machine at x 48 covers columns 26
// to 70.
const int MACHINE_SIZE = 45;
const int HIGHLIGHT_RING = 8;  // thick enough to reach under the progress bar
const int TIMER_HEIGHT = 5;
const Uint32 BLACK = 0x000000;
const Uint32 CONE_MACHINE = 0xFF0000;
const Uint32 CONE_HIGHLIGHT = 0x00FF00;
// The scoop machine and its highlight use half-bright shades, so an exact colour match also tells
// which kind of machine was drawn.
const Uint32 SCOOP_MACHINE = 0x800000;
const Uint32 SCOOP_HIGHLIGHT = 0x008000;
const Uint32 TIMER = 0x0000FF;
// Fills the middle of the highlight pictures. The highlight test expects the machine to show
// through there, so this colour has to count as transparent when drawn.
const Uint32 MAGENTA = 0xFF00FF;
// The bar moves on one picture every 10 updates and starts at picture 0, so the last one, 8,
// appears on update 8 * 10 + 1 = 81, the same update that ends the busy state.
const int BUSY_FRAMES = 81;

// Timer picture i is 7 + 2i wide: wider than any ingredient, so its edges stay in view.
int TimerWidth(int picture) {
    // TimerShown() inverts this formula, so change both together. Picture 0 is 7 wide and picture
    // 8 is 23 wide.
    return 7 + 2 * picture;
}

// Lets the tests write ingredients as plain numbers: 0 to 3 are the cones, with 2 and 3 the double
// ones, and 4 to 7 are the scoops.
std::vector<enIngredientType> List(const std::vector<int>& types) {
    std::vector<enIngredientType> list;
    for (int type : types) {
        list.push_back(static_cast<enIngredientType>(type));
    }
    return list;
}

// The product is on the heap because a machine that accepts it also takes over deleting it. Until
// then, or after it is handed back, the test has to delete it.
Product* Make(const std::vector<int>& types) {
    Product* product = new Product();
    for (enIngredientType type : List(types)) {
        product->AddIngredient(type);
    }
    return product;
}

// Counts its own destruction, to see who deletes a product and how often.
class CountedProduct : public Product {
  public:
    explicit CountedProduct(int* pDeleted) : pDeleted(pDeleted) {}
    // Runs even when the object is deleted through a Product pointer, because the base destructor
    // is virtual, as the override requires.
    ~CountedProduct() override { ++*pDeleted; }

  private:
    // Not owned. The counter has to outlive the product, so the tests declare it before the
    // product and before the machine that may delete it.
    int* pDeleted;
};

// Fixture pictures in a scratch folder: every picture has its own colour, so
// the screen shows which were drawn, where, and which lies over which.
class MachineTimeBasedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Capturing starts before any picture is written or loaded, so output from the setup lands
        // in the log as well.
        testsupport::CaptureTrace();
        std::filesystem::create_directories(dir.Path() + "/assets/osd");
        Solid(MachineTimeBased::ImagePath(MACHINE_TYPE_CONE, false), MACHINE_SIZE, MACHINE_SIZE,
              CONE_MACHINE);
        Ring(MachineTimeBased::ImagePath(MACHINE_TYPE_CONE, true), CONE_HIGHLIGHT);
        Solid(MachineTimeBased::ImagePath(MACHINE_TYPE_SCOOP, false), MACHINE_SIZE, MACHINE_SIZE,
              SCOOP_MACHINE);
        Ring(MachineTimeBased::ImagePath(MACHINE_TYPE_SCOOP, true), SCOOP_HIGHLIGHT);
        // The timer pictures share one colour and differ only in width, which is how TimerShown()
        // tells them apart.
        for (int i = 0; i < PROGRESSBAR_IMAGES; ++i) {
            Solid(Progressbar::ImagePath(i), TimerWidth(i), TIMER_HEIGHT, TIMER);
        }
        // Counts the colours handed out over both tables, so small and large pictures never share
        // a number.
        int next = 0;
        for (bool large : {false, true}) {
            const std::string* images = GetIngredientImages(large);
            for (int type = 0; type < INGREDIENT__COUNT; ++type) {
                // Several ingredients may name the same picture file. The first one fixes its
                // colour and size, and later ones reuse the entry.
                if (ingredientColour.count(images[type])) {
                    continue;
                }
                // Only the green byte varies, in steps of 8: the first picture gets 0xF80840 and
                // the second 0xF81040. The green byte has room for 31 such steps, up to 0xF8.
                const Uint32 colour = 0xF80040u | static_cast<Uint32>((8 + 8 * next++) << 8);
                ingredientColour[images[type]] = colour;
                // ShapeAt() expects the same widths, 5 for large and 3 for small, and the same
                // minimum height of 3, so the sizes here and there must change together.
                Solid(images[type], large ? 5 : 3, std::max(3, ingredientStackHeight[type]),
                      colour);
            }
        }
    }
    // The diagnostics would drown the log; they come back when a test fails.
    void TearDown() override {
        // Moves the output since the last call into the log before the log is printed. Without it
        // the final messages of a failed test would be missing.
        Out();
        if (HasFailure()) {
            std::cerr << log;
        }
        // Out() starts a new capture each time, so this last take ends the one it has just opened.
        testsupport::TakeTrace();
    }

    void Solid(const std::string& path, int w, int h, Uint32 colour) {
        WriteBmp(dir.Path() + "/" + path, w, h, [colour](int, int) { return colour; });
    }
    // Writes a square frame as large as the machine picture, 8 pixels thick, with a magenta
    // middle.
    void Ring(const std::string& path, Uint32 colour) {
        WriteBmp(dir.Path() + "/" + path, MACHINE_SIZE, MACHINE_SIZE, [colour](int x, int y) {
            // The last inner column and row: 45 - 1 - 8 = 36, so the inside runs from 8 to 36 and
            // the frame covers 0 to 7 and 37 to 44.
            const int far = MACHINE_SIZE - 1 - HIGHLIGHT_RING;
            const bool inside = x >= HIGHLIGHT_RING && y >= HIGHLIGHT_RING && x <= far && y <= far;
            return inside ? MAGENTA : colour;
        });
    }

    // What was printed since the last call.
    std::string Out() {
        std::string out = testsupport::TakeTrace();
        testsupport::CaptureTrace();
        log += out;
        return out;
    }

    SDL_Surface* Screen() { return screen.Get(); }
    Uint32 Pixel(Uint32 rgb) { return MapRgb(Screen(), rgb); }
    // The machine's show() on a black screen.
    void Draw(MachineTimeBased& machine) {
        // Clears what an earlier Draw() left, since the area checks look at the whole screen and
        // would find old pixels.
        Fill(Screen(), 0, 0, 0);
        machine.show();
    }
    // The bounding box of every pixel of one colour.
    SDL_Rect AreaOf(Uint32 rgb) { return ColourArea(Screen(), rgb); }
    // Whether the screen pixel is exactly the picture colour rgb (compared in the screen format).
    bool Is(int x, int y, Uint32 rgb) { return IsExactly(Screen(), x, y, rgb); }

    // Which timer picture is drawn, centred on (barX, barY); -1 for none.
    int TimerShown(int barX, int barY) {
        const SDL_Rect area = AreaOf(TIMER);
        if (area.w == 0) {
            return -1;
        }
        EXPECT_EQ(area.x, barX - area.w / 2);
        EXPECT_EQ(area.y, barY - TIMER_HEIGHT / 2);
        return (area.w - 7) / 2;
    }
    // Whether the ingredient's picture is drawn with its bottom centre at (x, y).
    ::testing::AssertionResult ShapeAt(enIngredientType type, int x, int y, bool large = false) {
        const std::string& path = GetIngredientImages(large)[type];
        const SDL_Rect area = AreaOf(ingredientColour[path]);
        const int w = large ? 5 : 3;
        const int h = std::max(3, ingredientStackHeight[type]);
        if (area.w == 0) {
            return ::testing::AssertionFailure() << path << " not drawn";
        }
        // The bottom edge is exclusive: for y 99 the lowest drawn row is 98. Half of the odd
        // width, rounded down, lies left of x.
        if (area.x != x - w / 2 || area.y != y - h || area.w != w || area.h != h) {
            return ::testing::AssertionFailure()
                   << path << " drawn at " << area.x << "," << area.y << " " << area.w << "x"
                   << area.h << ", expected bottom centre " << x << "," << y;
        }
        return ::testing::AssertionSuccess();
    }
    // Looks for the small picture anywhere on the screen. A large one has its own entry in the
    // image table and is not searched for.
    bool ShapeDrawn(enIngredientType type) {
        return AreaOf(ingredientColour[GetIngredientImages(false)[type]]).w != 0;
    }

    // Members are built in this order and destroyed in reverse. The scratch folder must come
    // before the directory change, which is initialised with its path.
    ScopedScreen screen;
    TempDir dir;
    ScopedChdir there{dir.Path()};
    // Colour by picture path, filled in SetUp(). Looking up a path that was not registered would
    // insert colour 0, which is black, and so match the background.
    std::map<std::string, Uint32> ingredientColour;
    std::string log;
};

// Both ends are included, so 0 to 3 offers the four cones and 4 to 7 the four scoops.
void AddOptions(MachineTimeBased& machine, int from, int to) {
    for (int type = from; type <= to; ++type) {
        machine.addOption(static_cast<enIngredientType>(type));
    }
}

TEST_F(MachineTimeBasedTest, NewMachineIsAnIdleActorShowingOnlyItsPicture) {
    MachineTimeBased machine(Screen(), MACHINE_TYPE_CONE, 48, 105);
    EXPECT_EQ(machine.GetActorType(), ACTOR_MACHINE_TIME_BASED);
    EXPECT_EQ(machine.GetMachineType(), MACHINE_TYPE_CONE);
    EXPECT_EQ(machine.GetX(), 48);
    EXPECT_EQ(machine.GetY(), 105);
    EXPECT_FALSE(machine.IsLeaving());
    EXPECT_FALSE(machine.IsFinished());
    EXPECT_FALSE(machine.IsHighlighted());
    EXPECT_FALSE(machine.IsBusy());
    EXPECT_TRUE(machine.IsEmpty());
    EXPECT_TRUE(machine.getOptions().empty());

    // Timer, highlight and product pictures are all hidden: only the machine is drawn.
    Draw(machine);
    const SDL_Rect drawn = ChangedArea(Screen(), Pixel(BLACK));
    // The position is the machine's centre: 48 - 22 puts the left edge at 26, and 105 - 22 puts
    // the top at 83.
    EXPECT_EQ(drawn.x, 48 - MACHINE_SIZE / 2);
    EXPECT_EQ(drawn.y, 105 - MACHINE_SIZE / 2);
    EXPECT_EQ(drawn.w, MACHINE_SIZE);
    EXPECT_EQ(drawn.h, MACHINE_SIZE);
    EXPECT_EQ(AreaOf(CONE_MACHINE).w, MACHINE_SIZE);

    // Updates of an idle machine change nothing.
    machine.update();
    EXPECT_FALSE(machine.IsBusy());
    EXPECT_TRUE(machine.IsEmpty());
}

TEST_F(MachineTimeBasedTest, OptionsKeepTheirOrder) {
    MachineTimeBased machine(Screen(), MACHINE_TYPE_SCOOP, 272, 105);
    machine.addOption(INGREDIENT_SCOOP_3);
    machine.addOption(INGREDIENT_SCOOP_1);
    machine.addOption(INGREDIENT_SCOOP_2);
    EXPECT_EQ(machine.getOptions(), List({6, 4, 5}));
}

// One machine position together with the pixels expected there. The numbers are written out
// instead of computed, so a shifted offset in the machine shows up.
struct PlaceCase {
    int machineType;
    int x, y;        // the place
    int barX, barY;  // the progress bar's centre; the product stands 10 below it
    Uint32 machineColour;
};

TEST_F(MachineTimeBasedTest, PicturesBarAndProductOnEachPlace) {
    const PlaceCase cases[] = {
        {MACHINE_TYPE_CONE, 48, 105, 58, 89, CONE_MACHINE},       // place 11
        {MACHINE_TYPE_CONE, 42, 139, 52, 123, CONE_MACHINE},      // place 10
        {1, 42, 139, 52, 123, CONE_MACHINE},                      // 1 is a cone machine too
        {MACHINE_TYPE_SCOOP, 272, 105, 262, 89, SCOOP_MACHINE},   // place 4
        {MACHINE_TYPE_SCOOP, 277, 139, 267, 123, SCOOP_MACHINE},  // place 5
        {3, 277, 139, 267, 123, SCOOP_MACHINE},                   // 3 is a scoop machine too
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE("machine type " + std::to_string(c.machineType) + " at " +
                     std::to_string(c.x) + "," + std::to_string(c.y));
        MachineTimeBased machine(Screen(), c.machineType, c.x, c.y);
        ASSERT_NE(machine.GetProgressbar(), nullptr);
        // The bar sits 16 above the machine's centre, 10 to the right for a cone machine (48 gives
        // 58) and 10 to the left for a scoop machine (272 gives 262).
        EXPECT_EQ(machine.GetProgressbar()->GetX(), c.barX);
        EXPECT_EQ(machine.GetProgressbar()->GetY(), c.barY);

        // Types 0 and 1 lie below the scoop type and bake cones, while 2 and 3 add scoops. The
        // kind decides the options and whether a cone has to be given first.
        const bool cone = c.machineType < MACHINE_TYPE_SCOOP;
        if (cone) {
            AddOptions(machine, 0, 3);
            machine.GiveProduct(nullptr);
        } else {
            AddOptions(machine, 4, 7);
            machine.GiveProduct(Make({0}));
        }
        machine.startProcessProduct(cone ? INGREDIENT_CONE_2 : INGREDIENT_SCOOP_4);
        for (int frame = 0; frame < BUSY_FRAMES; ++frame) {
            machine.update();
        }
        Draw(machine);
        const SDL_Rect body = AreaOf(c.machineColour);
        EXPECT_EQ(body.x, c.x - MACHINE_SIZE / 2);
        EXPECT_EQ(body.y, c.y - MACHINE_SIZE / 2);
        EXPECT_EQ(body.w, MACHINE_SIZE);
        EXPECT_EQ(TimerShown(c.barX, c.barY), 8);
        if (cone) {
            EXPECT_TRUE(ShapeAt(INGREDIENT_CONE_2, c.barX, c.barY + 10));
        } else {
            EXPECT_TRUE(ShapeAt(INGREDIENT_CONE_1, c.barX, c.barY + 10));
            // The scoop stands on the cone, so its bottom is 12 higher: with the bar at y 89 the
            // cone's bottom is at 99 and the scoop's at 87.
            EXPECT_TRUE(ShapeAt(INGREDIENT_SCOOP_4, c.barX, c.barY + 10 - 12));
        }
    }
}

// The engine dispatches the key that starts the machine and then updates the
// actors in the same frame: frame 1 is the first update after the start.
TEST_F(MachineTimeBasedTest, ConeMachineBakesForEightyOneFramesFrameByFrame) {
    MachineTimeBased machine(Screen(), MACHINE_TYPE_CONE, 48, 105);
    AddOptions(machine, 0, 3);
    EXPECT_TRUE(machine.canProcessProduct(nullptr));
    machine.GiveProduct(nullptr);
    // Giving null to a cone machine leaves it empty. The product comes into being only in
    // startProcessProduct().
    EXPECT_TRUE(machine.IsEmpty());

    machine.startProcessProduct(INGREDIENT_CONE_2);
    EXPECT_TRUE(machine.IsBusy());
    ASSERT_NE(machine.PeekProduct(), nullptr);
    // The ingredient joins the list at the start, although its picture stays hidden until the run
    // is over. The list alone therefore does not say that a product is ready.
    EXPECT_EQ(machine.PeekProduct()->GetList(), List({1}));

    // Goes on for ten updates after the end, to show that a finished machine keeps its product and
    // its full bar. The checks inside are ASSERTs, so the first wrong frame ends the test.
    for (int frame = 1; frame <= BUSY_FRAMES + 10; ++frame) {
        machine.update();
        Draw(machine);
        const bool finished = frame >= BUSY_FRAMES;
        ASSERT_EQ(machine.IsBusy(), !finished) << "frame " << frame;
        ASSERT_FALSE(machine.IsEmpty()) << "frame " << frame;
        // Frames 1 to 10 show picture 0, frame 11 shows picture 1 and frame 81 picture 8. At frame
        // 91 the division gives 9, which the minimum holds at 8.
        ASSERT_EQ(TimerShown(58, 89), std::min(8, (frame - 1) / 10)) << "frame " << frame;
        // The cone appears only when the bar is full.
        if (finished) {
            ASSERT_TRUE(ShapeAt(INGREDIENT_CONE_2, 58, 99)) << "frame " << frame;
        } else {
            ASSERT_FALSE(ShapeDrawn(INGREDIENT_CONE_2)) << "frame " << frame;
        }
    }

    Product* cone = machine.GetProduct();
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->GetList(), List({1}));
    EXPECT_TRUE(machine.IsEmpty());
    EXPECT_FALSE(machine.IsBusy());
    EXPECT_EQ(machine.PeekProduct(), nullptr);
    // Handed over: bar and product are gone from the machine.
    Draw(machine);
    EXPECT_EQ(AreaOf(TIMER).w, 0);
    EXPECT_FALSE(ShapeDrawn(INGREDIENT_CONE_2));
    EXPECT_EQ(ChangedArea(Screen(), Pixel(BLACK)).w, MACHINE_SIZE);
    // The product was handed over above, so a second request gives null and not the same pointer
    // again.
    EXPECT_EQ(machine.GetProduct(), nullptr);
    delete cone;
}

TEST_F(MachineTimeBasedTest, ScoopMachineShowsTheConeAtOnceAndTheScoopWhenDone) {
    MachineTimeBased machine(Screen(), MACHINE_TYPE_SCOOP, 272, 105);
    AddOptions(machine, 4, 7);
    Product* cone = Make({0});
    machine.GiveProduct(cone);
    // The machine keeps the very object it was given, not a copy, which is why the same pointer
    // can be compared again at the end.
    EXPECT_EQ(machine.PeekProduct(), cone);
    EXPECT_FALSE(machine.IsEmpty());
    EXPECT_FALSE(machine.IsBusy());
    Draw(machine);
    EXPECT_TRUE(ShapeAt(INGREDIENT_CONE_1, 262, 99));
    EXPECT_EQ(AreaOf(TIMER).w, 0);  // not started yet

    machine.startProcessProduct(INGREDIENT_SCOOP_2);
    EXPECT_EQ(machine.PeekProduct()->GetList(), List({0, 5}));
    for (int frame = 1; frame <= BUSY_FRAMES; ++frame) {
        machine.update();
        Draw(machine);
        ASSERT_EQ(machine.IsBusy(), frame < BUSY_FRAMES) << "frame " << frame;
        ASSERT_TRUE(ShapeAt(INGREDIENT_CONE_1, 262, 99)) << "frame " << frame;
        // The cone was there from the start and stays visible, while the new scoop appears only
        // with update 81.
        ASSERT_EQ(ShapeDrawn(INGREDIENT_SCOOP_2), frame == BUSY_FRAMES) << "frame " << frame;
    }
    EXPECT_TRUE(ShapeAt(INGREDIENT_SCOOP_2, 262, 87));

    // The same product comes back, now the machine's no more.
    Product* done = machine.GetProduct();
    EXPECT_EQ(done, cone);
    EXPECT_EQ(done->GetList(), List({0, 5}));
    delete done;
}

TEST_F(MachineTimeBasedTest, DoubleConeGetsBothScoopsInTheOrderChosen) {
    MachineTimeBased machine(Screen(), MACHINE_TYPE_SCOOP, 277, 139);
    AddOptions(machine, 4, 7);
    machine.GiveProduct(Make({2}));
    // The second argument ends up ahead of the first: scoop 3 (6) and then scoop 1 (4) are passed,
    // and the list reads 2, 4, 6. Scoop 1 also gets the left position.
    machine.startProcessTwoIngredients(INGREDIENT_SCOOP_3, INGREDIENT_SCOOP_1);
    EXPECT_TRUE(machine.IsBusy());
    EXPECT_EQ(machine.PeekProduct()->GetList(), List({2, 4, 6}));
    // Stops after 80 updates, one short of the end, so that the single update further down can be
    // seen to finish the run.
    for (int frame = 1; frame < BUSY_FRAMES; ++frame) {
        machine.update();
    }
    EXPECT_TRUE(machine.IsBusy());
    Draw(machine);
    EXPECT_TRUE(ShapeAt(INGREDIENT_DOUBLE_CONE_1, 267, 133));
    EXPECT_FALSE(ShapeDrawn(INGREDIENT_SCOOP_1));
    EXPECT_FALSE(ShapeDrawn(INGREDIENT_SCOOP_3));
    machine.update();
    EXPECT_FALSE(machine.IsBusy());
    Draw(machine);
    // The two scoops stand 6 to either side of the bar's x of 267, at 261 and 273, both 12 above
    // the double cone's bottom at 133.
    EXPECT_TRUE(ShapeAt(INGREDIENT_SCOOP_1, 261, 121));  // first choice on the left
    EXPECT_TRUE(ShapeAt(INGREDIENT_SCOOP_3, 273, 121));
    delete machine.GetProduct();
}

struct AcceptCase {
    const char* name;
    // Tells a null pointer from a product with an empty list. Both have no ingredients, but they
    // are separate inputs to canProcessProduct().
    bool noProduct;
    std::vector<int> product;
    bool cone;   // a cone machine with options 0..3
    bool scoop;  // a scoop machine with options 4..7
};

TEST_F(MachineTimeBasedTest, WhatEachMachineAccepts) {
    const AcceptCase cases[] = {
        {"no product", true, {}, true, false},      {"empty product", false, {}, true, false},
        {"single cone", false, {0}, false, true},   {"other single cone", false, {1}, false, true},
        {"double cone", false, {2}, false, true},   {"low double cone", false, {3}, false, true},
        {"scoop", false, {0, 4}, false, false},     {"two scoops", false, {2, 4, 5}, false, false},
        {"cover", false, {0, 4, 8}, false, false},  {"topping", false, {0, 4, 12}, false, false},
        {"extra", false, {0, 4, 16}, false, false},
    };
    MachineTimeBased cone(Screen(), MACHINE_TYPE_CONE, 48, 105);
    AddOptions(cone, 0, 3);
    MachineTimeBased scoop(Screen(), MACHINE_TYPE_SCOOP, 272, 105);
    AddOptions(scoop, 4, 7);
    MachineTimeBased bareCone(Screen(), MACHINE_TYPE_CONE, 42, 139);
    MachineTimeBased bareScoop(Screen(), MACHINE_TYPE_SCOOP, 277, 139);
    // A level may offer only some variants; one is enough.
    MachineTimeBased oneScoop(Screen(), MACHINE_TYPE_SCOOP, 277, 139);
    oneScoop.addOption(INGREDIENT_SCOOP_2);
    for (const AcceptCase& c : cases) {
        // Offered only to canProcessProduct(), which takes a const pointer. It must not go to
        // GiveProduct(), because a machine deletes what it accepts and this one lives on the
        // stack.
        Product product;
        for (enIngredientType type : List(c.product)) {
            product.AddIngredient(type);
        }
        const Product* offered = c.noProduct ? nullptr : &product;
        // A cone machine takes null or an empty product, and a scoop machine takes a bare cone,
        // single or double. Once a scoop is on the cone, both refuse it.
        EXPECT_EQ(cone.canProcessProduct(offered), c.cone) << c.name;
        EXPECT_EQ(scoop.canProcessProduct(offered), c.scoop) << c.name;
        EXPECT_EQ(oneScoop.canProcessProduct(offered), c.scoop) << c.name;
        // Without options a machine takes nothing at all.
        EXPECT_FALSE(bareCone.canProcessProduct(offered)) << c.name;
        EXPECT_FALSE(bareScoop.canProcessProduct(offered)) << c.name;
    }
}

TEST_F(MachineTimeBasedTest, RefusedProductsStayWithTheCaller) {
    MachineTimeBased scoop(Screen(), MACHINE_TYPE_SCOOP, 272, 105);
    AddOptions(scoop, 4, 7);
    MachineTimeBased cone(Screen(), MACHINE_TYPE_CONE, 48, 105);
    AddOptions(cone, 0, 3);

    Product* withScoop = Make({0, 4});
    // GiveProduct() returns no result, so the caller learns of a refusal only by asking the
    // machine, here with IsEmpty(). The refused product remains the caller's to delete.
    scoop.GiveProduct(withScoop);
    EXPECT_TRUE(scoop.IsEmpty());
    scoop.GiveProduct(nullptr);
    EXPECT_TRUE(scoop.IsEmpty());

    Product* bareCone = Make({1});
    cone.GiveProduct(bareCone);
    EXPECT_TRUE(cone.IsEmpty());
    Draw(cone);
    EXPECT_FALSE(ShapeDrawn(INGREDIENT_CONE_2));
    delete withScoop;
    delete bareCone;
}

TEST_F(MachineTimeBasedTest, BusyOrFullMachineKeepsWhatItHas) {
    MachineTimeBased scoop(Screen(), MACHINE_TYPE_SCOOP, 272, 105);
    AddOptions(scoop, 4, 7);
    Product* first = Make({0});
    scoop.GiveProduct(first);
    scoop.startProcessProduct(INGREDIENT_SCOOP_1);
    // This is update 1, so the loop further down starts at 2 to reach 81 in all.
    scoop.update();

    // While busy: another cone is not taken and the product cannot be taken out.
    Product* second = Make({1});
    scoop.GiveProduct(second);
    EXPECT_EQ(scoop.PeekProduct(), first);
    // While the machine is busy, null does not mean that it is empty: PeekProduct() still shows
    // the cone.
    EXPECT_EQ(scoop.GetProduct(), nullptr);
    EXPECT_TRUE(scoop.IsBusy());
    for (int frame = 2; frame <= BUSY_FRAMES; ++frame) {
        scoop.update();
    }
    EXPECT_FALSE(scoop.IsBusy());
    EXPECT_EQ(scoop.PeekProduct()->GetList(), List({0, 4}));

    // Finished: the waiting product is not swapped for a new cone either.
    scoop.GiveProduct(second);
    EXPECT_EQ(scoop.PeekProduct(), first);
    Draw(scoop);
    EXPECT_TRUE(ShapeAt(INGREDIENT_CONE_1, 262, 99));
    EXPECT_FALSE(ShapeDrawn(INGREDIENT_CONE_2));
    EXPECT_EQ(TimerShown(262, 89), 8);  // a finished product waits under a full bar

    Product* out = scoop.GetProduct();
    EXPECT_EQ(out, first);
    // Emptied, the machine takes the second cone.
    scoop.GiveProduct(second);
    EXPECT_EQ(scoop.PeekProduct(), second);
    // Only the first product is deleted here. The second was accepted in the end, so the machine
    // deletes it when it goes out of scope.
    delete out;
}

TEST_F(MachineTimeBasedTest, GetProductOnAnIdleMachineGivesNothingAndHidesTheBar) {
    MachineTimeBased machine(Screen(), MACHINE_TYPE_CONE, 48, 105);
    AddOptions(machine, 0, 3);
    // No product was given before the start. A cone machine creates one itself in that case.
    machine.startProcessProduct(INGREDIENT_CONE_1);
    for (int frame = 1; frame <= BUSY_FRAMES; ++frame) {
        machine.update();
    }
    delete machine.GetProduct();
    EXPECT_EQ(machine.GetProduct(), nullptr);
    EXPECT_FALSE(machine.GetProgressbar()->IsVisible());
    Draw(machine);
    EXPECT_EQ(AreaOf(TIMER).w, 0);

    // The next cone starts from the empty picture.
    machine.startProcessProduct(INGREDIENT_CONE_1);
    machine.update();
    Draw(machine);
    // The first run left the bar at picture 8. Picture 0 after one update shows that the count
    // begins again with each start.
    EXPECT_EQ(TimerShown(58, 89), 0);
    EXPECT_EQ(machine.PeekProduct()->GetList(), List({0}));
}

TEST_F(MachineTimeBasedTest, ConeMachineUsesAnEmptyProductItIsGiven) {
    int deleted = 0;
    CountedProduct* empty = new CountedProduct(&deleted);
    {
        MachineTimeBased machine(Screen(), MACHINE_TYPE_CONE, 48, 105);
        AddOptions(machine, 0, 3);
        machine.GiveProduct(empty);
        EXPECT_EQ(machine.PeekProduct(), empty);
        machine.startProcessProduct(INGREDIENT_DOUBLE_CONE_2);
        // A product that is already there is filled instead of being replaced by a new one, so the
        // pointer stays the same and nothing leaks.
        EXPECT_EQ(machine.PeekProduct(), empty);
        EXPECT_EQ(empty->GetList(), List({3}));
    }
    // Read after the inner scope has closed, when the machine's destructor has run.
    EXPECT_EQ(deleted, 1);
}

// Each held product is deleted by the machine exactly once, and never after
// it has been handed over or refused.
TEST_F(MachineTimeBasedTest, DestroyedMachineDeletesOnlyWhatItHolds) {
    // How far each case goes before the machine is destroyed. The conditions below build on each
    // other: a finished product has also been started, and a handed over one has also been
    // finished.
    enum Stage { LOADED, PROCESSING, FINISHED, HANDED_OVER, REFUSED };
    struct Case {
        const char* name;
        Stage stage;
        int deletedByMachine;
    };
    const Case cases[] = {
        {"loaded", LOADED, 1},           {"processing", PROCESSING, 1}, {"finished", FINISHED, 1},
        {"handed over", HANDED_OVER, 0}, {"refused", REFUSED, 0},
    };
    for (const Case& c : cases) {
        int deleted = 0;
        CountedProduct* product = new CountedProduct(&deleted);
        // A lone scoop is not a bare cone, so the scoop machine refuses it. The other cases start
        // with a cone that it accepts.
        product->AddIngredient(c.stage == REFUSED ? INGREDIENT_SCOOP_1 : INGREDIENT_CONE_1);
        Product* handedOver = nullptr;
        MachineTimeBased* machine = new MachineTimeBased(Screen(), MACHINE_TYPE_SCOOP, 272, 105);
        AddOptions(*machine, 4, 7);
        machine->GiveProduct(product);
        if (c.stage != LOADED && c.stage != REFUSED) {
            machine->startProcessProduct(INGREDIENT_SCOOP_1);
            machine->update();
        }
        if (c.stage == FINISHED || c.stage == HANDED_OVER) {
            for (int frame = 2; frame <= BUSY_FRAMES; ++frame) {
                machine->update();
            }
        }
        if (c.stage == HANDED_OVER) {
            handedOver = machine->GetProduct();
            EXPECT_EQ(handedOver, product) << c.name;
        }
        delete machine;
        EXPECT_EQ(deleted, c.deletedByMachine) << c.name;
        // For a handed over or refused product the count is still 0 here, and the test deletes it
        // itself. The count of 1 afterwards confirms a single deletion.
        if (c.deletedByMachine == 0) {
            delete product;
            EXPECT_EQ(deleted, 1) << c.name;
        }
    }

    // A cone baked by the machine is the machine's to delete until handed over.
    MachineTimeBased* baking = new MachineTimeBased(Screen(), MACHINE_TYPE_CONE, 48, 105);
    AddOptions(*baking, 0, 3);
    baking->startProcessProduct(INGREDIENT_CONE_1);
    baking->update();
    delete baking;  // LeakSanitizer holds the machine to it
}

TEST_F(MachineTimeBasedTest, HighlightLiesOverTheMachineAndUnderBarAndProduct) {
    MachineTimeBased machine(Screen(), MACHINE_TYPE_CONE, 48, 105);
    AddOptions(machine, 0, 3);
    // 48 - 22 = 26, a column where the ring covers the machine's full height.
    const int left = 48 - MACHINE_SIZE / 2;  // the ring's outer column
    Draw(machine);
    EXPECT_TRUE(Is(left, 105, CONE_MACHINE));
    EXPECT_EQ(AreaOf(CONE_HIGHLIGHT).w, 0);

    machine.highlight();
    EXPECT_TRUE(machine.IsHighlighted());
    Draw(machine);
    EXPECT_TRUE(Is(left, 105, CONE_HIGHLIGHT));  // over the machine
    // The centre is 22 pixels into the picture, inside the magenta area from 8 to 36.
    EXPECT_TRUE(Is(48, 105, CONE_MACHINE));      // the machine shows through the ring
    const SDL_Rect ring = AreaOf(CONE_HIGHLIGHT);
    EXPECT_EQ(ring.x, left);
    EXPECT_EQ(ring.w, MACHINE_SIZE);

    // The bar lies in the ring's top band, the cone over the bar.
    machine.startProcessProduct(INGREDIENT_CONE_2);
    for (int frame = 1; frame <= BUSY_FRAMES; ++frame) {
        machine.update();
    }
    Draw(machine);
    EXPECT_EQ(TimerShown(58, 89), 8);
    const SDL_Rect bar = AreaOf(TIMER);
    EXPECT_EQ(bar.h, TIMER_HEIGHT);
    // The left end of the bar is at x 47, 21 columns into the picture, and y 89 is row 6 of it.
    // That row belongs to the 8 pixel thick ring, so without the bar the highlight colour would be
    // here.
    EXPECT_TRUE(Is(58 - bar.w / 2, 89, TIMER));  // over the ring and the machine
    const Uint32 cone = ingredientColour[GetIngredientImages(false)[INGREDIENT_CONE_2]];
    // The cone's bottom is at 99, so its picture has to be at least 10 tall to reach the bar's
    // middle row at 89.
    EXPECT_TRUE(Is(58, 89, cone));  // the cone over the bar

    machine.dehighlight();
    EXPECT_FALSE(machine.IsHighlighted());
    Draw(machine);
    EXPECT_EQ(AreaOf(CONE_HIGHLIGHT).w, 0);
    EXPECT_TRUE(Is(left, 105, CONE_MACHINE));
    delete machine.GetProduct();
}

TEST_F(MachineTimeBasedTest, HighlightThroughTheMachineBase) {
    MachineTimeBased machine(Screen(), MACHINE_TYPE_SCOOP, 272, 105);
    // The calls go through base pointers while the results are read from the machine itself, so
    // they show that the base classes reach this machine's own versions.
    Machine* asMachine = &machine;
    Actor* asActor = &machine;
    asMachine->highlight();
    EXPECT_TRUE(machine.IsHighlighted());
    asActor->dehighlight();
    EXPECT_FALSE(machine.IsHighlighted());
    asActor->highlight();
    Draw(machine);
    EXPECT_EQ(AreaOf(SCOOP_HIGHLIGHT).w, MACHINE_SIZE);
    asMachine->addOption(INGREDIENT_SCOOP_1);
    EXPECT_EQ(machine.getOptions(), List({4}));
    Product cone;
    cone.AddIngredient(INGREDIENT_CONE_1);
    EXPECT_TRUE(asMachine->canProcessProduct(&cone));
}

// Which files they are, and that they load, the asset test checks.
TEST_F(MachineTimeBasedTest, TypesOneAndThreeLookLikeZeroAndTwo) {
    for (bool highlight : {false, true}) {
        const char* cone = MachineTimeBased::ImagePath(MACHINE_TYPE_CONE, highlight);
        const char* scoop = MachineTimeBased::ImagePath(MACHINE_TYPE_SCOOP, highlight);
        // Checked first because two null strings count as equal in EXPECT_STREQ, and the
        // comparisons below would then pass without any path.
        ASSERT_NE(cone, nullptr);
        ASSERT_NE(scoop, nullptr);
        EXPECT_STRNE(cone, scoop);
        EXPECT_STREQ(MachineTimeBased::ImagePath(1, highlight), cone);
        EXPECT_STREQ(MachineTimeBased::ImagePath(3, highlight), scoop);
    }
    // One value below the known types 0 to 3 and several above them. None has a picture with or
    // without highlight.
    for (int type : {-1, 4, 5, 6, 7}) {
        EXPECT_EQ(MachineTimeBased::ImagePath(type, false), nullptr) << type;
        EXPECT_EQ(MachineTimeBased::ImagePath(type, true), nullptr) << type;
    }
}

TEST_F(MachineTimeBasedTest, UnknownTypeHasNoPicturesButStillWorks) {
    // Drops what the setup printed, so that the exact comparison below sees only the constructor's
    // message.
    Out();
    MachineTimeBased machine(Screen(), MACHINE_TYPE_COVER, 100, 100);
    EXPECT_EQ(Out(), "ERROR: non existing time based machine!!!\n");
    machine.highlight();
    Draw(machine);
    // Neither a body nor a highlight picture exists for this type, so even a highlighted machine
    // leaves the screen black.
    EXPECT_EQ(ChangedArea(Screen(), Pixel(BLACK)).w, 0);
    machine.addOption(INGREDIENT_CONE_1);
    machine.startProcessProduct(INGREDIENT_CONE_1);
    for (int frame = 1; frame <= BUSY_FRAMES; ++frame) {
        machine.update();
    }
    Draw(machine);
    // Without a known kind the bar is not moved sideways: it stays at x 100 and only the 16
    // upwards apply, giving y 84. The cone stands 10 below that, at 94.
    EXPECT_EQ(TimerShown(100, 84), 8);
    EXPECT_TRUE(ShapeAt(INGREDIENT_CONE_1, 100, 94));
}

using MachineTimeBasedDeathTest = MachineTimeBasedTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is why this test
// uses the alias instead of the fixture's own name.
TEST_F(MachineTimeBasedDeathTest, TwoScoopsNeedAProduct) {
    MachineTimeBased machine(Screen(), MACHINE_TYPE_SCOOP, 272, 105);
    // No product was given, so there is nothing to put the scoops on. The call runs in a child
    // process, which has to die with a message that matches the pattern, while the test process
    // carries on.
    EXPECT_DEATH(machine.startProcessTwoIngredients(INGREDIENT_SCOOP_1, INGREDIENT_SCOOP_2),
                 "this->pProduct");
}

}  // namespace
