#include "gamescene.h"

#include <gtest/gtest.h>

#include <string>

#include "countingseed.h"
#include "customer.h"
#include "floattext.h"
#include "hud.h"
#include "machineinstant.h"
#include "machinetimebased.h"
#include "player.h"
#include "product.h"
#include "randomseed.h"
#include "score.h"
#include "selector.h"
#include "soundplayer.h"
#include "testsupport.h"
#include "trace.h"

using namespace testsupport;

namespace {

// The real scene on a dummy screen and audio device, in the build tree.
class GameengineTest : public SceneTest {
  protected:
    // A customer who has come in, not ordered yet, and is not walking away.
    bool WaitingAt(int place) {
        const auto* customer = dynamic_cast<const Customer*>(scene::GetPlace(place)->pActor);
        return customer && !customer->HasOrdered() && !customer->IsLeaving();
    }
    template <class T>
    T* ActorAt(int place) {
        return static_cast<T*>(scene::GetPlace(place)->pActor);
    }
    Product* Held() { return scene::GetPlayer()->GetProduct(); }
    std::vector<enIngredientType> HeldList() {
        return Held() ? Held()->GetList() : std::vector<enIngredientType>();
    }
    // Makes a single-cone order of level 0 and hands it over.
    void ServeLevelZeroOrder(int customerPlace) {
        const std::vector<enIngredientType> order =
            ActorAt<Customer>(customerPlace)->GetOrder()->GetList();
        ASSERT_EQ(order.size(), 2u);
        Touch(10);  // empty hands at the cone machine: the selector opens
        ASSERT_TRUE(scene::IsSelectorVisible());
        Choose(order[0]);
        WaitFor(10);
        Touch(10);
        ASSERT_EQ(HeldList(), std::vector<enIngredientType>{order[0]});
        Touch(5);
        ASSERT_TRUE(scene::IsSelectorVisible());
        Choose(order[1]);
        WaitFor(5);
        Touch(5);
        ASSERT_EQ(HeldList(), order);
        Touch(customerPlace);
    }
};

TEST_F(GameengineTest, LevelZeroLayout) {
    Start(0);
    for (int i = 0; i < placesCount; ++i) {
        const bool expected = i == 5 || i == 7 || i == 10;
        EXPECT_EQ(scene::GetPlace(i)->pActor != nullptr, expected) << "place " << i;
    }
    auto* cone = ActorAt<MachineTimeBased>(10);
    EXPECT_EQ(cone->GetActorType(), ACTOR_MACHINE_TIME_BASED);
    EXPECT_EQ(cone->getOptions(),
              (std::vector<enIngredientType>{INGREDIENT_CONE_1, INGREDIENT_CONE_2}));
    EXPECT_TRUE(cone->IsHighlighted());
    EXPECT_EQ(ActorAt<MachineTimeBased>(5)->getOptions(),
              (std::vector<enIngredientType>{INGREDIENT_SCOOP_1, INGREDIENT_SCOOP_2}));
    EXPECT_EQ(ActorAt<Actor>(7)->GetActorType(), ACTOR_TRASHCAN);
    EXPECT_EQ(CursorPlace(), 10);
    EXPECT_EQ(scene::GetPlayer()->GetX(), 89);
    EXPECT_EQ(scene::GetPlayer()->GetY(), 172);
    EXPECT_EQ(scene::GetPlayer()->GetFacing(), 0);
    EXPECT_EQ(scene::GetLevelFrames(), 3000);
    EXPECT_STREQ(Hud::GetText(HUD_TEXT_END_TIME), "10:00");
    EXPECT_STREQ(Hud::GetText(HUD_TEXT_GOAL), "6");
    EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(GameengineTest, FullShopHasEveryMachineWithItsOffer) {
    Start(16);
    const std::pair<int, std::vector<int>> expected[] = {
        {11, {0, 1, 2, 3}},  {10, {0, 1, 2, 3}},    {4, {4, 5, 6, 7}}, {5, {4, 5, 6, 7}},
        {9, {8, 9, 10, 11}}, {6, {12, 13, 14, 15}}, {8, {16}},
    };
    for (const auto& e : expected) {
        const auto* machine = dynamic_cast<Machine*>(scene::GetPlace(e.first)->pActor);
        ASSERT_NE(machine, nullptr) << e.first;
        std::vector<int> options;
        for (enIngredientType t : machine->getOptions()) {
            options.push_back(t);
        }
        EXPECT_EQ(options, e.second) << "place " << e.first;
    }
}

TEST_F(GameengineTest, CursorKeysOnLevelZero) {
    Start(0);
    struct Case {
        GameKey key;
        int from;
        int to;
    };
    // Without customers: right to the scoop machine, left nowhere new, down
    // past the empty front places to the trash can, up round to the scoop
    // machine; from the trash can up (wanting 3) searches back round to 10.
    const Case cases[] = {
        {GAMEKEY_RIGHT, 10, 5}, {GAMEKEY_LEFT, 10, 10},   {GAMEKEY_DOWN, 10, 7},
        {GAMEKEY_UP, 10, 5},    {GAMEKEY_SELECT, 10, 10}, {GAMEKEY_UP, 7, 10},
        {GAMEKEY_LEFT, 5, 10},  {GAMEKEY_LEFT, 7, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moveCursor(c.key, scene::GetPlace(c.from)), scene::GetPlace(c.to))
            << "key " << c.key << " from " << c.from;
    }
    Frame(GAMEKEY_DOWN);
    EXPECT_EQ(CursorPlace(), 7);
    EXPECT_FALSE(ActorAt<MachineTimeBased>(10)->IsHighlighted());
}

TEST_F(GameengineTest, CursorSkipsACustomerWalkingAway) {
    harness::CountSeedsFrom(1);
    Start(10);
    // Nobody is served: sooner or later a customer runs out of patience.
    int leaving = -1;
    for (int i = 0; i < 8000 && leaving < 0; ++i) {
        Frame();
        for (int place : customerPlaces) {
            const Actor* actor = scene::GetPlace(place)->pActor;
            if (actor && actor->IsLeaving()) {
                leaving = place;
            }
        }
    }
    ASSERT_GE(leaving, 0);
    // From every place a key may start on, no key leads to the customer who
    // walks away, nor to an empty place; the search goes on past them.
    int searchedPast = 0;
    for (int from = 0; from < placesCount; ++from) {
        const Actor* here = scene::GetPlace(from)->pActor;
        if (!here || here->IsLeaving()) {
            continue;
        }
        for (GameKey key : {GAMEKEY_UP, GAMEKEY_DOWN, GAMEKEY_LEFT, GAMEKEY_RIGHT}) {
            const Place* to = moveCursor(key, scene::GetPlace(from));
            if (!to) {
                continue;
            }
            ASSERT_NE(to->pActor, nullptr) << "key " << key << " from " << from;
            EXPECT_FALSE(to->pActor->IsLeaving()) << "key " << key << " from " << from;
            const Place* wanted =
                scene::GetPlace(key == GAMEKEY_UP     ? scene::GetPlace(from)->up
                                : key == GAMEKEY_DOWN ? scene::GetPlace(from)->down
                                : key == GAMEKEY_LEFT ? scene::GetPlace(from)->left
                                                      : scene::GetPlace(from)->right);
            searchedPast += wanted == scene::GetPlace(leaving);
        }
    }
    EXPECT_GT(searchedPast, 0) << "no key wanted the place of the customer walking away";
}

TEST_F(GameengineTest, ClockSpawnAndBlinkOverLevelZero) {
    Start(0);
    Frame();
    EXPECT_STREQ(Hud::GetText(HUD_TEXT_CLOCK), "08:00");
    // The first customer comes in the first frame; the next may come 8 or 9 s later.
    EXPECT_EQ(scene::GetCustomerCount(), 1);
    EXPECT_TRUE(scene::GetSpawnCountdown() == 200 || scene::GetSpawnCountdown() == 225)
        << scene::GetSpawnCountdown();
    while (scene::GetFrameCounter() < 1500) {
        Frame();
    }
    Frame();
    EXPECT_STREQ(Hud::GetText(HUD_TEXT_CLOCK), "09:00");
    while (scene::GetFrameCounter() < 2750) {
        Frame();
    }
    EXPECT_EQ(Hud::GetTimerBlink(), 0);
    Frame();
    EXPECT_GT(Hud::GetTimerBlink(), 240);
    while (scene::GetFrameCounter() < 2999) {
        Frame();
    }
    Frame();
    EXPECT_STREQ(Hud::GetText(HUD_TEXT_CLOCK), "09:59");
}

TEST_F(GameengineTest, ServingACustomerPaysAndShowsTheAmount) {
    Start(0);
    Frame();
    const int place = CustomerPlace();
    ASSERT_GE(place, 0);
    Touch(place);  // empty hands: the order is taken
    auto* customer = ActorAt<Customer>(place);
    ASSERT_TRUE(customer->HasOrdered());
    EXPECT_EQ(CursorPlace(), place);

    ServeLevelZeroOrder(place);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_EQ(getMoney(), 2);
    EXPECT_STREQ(Hud::GetText(HUD_TEXT_MONEY), "2");
    EXPECT_EQ(scene::GetFloattext()->GetText(), "2");
    EXPECT_FALSE(scene::IsGoalReached());
    // The served customer walks off; the cursor falls back home.
    for (int i = 0; i < 30 && scene::GetCustomerCount() > 0; ++i) {
        Frame();
    }
    EXPECT_EQ(scene::GetCustomerCount(), 0);
    EXPECT_EQ(scene::GetPlace(place)->pActor, nullptr);
    EXPECT_EQ(CursorPlace(), 10);
    EXPECT_EQ(scene::GetSpawnCountdown(), 50 - 1);
}

TEST_F(GameengineTest, LevelZeroIsWonWithThreeServedCustomers) {
    Start(0);
    for (int frame = 0; frame < 6000 && getMoney() < 6; ++frame) {
        Frame();
        const int place = CustomerPlace();
        if (place >= 0 && !ActorAt<Customer>(place)->IsLeaving() &&
            ActorAt<Customer>(place)->GetState() != CUSTOMER_WALKING_IN) {
            Touch(place);
            ServeLevelZeroOrder(place);
        }
    }
    ASSERT_EQ(getMoney(), 6);  // three payments of two: exactly the goal
    EXPECT_TRUE(scene::IsGoalReached());
    GameState state = GAMESTATE_RUNNING;
    for (int frame = 0; frame < 10000 && (state == GAMESTATE_RUNNING || state == GAMESTATE_CLOSING);
         ++frame) {
        state = Frame();
    }
    EXPECT_EQ(state, GAMESTATE_WON);
    EXPECT_GT(scene::GetFrameCounter(), 3000);
}

TEST_F(GameengineTest, UnservedLevelIsLostAndTheMoneyReset) {
    Start(0);
    addMoney(5);  // one short of the goal
    GameState state = GAMESTATE_RUNNING;
    bool closing = false;
    for (int frame = 0; frame < 10000 && (state == GAMESTATE_RUNNING || state == GAMESTATE_CLOSING);
         ++frame) {
        state = Frame();
        closing = closing || state == GAMESTATE_CLOSING;
        if (state == GAMESTATE_CLOSING) {
            EXPECT_STREQ(Hud::GetText(HUD_TEXT_CLOCK), "10:00");
        }
    }
    EXPECT_EQ(state, GAMESTATE_LOST);
    EXPECT_EQ(getMoney(), 0);
    EXPECT_EQ(scene::GetCustomerCount(), 0);
}

TEST_F(GameengineTest, MenuPausesOnlyWithTheSelectorClosed) {
    Start(0);
    Frame();
    EXPECT_EQ(Frame(GAMEKEY_MENU), GAMESTATE_PAUSED);
    EXPECT_EQ(scene::GetFrameCounter(), 2);  // the clock still moved
    EXPECT_EQ(scene::GetGameState(), GAMESTATE_RUNNING);
    Touch(10);
    ASSERT_TRUE(scene::IsSelectorVisible());
    EXPECT_EQ(Frame(GAMEKEY_MENU), GAMESTATE_RUNNING);
    EXPECT_FALSE(scene::IsSelectorVisible());
}

TEST_F(GameengineTest, SelectorTouchesPickTheNearestArrow) {
    Start(0);
    Touch(10);
    ASSERT_TRUE(scene::IsSelectorVisible());
    Frame(GAMEKEY_NONE, 10, 10);  // away from the arrows: back out
    EXPECT_FALSE(scene::IsSelectorVisible());
    EXPECT_FALSE(ActorAt<MachineTimeBased>(10)->IsBusy());

    Touch(10);
    Frame(GAMEKEY_NONE, 160, 145);  // the centre: right wins the tie
    EXPECT_FALSE(scene::IsSelectorVisible());
    WaitFor(10);
    Touch(10);
    EXPECT_EQ(HeldList(), std::vector<enIngredientType>{INGREDIENT_CONE_2});
}

TEST_F(GameengineTest, DoubleConeTakesTwoScoopsAndBackingOutReturnsItBare) {
    Start(10);  // the cone machines make double cone 2; two scoop machines
    Touch(10);
    Choose(INGREDIENT_DOUBLE_CONE_1);
    WaitFor(10);
    Touch(10);
    ASSERT_EQ(HeldList(), std::vector<enIngredientType>{INGREDIENT_DOUBLE_CONE_1});

    Touch(5);
    Choose(INGREDIENT_SCOOP_2);  // only previewed
    EXPECT_TRUE(scene::IsSelectorVisible());
    EXPECT_EQ(Held(), nullptr);
    Frame(GAMEKEY_MENU);  // back out: the bare double cone comes back
    EXPECT_FALSE(scene::IsSelectorVisible());
    EXPECT_EQ(HeldList(), std::vector<enIngredientType>{INGREDIENT_DOUBLE_CONE_1});

    Touch(5);
    Choose(INGREDIENT_SCOOP_2);
    Choose(INGREDIENT_SCOOP_1);
    EXPECT_FALSE(scene::IsSelectorVisible());
    WaitFor(5);
    Touch(5);
    EXPECT_EQ(HeldList(), (std::vector<enIngredientType>{INGREDIENT_DOUBLE_CONE_1,
                                                         INGREDIENT_SCOOP_2, INGREDIENT_SCOOP_1}));
}

TEST_F(GameengineTest, InstantMachinesAndTheTrashCan) {
    Start(16);
    Touch(10);
    Choose(INGREDIENT_CONE_1);
    WaitFor(10);
    Touch(10);
    Touch(8);  // the extra needs a scoop first: nothing happens
    EXPECT_EQ(HeldList(), std::vector<enIngredientType>{INGREDIENT_CONE_1});
    Touch(4);
    Choose(INGREDIENT_SCOOP_4);
    WaitFor(4);
    Touch(4);
    Touch(9);  // the cover machine opens the selector with the product
    ASSERT_TRUE(scene::IsSelectorVisible());
    Choose(INGREDIENT_COVER_3);
    Touch(8);  // the extra goes on at once
    EXPECT_EQ(HeldList(), (std::vector<enIngredientType>{INGREDIENT_CONE_1, INGREDIENT_SCOOP_4,
                                                         INGREDIENT_COVER_3, INGREDIENT_EXTRA_1}));
    Touch(7);
    EXPECT_EQ(Held(), nullptr);
}

TEST_F(GameengineTest, SwappingAtAScoopMachineThenBackingOut) {
    Start(0);
    // A finished [0, 4] waits in the scoop machine; the player holds a new cone.
    Touch(10);
    Choose(INGREDIENT_CONE_1);
    WaitFor(10);
    Touch(10);
    Touch(5);
    Choose(INGREDIENT_SCOOP_1);
    Touch(10);
    Choose(INGREDIENT_CONE_2);
    WaitFor(10);
    WaitFor(5);
    Touch(10);
    ASSERT_EQ(HeldList(), std::vector<enIngredientType>{INGREDIENT_CONE_2});
    Touch(5);  // swap: the finished product to the hands, the cone into the selector
    EXPECT_EQ(HeldList(), (std::vector<enIngredientType>{INGREDIENT_CONE_1, INGREDIENT_SCOOP_1}));
    EXPECT_TRUE(scene::IsSelectorVisible());
    Frame(GAMEKEY_MENU);  // the cone comes back and the finished product is dropped
    EXPECT_EQ(HeldList(), std::vector<enIngredientType>{INGREDIENT_CONE_2});
}

TEST_F(GameengineTest, TouchesNameThePlaceByTheFirstBox) {
    harness::CountSeedsFrom(1);
    Start(7);  // machines on 11 and 4 as well
    // A tap on a place without an actor acts where the cursor is: on the
    // cone machine at home, whose selector opens. No customer has come yet.
    const int empty = 1;
    ASSERT_EQ(scene::GetPlace(empty)->pActor, nullptr);
    Touch(empty);
    EXPECT_EQ(CursorPlace(), 10);
    EXPECT_TRUE(scene::IsSelectorVisible());
    Frame(GAMEKEY_MENU);
    ASSERT_FALSE(scene::IsSelectorVisible());
    // Where two boxes overlap the customer's comes first: 0 before 11, 3 before 4.
    const struct {
        int customerPlace;
        int x, y;
    } overlaps[] = {{0, 60, 84}, {3, 250, 80}};
    for (const auto& overlap : overlaps) {
        for (int i = 0; i < 20000 && !WaitingAt(overlap.customerPlace); ++i) {
            const GameState state = Frame();
            if (state != GAMESTATE_RUNNING && state != GAMESTATE_CLOSING) {
                Start(7);  // the shift is over: another one brings more customers
            }
        }
        ASSERT_TRUE(WaitingAt(overlap.customerPlace)) << "place " << overlap.customerPlace;
        Frame(GAMEKEY_NONE, overlap.x, overlap.y);
        EXPECT_EQ(CursorPlace(), overlap.customerPlace);
        EXPECT_TRUE(ActorAt<Customer>(overlap.customerPlace)->HasOrdered());
    }
    // Outside every box nothing happens.
    const int before = CursorPlace();
    Frame(GAMEKEY_NONE, 10, 10);
    EXPECT_EQ(CursorPlace(), before);
}

TEST_F(GameengineTest, ShowDrawsTheWorldAndClearingTwiceIsHarmless) {
    Start(5);
    SDL_FillRect(screen, nullptr, 0);
    Engine()->Show();
    EXPECT_NE(ChangedArea(screen, 0).w, 0);
    Engine()->ClearLevel();
    Engine()->ClearLevel();
    EXPECT_EQ(scene::GetPlayer(), nullptr);
    for (int i = 0; i < placesCount; ++i) {
        EXPECT_EQ(scene::GetPlace(i)->pActor, nullptr);
    }
    // A second engine shares the scene and builds nothing: the same selector,
    // status bar and floating text, and still no level.
    const Selector* selector = scene::GetSelector();
    const Hud* hud = scene::GetHud();
    const Floattext* floattext = scene::GetFloattext();
    Gameengine second(screen, floor->Sounds());
    EXPECT_EQ(scene::GetSelector(), selector);
    EXPECT_EQ(scene::GetHud(), hud);
    EXPECT_EQ(scene::GetFloattext(), floattext);
    EXPECT_EQ(scene::GetPlayer(), nullptr);
    for (int i = 0; i < placesCount; ++i) {
        EXPECT_EQ(scene::GetPlace(i)->pActor, nullptr) << i;
    }
    Engine()->CreateLevel(19);
    EXPECT_NE(scene::GetPlace(10)->pActor, nullptr);
}

TEST_F(GameengineTest, ASecondEngineHandsTheSceneItsScreen) {
    Start(0);
    Engine()->ClearLevel();
    SDL_Surface* other = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h,
                                              screen->format->BitsPerPixel, screen->format->Rmask,
                                              screen->format->Gmask, screen->format->Bmask, 0);
    ASSERT_NE(other, nullptr);
    SDL_FillRect(other, nullptr, 0);
    std::string said;
    Trace::CaptureInto(&said);
    Gameengine second(other, floor->Sounds());
    Trace::CaptureInto(nullptr);
    EXPECT_EQ(said, "");  // it builds nothing and says nothing
    // The level built from now on stands on the new screen: the world, its
    // machines and the player are drawn there.
    Engine()->CreateLevel(0);
    Engine()->Show();
    EXPECT_NE(ChangedArea(other, 0).w, 0);
    Engine()->ClearLevel();
    Gameengine back(screen, floor->Sounds());
    SDL_FreeSurface(other);
}

TEST_F(GameengineTest, LevelFiveBlinksAtTheLastTwelfth) {
    Start(5);
    while (scene::GetFrameCounter() < 3896) {
        Frame();
    }
    EXPECT_EQ(Hud::GetTimerBlink(), 0);
    Frame();
    EXPECT_GT(Hud::GetTimerBlink(), 240);
}

unsigned int fixedSeed() {
    return 4242;
}

TEST_F(GameengineTest, LevelNineteenReplacesALeavingCustomerInTheSameFrame) {
    RandomSeed::SetSource(fixedSeed);
    Start(19);
    Frame();
    ASSERT_EQ(scene::GetCustomerCount(), 1);
    // Fill the counter, then wait for the first to run out of patience.
    for (int i = 0; i < 400 && scene::GetCustomerCount() < 4; ++i) {
        Frame();
    }
    ASSERT_EQ(scene::GetCustomerCount(), 4);
    bool replacedAtOnce = false;
    for (int i = 0; i < 3000 && !replacedAtOnce; ++i) {
        int finished = 0;
        for (int place : customerPlaces) {
            const Actor* actor = scene::GetPlace(place)->pActor;
            finished += actor && actor->IsFinished();
        }
        Frame();
        // A finished customer was removed and another let in within this frame.
        replacedAtOnce = finished > 0 && scene::GetCustomerCount() == 4;
    }
    EXPECT_TRUE(replacedAtOnce);
}

TEST_F(GameengineTest, ServingByKeysWrongProductFirstThenTheGoalOnce) {
    Start(0);
    Frame();
    const int place = CustomerPlace();
    ASSERT_GE(place, 0);
    Frame(GAMEKEY_UP);  // from the cone machine up round to the customer
    ASSERT_EQ(CursorPlace(), place);
    Frame(GAMEKEY_SELECT);
    auto* customer = ActorAt<Customer>(place);
    ASSERT_TRUE(customer->HasOrdered());
    const std::vector<enIngredientType> order = customer->GetOrder()->GetList();

    // A bare cone is refused and stays in the hands; no money, no text.
    Frame(GAMEKEY_DOWN);  // back towards the machines
    while (CursorPlace() != 10) {
        Frame(GAMEKEY_LEFT);
        if (CursorPlace() != 10) {
            Frame(GAMEKEY_DOWN);
        }
    }
    Frame(GAMEKEY_SELECT);
    Choose(order[0]);
    WaitFor(10);
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(HeldList(), std::vector<enIngredientType>{order[0]});
    Frame(GAMEKEY_UP);
    ASSERT_EQ(CursorPlace(), place);
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(HeldList(), std::vector<enIngredientType>{order[0]});
    EXPECT_EQ(getMoney(), 0);
    EXPECT_FALSE(scene::GetFloattext()->IsVisible());

    // Scoop it at the scoop machine (right from the cone machine) and serve.
    Frame(GAMEKEY_RIGHT);
    Frame(GAMEKEY_RIGHT);
    ASSERT_EQ(CursorPlace(), 5);
    Frame(GAMEKEY_SELECT);
    Choose(order[1]);
    WaitFor(5);
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(HeldList(), order);
    addMoney(4);  // as if two orders were served already
    Frame(GAMEKEY_UP);
    ASSERT_EQ(CursorPlace(), place);
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(getMoney(), 6);
    EXPECT_TRUE(scene::IsGoalReached());
    EXPECT_GT(Hud::GetMoneyBlink(), 15);
    EXPECT_EQ(scene::GetFloattext()->GetText(), "2");

    // A later payment in the same level signals nothing again.
    while (Hud::GetMoneyBlink() > 0) {
        Frame();
    }
    addMoney(1);
    for (int i = 0; i < 600 && CustomerPlace() < 0; ++i) {
        Frame();
    }
    const int next = CustomerPlace();
    ASSERT_GE(next, 0);
    Touch(next);
    ServeLevelZeroOrder(next);
    EXPECT_EQ(getMoney(), 9);
    EXPECT_EQ(Hud::GetMoneyBlink(), 0);
}

TEST_F(GameengineTest, KeyAndTouchInOneFrameBothAct) {
    Start(0);
    // The key moves the cursor to the scoop machine, then the touch on the
    // cone machine moves it back and opens its selector.
    Frame(GAMEKEY_RIGHT, harness::placeTouch[10][0], harness::placeTouch[10][1]);
    EXPECT_EQ(CursorPlace(), 10);
    EXPECT_TRUE(scene::IsSelectorVisible());
    // With the selector open, the key closes it; the touch was meant for the
    // selector that is gone, so a tap on the up arrow does not walk the
    // cursor across the floor.
    Frame(GAMEKEY_MENU, 160, 122);
    EXPECT_FALSE(scene::IsSelectorVisible());
    EXPECT_EQ(CursorPlace(), 10);
}

TEST_F(GameengineTest, ClosingWaitsForTheLastCustomer) {
    Start(0);
    // Let a customer in just before the shift ends and take its order.
    while (scene::GetFrameCounter() < 2990) {
        Frame();
    }
    int place = CustomerPlace();
    for (int i = 0; i < 400 && place < 0; ++i) {
        Frame();
        place = CustomerPlace();
    }
    ASSERT_GE(place, 0);
    GameState state = GAMESTATE_RUNNING;
    for (int i = 0; i < 100 && state != GAMESTATE_CLOSING; ++i) {
        state = Frame();
    }
    ASSERT_EQ(state, GAMESTATE_CLOSING);
    EXPECT_EQ(scene::GetCustomerCount(), 1);
    // Still served during closing; no one new comes.
    Touch(place);
    ServeLevelZeroOrder(place);
    EXPECT_EQ(getMoney(), 2);
    for (int i = 0; i < 100 && state == GAMESTATE_CLOSING; ++i) {
        state = Frame();
        EXPECT_LE(scene::GetCustomerCount(), 1);
    }
    EXPECT_EQ(state, GAMESTATE_LOST);  // 2 of 6
    EXPECT_STREQ(Hud::GetText(HUD_TEXT_CLOCK), "10:00");
}

// Pictures that tell the layers apart: solid colours for the player, the
// floor front and the trash can.
TEST_F(GameengineTest, LayersDrawBackToFront) {
    TempDir dir;
    CopyAssetsExcept(dir.Path(), {});
    for (int facing = 0; facing < 2; ++facing) {
        for (bool holding : {false, true}) {
            WriteBmp(dir.Path() + "/" + Player::ImagePath(facing, holding), 20, 60,
                     [](int, int) { return 0xFF0000u; });
        }
    }
    WriteBmp(dir.Path() + "/assets/osd/lvl_base.bmp", 180, 56, [](int, int) { return 0x0000FFu; });
    WriteBmp(dir.Path() + "/assets/osd/machine6.bmp", 20, 20, [](int, int) { return 0x00FF00u; });
    ScopedChdir there(dir.Path());
    floor->Rebuild();  // the scene from these pictures
    Start(0);
    scene::staging::GetPlayer()->Move(199, 202, 1);  // the trash can's serving spot
    scene::staging::GetPlayer()->Update();
    Engine()->Show();
    EXPECT_TRUE(SameColour(ColourAt(screen, 199, 180), 255, 0, 0, 8));  // player above the floor
    EXPECT_TRUE(SameColour(ColourAt(screen, 199, 195), 0, 0, 255, 8));  // floor over the player
    EXPECT_TRUE(SameColour(ColourAt(screen, 214, 195), 0, 255, 0, 8));  // trash can over the floor
    // The selector opens over the scene, in the middle of the floor.
    Touch(10);
    ASSERT_TRUE(scene::IsSelectorVisible());
    SDL_Surface* before = Snapshot(screen);
    scene::staging::GetSelector()->Draw();
    EXPECT_TRUE(SamePixels(before, screen));  // nothing was drawn over it afterwards
    SDL_FreeSurface(before);
}

// Levels built and torn down with products everywhere: in the hands, in the
// machines, in the selector, trashed and eaten. LeakSanitizer checks the rest.
TEST_F(GameengineTest, LevelsComeAndGoWithoutLeaks) {
    for (int round = 0; round < 3; ++round) {
        for (int level = 0; level <= LAST_LEVEL; ++level) {
            Start(level);
            Frames(3);
            Touch(10);
            Choose(scene::GetSelector()->GetOption(0));
            WaitFor(10);
            Touch(10);  // a cone in the hands
            Touch(5);   // ...and into the scoop machine's selector
            if (scene::IsSelectorVisible()) {
                Choose(scene::GetSelector()->GetOption(0));
                if (scene::IsSelectorVisible()) {
                    Choose(scene::GetSelector()->GetOption(1));
                }
            }
            Touch(10);
            Choose(scene::GetSelector()->GetOption(1));  // a second cone baking
            switch (level % 3) {
                case 0:
                    break;  // abandoned in the machines
                case 1:
                    WaitFor(10);
                    Touch(10);
                    Touch(7);  // trashed
                    break;
                default:
                    WaitFor(10);
                    Touch(10);
                    Touch(5);  // left in the selector (or swapped) when the level ends
                    break;
            }
        }
    }
    Engine()->ClearLevel();
    EXPECT_EQ(scene::GetPlayer(), nullptr);
    EXPECT_EQ(scene::GetSelector()->PeekProduct(), nullptr);
}

using GameengineDeathTest = GameengineTest;

TEST_F(GameengineDeathTest, LevelsMustBeClearedBeforeTheNext) {
    Start(0);
    EXPECT_DEATH(Engine()->CreateLevel(1), "!levelCreated");
    Engine()->ClearLevel();
    EXPECT_DEATH(Engine()->Show(), "levelCreated");
    EXPECT_DEATH(Engine()->CreateLevel(20), "levelbm >= 0 && levelbm < 4");
}

}  // namespace
