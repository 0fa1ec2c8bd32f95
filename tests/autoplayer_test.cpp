// The automatic player on the real engine: what it does with a product nobody
// wants, how it counts a customer left waiting, how it walks the cursor with
// the stick and chooses in the selector when the stick cannot fire again.
#include "autoplayer.h"

#include <gtest/gtest.h>

#include "countingseed.h"
#include "customer.h"
#include "gamescene.h"
#include "machinetimebased.h"
#include "placetouch.h"
#include "player.h"
#include "product.h"
#include "score.h"
#include "selector.h"
#include "testsupport.h"

namespace {

class AutoplayerTest : public testsupport::SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        harness::CountSeedsFrom(100);
    }
    void Step(const AutoplayerMove& move = AutoplayerMove()) {
        Frame(move.key, move.touchX, move.touchY);
    }
    const bool* allReady = Autoplayer::ALL_READY;
};

TEST_F(AutoplayerTest, AProductNobodyOrderedGoesIntoTheTrash) {
    for (AutoplayerInput input :
         {AUTOPLAYER_INPUT_MIXED, AUTOPLAYER_INPUT_STICK, AUTOPLAYER_INPUT_TOUCH}) {
        Start(0);
        Autoplayer player(input);
        player.StartLevel();
        Step();  // the first customer comes in
        // The fourth scoop is not made in the first level, so no order can hold it.
        scene::staging::GetPlayer()->GiveProduct(
            testsupport::MakeProduct({INGREDIENT_CONE_1, INGREDIENT_SCOOP_4}).release());
        for (int i = 0; i < 60 && scene::GetPlayer()->GetProduct(); ++i) {
            Step(player.Decide(allReady));
        }
        player.Decide(allReady);  // sees the empty hands
        EXPECT_EQ(scene::GetPlayer()->GetProduct(), nullptr) << input;
        EXPECT_EQ(player.GetTally().trashed, 1) << input;
        EXPECT_EQ(player.GetTally().refused, 0) << input;
        EXPECT_EQ(getMoney(), 0) << input;
        // Meanwhile the customer's order was taken and a cone is on its way.
        const Customer* customer = nullptr;
        for (int place : customerPlaces) {
            if (scene::GetPlace(place)->pActor) {
                customer = static_cast<const Customer*>(scene::GetPlace(place)->pActor);
            }
        }
        ASSERT_NE(customer, nullptr) << input;
        EXPECT_TRUE(customer->HasOrdered()) << input;
        const auto* cone = dynamic_cast<MachineTimeBased*>(scene::GetPlace(10)->pActor);
        ASSERT_NE(cone->PeekProduct(), nullptr) << input;
        EXPECT_EQ(cone->PeekProduct()->GetList()[0], customer->GetOrder()->GetList()[0]) << input;
    }
}

TEST_F(AutoplayerTest, ACustomerLeftWaitingIsCountedLostOnce) {
    Start(0);
    Autoplayer player(AUTOPLAYER_INPUT_MIXED);
    player.StartLevel();
    // The player looks but its hands stay still: the customer runs out of patience.
    int frames = 0;
    for (; frames < 5000 && player.GetTally().lost == 0; ++frames) {
        player.Decide(allReady);
        Step();
    }
    EXPECT_EQ(player.GetTally().lost, 1);
    EXPECT_GT(frames, 3 * 45 * 25);  // three moods of 45 s each
    for (int i = 0; i < 20; ++i) {   // still walking away: counted once
        player.Decide(allReady);
        Step();
    }
    EXPECT_EQ(player.GetTally().lost, 1);
    EXPECT_EQ(player.GetTally().served, 0);
    EXPECT_EQ(player.GetFrames(), frames + 20);
}

TEST_F(AutoplayerTest, ServesTheFirstLevelWithoutLosingAnyone) {
    Start(0);
    Autoplayer player(AUTOPLAYER_INPUT_MIXED);
    player.StartLevel();
    GameState state = GAMESTATE_RUNNING;
    for (int i = 0; i < 10000 && (state == GAMESTATE_RUNNING || state == GAMESTATE_CLOSING); ++i) {
        const AutoplayerMove move = player.Decide(allReady);
        state = Frame(move.key, move.touchX, move.touchY);
    }
    EXPECT_EQ(state, GAMESTATE_WON);
    EXPECT_GE(player.GetTally().served, 10);
    EXPECT_EQ(player.GetTally().lost, 0);
    EXPECT_EQ(player.GetTally().refused, 0);
    EXPECT_EQ(getMoney(), 2 * player.GetTally().served);  // two units an order, no extra yet
}

TEST_F(AutoplayerTest, TheStickWalksTheCursorOneFiringPushAtATime) {
    Start(0);
    Autoplayer player(AUTOPLAYER_INPUT_STICK);
    // From the cone machine (10) to the trash can (7): down finds it past the empty front.
    bool acts = true;
    AutoplayerMove move = player.Reach(7, allReady, &acts);
    EXPECT_EQ(move.key, GAMEKEY_DOWN);
    EXPECT_LT(move.touchX, 0);
    EXPECT_FALSE(acts);
    // The stick still held down: it must come back before it fires again.
    bool downHeld[GAMEKEY_RIGHT + 1] = {true, true, false, true, true};
    move = player.Reach(7, downHeld, &acts);
    EXPECT_EQ(move.key, GAMEKEY_NONE);
    EXPECT_FALSE(acts);
    Step(player.Reach(7, allReady, &acts));
    ASSERT_EQ(CursorPlace(), 7);
    move = player.Reach(7, allReady, &acts);
    EXPECT_EQ(move.key, GAMEKEY_SELECT);
    EXPECT_TRUE(acts);
    // Back to the scoop machine: up from the trash can wants 3 and searches on to 5.
    move = player.Reach(5, allReady, &acts);
    Step(move);
    for (int i = 0; i < 4 && CursorPlace() != 5; ++i) {
        Step(player.Reach(5, allReady, &acts));
    }
    EXPECT_EQ(CursorPlace(), 5);
}

TEST_F(AutoplayerTest, ReachTouchesWhereTheActorStands) {
    Start(0);
    // Mixed: the neighbour by the stick, a place further off by a touch.
    Autoplayer mixed(AUTOPLAYER_INPUT_MIXED);
    bool acts = false;
    AutoplayerMove move = mixed.Reach(5, allReady, &acts);
    EXPECT_LT(move.touchX, 0);
    EXPECT_EQ(moveCursor(move.key, scene::GetPlace(10)), scene::GetPlace(5)) << move.key;
    EXPECT_FALSE(acts);
    // Up would find it too, round the empty counter; with both held, the finger goes.
    bool held[GAMEKEY_RIGHT + 1] = {true, false, true, true, false};
    move = mixed.Reach(5, held, &acts);
    EXPECT_EQ(move.key, GAMEKEY_NONE);
    EXPECT_EQ(move.touchX, harness::placeTouch[5][0]);
    EXPECT_EQ(move.touchY, harness::placeTouch[5][1]);
    EXPECT_TRUE(acts);
    Autoplayer touch(AUTOPLAYER_INPUT_TOUCH);
    move = touch.Reach(7, allReady, &acts);
    EXPECT_EQ(move.touchX, harness::placeTouch[7][0]);
    EXPECT_EQ(move.touchY, harness::placeTouch[7][1]);
    Step(move);
    EXPECT_EQ(CursorPlace(), 7);
}

TEST_F(AutoplayerTest, PickUsesTheFingerWhenTheStickCannotFireTwice) {
    Start(0);
    Step(AutoplayerMove{GAMEKEY_SELECT, -1, -1});  // the cone machine's selector
    ASSERT_TRUE(scene::IsSelectorVisible());
    ASSERT_EQ(scene::GetSelector()->GetOption(SELECTOR_SLOT_LEFT), INGREDIENT_CONE_1);
    bool leftHeld[GAMEKEY_RIGHT + 1] = {true, true, true, false, true};
    struct Case {
        AutoplayerInput input;
        const bool* ready;
        GameKey key;
        int touchX, touchY;
    };
    const Case cases[] = {
        {AUTOPLAYER_INPUT_MIXED, allReady, GAMEKEY_LEFT, -1, -1},
        {AUTOPLAYER_INPUT_MIXED, leftHeld, GAMEKEY_NONE, Selector::SlotX(0), Selector::SlotY(0)},
        {AUTOPLAYER_INPUT_TOUCH, leftHeld, GAMEKEY_NONE, Selector::SlotX(0), Selector::SlotY(0)},
        {AUTOPLAYER_INPUT_STICK, leftHeld, GAMEKEY_NONE, -1, -1},
    };
    for (const Case& c : cases) {
        Autoplayer player(c.input);
        const AutoplayerMove move = player.Pick(INGREDIENT_CONE_1, c.ready);
        EXPECT_EQ(move.key, c.key) << c.input;
        EXPECT_EQ(move.touchX, c.touchX) << c.input;
        EXPECT_EQ(move.touchY, c.touchY) << c.input;
    }
    // A type the machine does not offer backs out.
    Autoplayer player(AUTOPLAYER_INPUT_MIXED);
    EXPECT_EQ(player.Pick(INGREDIENT_DOUBLE_CONE_1, allReady).key, GAMEKEY_MENU);
    // The touch on the icon picks it, as the arrow would.
    Step(player.Pick(INGREDIENT_CONE_1, leftHeld));
    EXPECT_FALSE(scene::IsSelectorVisible());
    const auto* cone = dynamic_cast<MachineTimeBased*>(scene::GetPlace(10)->pActor);
    ASSERT_NE(cone->PeekProduct(), nullptr);
    EXPECT_EQ(cone->PeekProduct()->GetList(), std::vector<enIngredientType>{INGREDIENT_CONE_1});
}

// The hands' readiness agrees with the game's reading of the stick: from
// wherever the stick is held (the middle, the re-arm line, past the fire
// line or all the way over), a direction is ready exactly when the game
// would fire its full push.
TEST(AutoplayerStick, ReadyIsWhatTheGameWouldFire) {
    const Sint16 held[] = {-32768, -Input::AXIS_FIRE - 1, -Input::AXIS_REARM,
                           0,      Input::AXIS_REARM,     Input::AXIS_FIRE + 1,
                           32767};
    for (Sint16 x : held) {
        for (Sint16 y : held) {
            bool ready[GAMEKEY_RIGHT + 1];
            Autoplayer::StickReady(x, y, ready);
            EXPECT_TRUE(ready[GAMEKEY_NONE]);
            for (GameKey key : {GAMEKEY_UP, GAMEKEY_DOWN, GAMEKEY_LEFT, GAMEKEY_RIGHT}) {
                Input input;
                input.BeginFrame();
                input.HandleAxes(x, y);
                const JoystickPush push = Input::PushFor(key);
                input.BeginFrame();
                input.HandleAxes(push.axisX, push.axisY);
                EXPECT_EQ(input.Key() == key, ready[key]) << key << " from " << x << ", " << y;
            }
        }
    }
}

}  // namespace
