/*
 * Exercises the machines that add a cover, topping or extra, both by what they draw and by which
 * products they accept. The fixture writes small pictures into a scratch folder and makes that the
 * working directory, so the machine's relative paths lead to them. Drawing tests clear the screen
 * to black, call show() and examine the changed area and single pixels. Acceptance tests fill the
 * option list and then ask about products built from ingredient numbers. Printed diagnostics are
 * captured throughout, and some tests compare them literally.
 */
#include "machineinstant.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "picturecache.h"
#include "product.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

// An odd size gives the picture a true middle pixel: 41 / 2 is 20, so it reaches 20 pixels to
// either side of its position.
const int MACHINE_SIZE = 41;
const int HIGHLIGHT_RING = 4;
const Uint32 BLACK = 0x000000;
// Paints the middle of the highlight pictures. The highlight test relies on this colour being left
// out when the picture is drawn.
const Uint32 MAGENTA = 0xFF00FF;

struct Kind {
    int machineType;
    Uint32 machineColour;
    Uint32 highlightColour;
    int firstOption, lastOption;  // what the engine offers on the fullest level
};

// The six colours differ from one another and from black and magenta, so a single pixel tells
// which picture was drawn and no drawn pixel passes for background.
const Kind kinds[] = {
    {MACHINE_TYPE_COVER, 0xFF0000, 0x00FF00, 8, 11},
    {MACHINE_TYPE_TOPPING, 0x800000, 0x008000, 12, 15},
    {MACHINE_TYPE_EXTRA, 0x000080, 0x00FFFF, 16, 16},
};

// Lets the tables use plain numbers: 0 to 3 are cones, 4 to 7 scoops, 8 to 11 covers, 12 to 15
// toppings and 16 the extra.
std::vector<enIngredientType> List(const std::vector<int>& types) {
    std::vector<enIngredientType> list;
    for (int type : types) {
        list.push_back(static_cast<enIngredientType>(type));
    }
    return list;
}

// Both ends are included, so 8 to 11 adds four options and 16 to 16 adds one.
void AddOptions(MachineInstant& machine, int from, int to) {
    for (int type = from; type <= to; ++type) {
        machine.addOption(static_cast<enIngredientType>(type));
    }
}

// Fixture pictures in a scratch folder: each machine a solid square of its own
// colour, each highlight a ring of another colour with a transparent middle.
class MachineInstantTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::CaptureTrace();
        // The folder has to exist before the pictures are written into it.
        std::filesystem::create_directories(dir.Path() + "/assets/osd");
        for (const Kind& kind : kinds) {
            const Uint32 body = kind.machineColour;
            WriteBmp(dir.Path() + "/" + MachineInstant::ImagePath(kind.machineType, false),
                     MACHINE_SIZE, MACHINE_SIZE, [body](int, int) { return body; });
            const Uint32 ring = kind.highlightColour;
            WriteBmp(dir.Path() + "/" + MachineInstant::ImagePath(kind.machineType, true),
                     MACHINE_SIZE, MACHINE_SIZE, [ring](int x, int y) {
                         // The last transparent column and row is 41 - 1 - 4 = 36. The ring
                         // therefore covers 0 to 3 and 37 to 40, and the middle 4 to 36.
                         const int far = MACHINE_SIZE - 1 - HIGHLIGHT_RING;
                         const bool inside =
                             x >= HIGHLIGHT_RING && y >= HIGHLIGHT_RING && x <= far && y <= far;
                         return inside ? MAGENTA : ring;
                     });
        }
    }
    // The diagnostics would drown the log; they come back when a test fails.
    void TearDown() override {
        // Moves whatever was printed since the last call into the log, so that a failure report
        // has the final lines too.
        Out();
        if (HasFailure()) {
            std::cerr << log;
        }
        // Out() started a new capture, and this ends it before the next test.
        testsupport::TakeTrace();
    }

    // What was printed since the last call.
    std::string Out() {
        // Taking the text ends the capture, so it is started again at once. The copy in log keeps
        // the full history even when a test discards the returned part.
        std::string out = testsupport::TakeTrace();
        testsupport::CaptureTrace();
        log += out;
        return out;
    }

    SDL_Surface* Screen() { return screen.Get(); }
    Uint32 Pixel(Uint32 rgb) { return MapRgb(Screen(), rgb); }
    // The machine's show() on a black screen; returns everything it drew.
    SDL_Rect Draw(MachineInstant& machine) {
        // Clearing first means that earlier drawings cannot count towards the changed area. If the
        // machine draws nothing, the returned width is 0.
        Fill(Screen(), 0, 0, 0);
        machine.show();
        return ChangedArea(Screen(), Pixel(BLACK));
    }
    // Whether the screen pixel is exactly the picture colour rgb (compared in the screen format).
    bool Is(int x, int y, Uint32 rgb) { return IsExactly(Screen(), x, y, rgb); }

    // The order of these members matters: dir must be constructed before there, which takes its
    // path. Destruction runs in reverse, so there goes before the folder it points into.
    ScopedScreen screen;
    TempDir dir;
    ScopedChdir there{dir.Path()};
    std::string log;
};

// Which files they are, and that they load, the asset test checks.
TEST_F(MachineInstantTest, OnlyTheCoverToppingAndExtraMachinesHavePictures) {
    // The range reaches past the three picture types on both sides and includes a negative number;
    // outside them the path must be null, not an empty string.
    for (int type = -1; type <= 7; ++type) {
        const bool instant = type >= MACHINE_TYPE_COVER && type <= MACHINE_TYPE_EXTRA;
        EXPECT_EQ(MachineInstant::ImagePath(type, false) != nullptr, instant) << type;
        EXPECT_EQ(MachineInstant::ImagePath(type, true) != nullptr, instant) << type;
    }
}

TEST_F(MachineInstantTest, EachKindStandsOnItsPlaceShowingOnlyItsPicture) {
    const int places[][2] = {{42, 180}, {267, 178}, {90, 185}};  // places 9, 6 and 8
    for (int i = 0; i < 3; ++i) {
        const Kind& kind = kinds[i];
        SCOPED_TRACE("machine type " + std::to_string(kind.machineType));
        const int x = places[i][0], y = places[i][1];
        MachineInstant machine(Screen(), kind.machineType, x, y);
        EXPECT_EQ(machine.GetActorType(), ACTOR_MACHINE_INSTANT);
        EXPECT_EQ(machine.GetMachineType(), kind.machineType);
        EXPECT_EQ(machine.GetX(), x);
        EXPECT_EQ(machine.GetY(), y);
        EXPECT_FALSE(machine.IsLeaving());
        EXPECT_FALSE(machine.IsFinished());
        EXPECT_FALSE(machine.IsHighlighted());
        EXPECT_EQ(machine.AddsAtOnce(), kind.machineType == MACHINE_TYPE_EXTRA);
        EXPECT_TRUE(machine.getOptions().empty());

        const SDL_Rect drawn = Draw(machine);
        // The position is the centre of the picture. At x = 42 the drawing starts at 22 and, being
        // 41 wide, ends at 62.
        EXPECT_EQ(drawn.x, x - MACHINE_SIZE / 2);
        EXPECT_EQ(drawn.y, y - MACHINE_SIZE / 2);
        EXPECT_EQ(drawn.w, MACHINE_SIZE);
        EXPECT_EQ(drawn.h, MACHINE_SIZE);
        EXPECT_TRUE(Is(x, y, kind.machineColour));
        // The leftmost column lies in the ring area, so it would show the highlight colour if the
        // highlight were drawn unasked.
        EXPECT_TRUE(Is(x - MACHINE_SIZE / 2, y, kind.machineColour));

        // Nothing changes with time.
        SDL_Surface* before = Snapshot(Screen());
        for (int frame = 0; frame < 100; ++frame) {
            machine.update();
        }
        Draw(machine);
        EXPECT_TRUE(SamePixels(before, Screen()));
        SDL_FreeSurface(before);
    }
}

TEST_F(MachineInstantTest, HighlightLiesOverTheMachineWhileTheCursorIsOnIt) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE("machine type " + std::to_string(kind.machineType));
        MachineInstant machine(Screen(), kind.machineType, 160, 120);
        const int left = 160 - MACHINE_SIZE / 2;

        machine.highlight();
        EXPECT_TRUE(machine.IsHighlighted());
        const SDL_Rect drawn = Draw(machine);
        // The highlight has the same size and place as the machine, so the drawn area does not
        // grow.
        EXPECT_EQ(drawn.w, MACHINE_SIZE);
        EXPECT_TRUE(Is(left, 120, kind.highlightColour));  // the ring over the machine
        EXPECT_TRUE(Is(160, 120, kind.machineColour));     // the machine through its middle

        machine.dehighlight();
        EXPECT_FALSE(machine.IsHighlighted());
        Draw(machine);
        EXPECT_TRUE(Is(left, 120, kind.machineColour));

        // The engine also reaches it as a Machine and as an Actor.
        Machine* asMachine = &machine;
        asMachine->highlight();
        Draw(machine);
        EXPECT_TRUE(Is(left, 120, kind.highlightColour));
        Actor* asActor = &machine;
        // The machine is still highlighted from the step before. Switching it off first makes the
        // ring below the work of the next call through Actor.
        asActor->dehighlight();
        asActor->highlight();
        Draw(machine);
        EXPECT_TRUE(Is(left, 120, kind.highlightColour));
    }
}

TEST_F(MachineInstantTest, OptionsKeepTheirOrder) {
    MachineInstant machine(Screen(), MACHINE_TYPE_TOPPING, 267, 178);
    Machine* asMachine = &machine;
    // The order 3, 1, 4 is neither ascending nor descending, so sorting or prepending would both
    // show up in the result.
    asMachine->addOption(INGREDIENT_TOPPING_3);
    machine.addOption(INGREDIENT_TOPPING_1);
    machine.addOption(INGREDIENT_TOPPING_4);
    EXPECT_EQ(machine.getOptions(), List({14, 12, 15}));
}

// noProduct stands for a null pointer, which is a different case from a product with an empty
// ingredient list. The last three flags are the expected answers of the three machines.
struct AcceptCase {
    const char* name;
    bool noProduct;
    std::vector<int> product;
    bool cover, topping, extra;
};

// Nothing is accepted before there is a scoop. After that a machine may add its family only if
// neither that family nor a later one is present, while earlier ones may be skipped: {0, 4, 12}
// has no cover, still takes an extra, but can no longer take a cover.
TEST_F(MachineInstantTest, WhatEachMachineAcceptsAfterEachFamily) {
    const AcceptCase cases[] = {
        {"no product", true, {}, false, false, false},
        {"empty product", false, {}, false, false, false},
        {"single cone", false, {0}, false, false, false},
        {"double cone", false, {2}, false, false, false},
        {"scoop", false, {0, 4}, true, true, true},
        {"two scoops", false, {2, 4, 5}, true, true, true},
        {"cover", false, {0, 4, 8}, false, true, true},
        {"cover on a double cone", false, {3, 6, 7, 11}, false, true, true},
        {"topping", false, {0, 4, 12}, false, false, true},
        {"cover and topping", false, {0, 4, 8, 12}, false, false, true},
        {"full double cone", false, {2, 4, 6, 9, 13}, false, false, true},
        {"extra", false, {0, 4, 16}, false, false, false},
        {"extra on everything", false, {0, 4, 8, 12, 16}, false, false, false},
    };
    MachineInstant cover(Screen(), MACHINE_TYPE_COVER, 42, 180);
    AddOptions(cover, 8, 11);
    MachineInstant topping(Screen(), MACHINE_TYPE_TOPPING, 267, 178);
    AddOptions(topping, 12, 15);
    MachineInstant extra(Screen(), MACHINE_TYPE_EXTRA, 90, 185);
    AddOptions(extra, 16, 16);
    // Early levels offer only some variants; one is enough.
    MachineInstant someCovers(Screen(), MACHINE_TYPE_COVER, 42, 180);
    // This machine must give the same answers as the one with all four covers, since the verdict
    // depends on the family and not on the variant.
    someCovers.addOption(INGREDIENT_COVER_2);
    // These never get an option, so even a product that suits their type must be refused.
    MachineInstant bare[] = {{Screen(), MACHINE_TYPE_COVER, 42, 180},
                             {Screen(), MACHINE_TYPE_TOPPING, 267, 178},
                             {Screen(), MACHINE_TYPE_EXTRA, 90, 185}};
    for (const AcceptCase& c : cases) {
        Product product;
        for (enIngredientType type : List(c.product)) {
            product.AddIngredient(type);
        }
        const Product* offered = c.noProduct ? nullptr : &product;
        EXPECT_EQ(cover.canProcessProduct(offered), c.cover) << c.name;
        EXPECT_EQ(someCovers.canProcessProduct(offered), c.cover) << c.name;
        EXPECT_EQ(topping.canProcessProduct(offered), c.topping) << c.name;
        EXPECT_EQ(extra.canProcessProduct(offered), c.extra) << c.name;
        // A machine without options refuses everything.
        for (MachineInstant& machine : bare) {
            EXPECT_FALSE(machine.canProcessProduct(offered))
                << c.name << ", bare machine type " << machine.GetMachineType();
        }
    }
}

TEST_F(MachineInstantTest, AnyOneOptionThatFitsIsEnough) {
    Product topped;
    for (enIngredientType type : List({0, 4, 12})) {
        topped.AddIngredient(type);
    }
    // Only the extra fits on a topping, wherever it stands in the list.
    const std::vector<int> optionLists[] = {{8, 16}, {16, 8}, {8, 16, 9}};
    for (const std::vector<int>& options : optionLists) {
        MachineInstant machine(Screen(), MACHINE_TYPE_EXTRA, 90, 185);
        for (enIngredientType type : List(options)) {
            machine.addOption(type);
        }
        EXPECT_TRUE(machine.canProcessProduct(&topped))
            << ::testing::PrintToString(machine.getOptions());
    }
    // Counterpart with several options of which none fits, so the answer must be false.
    MachineInstant covers(Screen(), MACHINE_TYPE_COVER, 42, 180);
    AddOptions(covers, 8, 11);
    EXPECT_FALSE(covers.canProcessProduct(&topped));
}

TEST_F(MachineInstantTest, AcceptanceCheckNamesTheNumberOfOptions) {
    MachineInstant cover(Screen(), MACHINE_TYPE_COVER, 42, 180);
    AddOptions(cover, 8, 10);
    Product product;
    product.AddIngredient(INGREDIENT_CONE_1);
    product.AddIngredient(INGREDIENT_SCOOP_1);
    // Discards what was printed so far, because the check below expects its text at position 0.
    Out();
    EXPECT_TRUE(cover.canProcessProduct(&product));
    // The printed number counts the machine's options 8, 9 and 10, not the product's ingredients,
    // of which there are two.
    EXPECT_EQ(Out().find("checking if machine instant can process product...\n"
                         "numIngr = 3\n"),
              0u);
    Product cone;
    cone.AddIngredient(INGREDIENT_CONE_1);
    EXPECT_FALSE(cover.canProcessProduct(&cone));

    // Asking never changes the product: the engine adds the ingredient itself.
    EXPECT_EQ(product.GetList(), List({0, 4}));
}

TEST_F(MachineInstantTest, UnknownTypeHasNoPictures) {
    Out();
    // Allocated with new so that destroying a machine without pictures is an explicit last step of
    // the test.
    MachineInstant* machine = new MachineInstant(Screen(), MACHINE_TYPE_SCOOP, 160, 120);
    EXPECT_EQ(Out(), "ERROR: non existing instant machine!!!\n");
    EXPECT_FALSE(machine->AddsAtOnce());
    EXPECT_EQ(Draw(*machine).w, 0);
    machine->highlight();
    // The flag changes even though there is no highlight picture to draw.
    EXPECT_TRUE(machine->IsHighlighted());
    EXPECT_EQ(Draw(*machine).w, 0);
    machine->dehighlight();
    machine->update();
    EXPECT_EQ(Draw(*machine).w, 0);
    delete machine;
}

TEST_F(MachineInstantTest, MissingPicturesDrawNothing) {
    TempDir empty;
    // Moves the working directory to a folder without pictures, so the relative paths find no
    // file. A valid type with missing files must behave like one without pictures when shown.
    ScopedChdir inEmpty(empty.Path());
    MachineInstant machine(Screen(), MACHINE_TYPE_EXTRA, 90, 185);
    machine.highlight();
    EXPECT_EQ(Draw(machine).w, 0);
}

TEST_F(MachineInstantTest, DestroyedMachineReleasesItsPictures) {
    // Each machine releases both pictures exactly once, in every state: their
    // reference counts come back to where they were (the sanitizer build also
    // sees any use after that).
    for (const Kind& kind : kinds) {
        // The test holds references of its own, so the surfaces stay alive after the machine is
        // deleted and their refcount can still be read.
        SDL_Surface* pictures[2] = {
            PictureCache::Acquire(MachineInstant::ImagePath(kind.machineType, false)),
            PictureCache::Acquire(MachineInstant::ImagePath(kind.machineType, true))};
        ASSERT_NE(pictures[0], nullptr) << kind.machineType;
        ASSERT_NE(pictures[1], nullptr) << kind.machineType;
        // Taken after the test's own references were added, so any difference later comes from the
        // machine alone.
        const int counts[2] = {pictures[0]->refcount, pictures[1]->refcount};
        for (bool highlighted : {false, true}) {
            Actor* actor = new MachineInstant(Screen(), kind.machineType, 160, 120);
            if (highlighted) {
                actor->highlight();
            }
            actor->show();
            // Deleting through Actor, and through Machine further down, reaches the machine's own
            // cleanup only with a virtual destructor; otherwise the counts would stay too high.
            delete actor;
            EXPECT_EQ(pictures[0]->refcount, counts[0]) << kind.machineType;
            EXPECT_EQ(pictures[1]->refcount, counts[1]) << kind.machineType;
        }
        Machine* machine = new MachineInstant(Screen(), kind.machineType, 160, 120);
        machine->addOption(static_cast<enIngredientType>(kind.firstOption));
        delete machine;
        EXPECT_EQ(pictures[0]->refcount, counts[0]) << kind.machineType;
        // Gives back the test's own references from the start of the loop.
        SDL_FreeSurface(pictures[0]);
        SDL_FreeSurface(pictures[1]);
    }
}

}  // namespace
