// What the game says on standard output, where other programs read it: the
// channel's bytes, and the commentary of a level built, played and cleared.
#include "trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actor.h"
#include "countingseed.h"
#include "customer.h"
#include "gamescene.h"
#include "leveldata.h"
#include "product.h"
#include "testsupport.h"

namespace {

// Line ends what it writes with a line end and Format does not, so the machine text and the line
// after it run together in the expected output. The same calls are then sent to a string, and both
// results are compared whole, so a stray or missing byte fails the test.
TEST(TraceTest, LinesAndFormatsReachStandardOutputByteForByte) {
    testing::internal::CaptureStdout();
    Trace::Line("********** GAME ENGINE: INIT **********");
    Trace::Format("Ingredient type: %d \n", 6);
    Trace::Format(" Machine ingredient options num: %d, ingredient1: , ingredient2: ", 2);
    Trace::Line("giving product to machine...");
    {
        // Quiet lasts as long as this object, so neither line may turn up in the expected output
        // below.
        Trace::Quieted quiet;
        Trace::Line("never seen");
        Trace::Format("%s\n", "nor this");
    }
    std::string captured;
    // From here on lines go to the string and no longer to standard output, which is why
    // "collected" is expected only in captured.
    Trace::CaptureInto(&captured);
    Trace::Line("collected");
    Trace::Format("random: %d ; temp: %d\n", 2330, 330);
    // A long formatted line is collected whole.
    Trace::Format("%s\n", std::string(600, 'x').c_str());
    {
        Trace::Quieted quiet;  // quiet wins over collecting
        Trace::Line("dropped");
    }
    // Collecting is switched off before captured goes out of scope, as Trace would otherwise keep
    // a pointer to a dead string.
    Trace::CaptureInto(nullptr);
    EXPECT_FALSE(Trace::IsQuiet());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "********** GAME ENGINE: INIT **********\n"
              "Ingredient type: 6 \n"
              " Machine ingredient options num: 2, ingredient1: , ingredient2: "
              "giving product to machine...\n");
    EXPECT_EQ(captured, "collected\nrandom: 2330 ; temp: 330\n" + std::string(600, 'x') + "\n");
}

// The places level 0 uses.
const int CONE_MACHINE = 10;
// These are place indices, which Touch looks up in placeTouch: 10 taps at (44, 136) and 5 at (267,
// 130).
const int SCOOP_MACHINE = 5;

// Level 0 played by touch through the real scene, every line it says kept.
class CommentaryTest : public testsupport::SceneTest {
  protected:
    // Without drawing, a frame is just the engine's update, which keeps the thousands of frames at
    // the end of the test cheap.
    CommentaryTest() : SceneTest(Drawing::NONE) {}
    void SetUp() override {
        SceneTest::SetUp();
        // The counter is set before a level is created, so the same customer comes with the same
        // order in each run. The base TearDown puts the clock back.
        harness::CountSeedsFrom(1);
    }

    // What the game said since the last call (the first: since the scene was built).
    std::string Said() {
        // TakeTrace ends the collecting, so it is started again at once. Each call uses up the
        // text, and a check therefore sees only what was said since the one before.
        std::string out = testsupport::TakeTrace();
        testsupport::CaptureTrace();
        return out;
    }

    // Each line appears, in this order, each after the one before.
    static void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines) {
        size_t at = 0;
        for (const std::string& line : lines) {
            const size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos)
                << "\"" << line << "\" missing after byte " << at << " of:\n"
                << text;
            // The search goes on behind the match, so a line listed twice must be said twice, as
            // with the trash can's place type. In "a\nb\na\n" the lines "a\n" and "b\n" are found
            // at 0 and 2, and a second "a\n" at 4. Other lines may stand in between.
            at = found + line.size();
        }
    }
    static std::string Number(int n) { return std::to_string(n); }
};

// One customer is served from start to end: order taken, cone made, scoop added, product handed
// over. Then the trash can and a cancelled selector are tried, and the shift runs out. Each step
// needs the state the one before left behind, such as the cone in the player's hands at the scoop
// machine, so the order of the touches matters. Said is called after each step to keep its lines
// apart from the next step's.
TEST_F(CommentaryTest, ALevelBuiltPlayedAndClearedSaysWhatItDoes) {
    // The engine the fixture built.
    EXPECT_EQ(Said(),
              "********** GAME ENGINE: INIT **********\n"
              "********** GAME ENGINE: INIT - Done **********\n");

    Engine()->CreateLevel(0);
    const std::string trash = Number(ACTOR_TRASHCAN);
    ExpectInOrder(
        Said(),
        {
            "********** GAME ENGINE: CREATE LEVEL **********\n",
            "machineMask = " + Number(Leveldata::GetMachineMask()) + "\n",
            "created machine time based, actor type: " + Number(ACTOR_MACHINE_TIME_BASED) + "\n",
            "created trash can, actor type: " + trash + "\n",
            "Checking trashcan place type: " + trash + "\n",
            "Checking trashcan place type: " + trash + "\n",
            "********** GAME ENGINE: CREATE LEVEL - Done **********\n",
        });

    Frame();  // the first customer comes in
    const int customer = CustomerPlace();
    // CustomerPlace gives -1 when nobody came in, and the index is used for a touch and a lookup
    // right after.
    ASSERT_GE(customer, 0);
    ExpectInOrder(Said(), {"now spawning a new customer...\n",
                           "going to select random place to spawn the new customer in : "
                           "....................... \n",
                           "random: "});

    Touch(customer);
    ExpectInOrder(Said(), {"selected actor is a customer...\n", "taking customers order...\n",
                           "in customer take order func...\n", "customers order taken...\n"});
    // The list is copied, so it can still be read once the customer has been removed. The cast
    // relies on CustomerPlace having found the actor on a counter place.
    const std::vector<enIngredientType> order =
        static_cast<const Customer*>(scene::GetPlace(customer)->pActor)->GetOrder()->GetList();
    // The steps below use exactly two entries: order[0] at the cone machine and order[1] at the
    // scoop machine.
    ASSERT_EQ(order.size(), 2u);

    // The touch only opens the selector; the machine starts once an ingredient is chosen.
    Touch(CONE_MACHINE);
    ExpectInOrder(Said(),
                  {"selected actor is a machine time based...\n", "player has no product...\n",
                   "we are baking a cone...\n", "populating Selector options...\n",
                   // no line end: the next line goes on from it
                   " Machine ingredient options num: 2, ingredient1: , ingredient2: "});
    Choose(order[0]);
    // The number of ingredients is said before the new one goes in: 0 here and 1 at the scoop
    // machine. The product shapes are set after that, so they report 1 and then 2.
    ExpectInOrder(Said(),
                  {"selected ingredient in selector not null...\n",
                   "Ingredient type: " + Number(order[0]) + " \n", "giving product to machine...\n",
                   "machineTimeBased GiveProduct...\n", "given product to machine\n",
                   "MachineTimeBased startProcessProduct...\n",
                   "adding ingredient of type:" + Number(order[0]) + "\n",
                   "number of ingredients currently in product: 0\n", "added ingredient\n"});
    WaitFor(CONE_MACHINE);
    ExpectInOrder(Said(), {"machinetimebased.update, going to set product shapes...\n",
                           "going to set product shapes in Product::SetShapes()...\n",
                           "asserted, number of ingredients: 1\n", "in the for loop...\n",
                           "setting product shape position...\n", "setting shape resource...\n",
                           "after first for loop...\n", "end of Product::setShapes()\n"});
    // The same touch on a finished machine hands the product over instead of opening the selector.
    Touch(CONE_MACHINE);
    ExpectInOrder(Said(), {"giving product to player...\n", "MachineTimeBased::GetProduct()\n",
                           "number of ingredients in players product after giveProduct: 1\n"});

    // The player now holds the cone, so the machine first checks whether the product can take
    // another ingredient.
    Touch(SCOOP_MACHINE);
    ExpectInOrder(Said(), {"selected actor is a machine time based...\n", "player has a product\n",
                           "in MachineTimeBased::canProcessProduct..\n",
                           "product->canAddIngredient... Checking...\n",
                           "adding ingredient to product after giving product to machine...\n"});
    Choose(order[1]);
    ExpectInOrder(
        Said(), {"selected ingredient in selector not null...\n",
                 "Ingredient type: " + Number(order[1]) + " \n",
                 "machinetype 1 (scoop machine)...\nChecking if selectedIngredient2 not null...\n",
                 "giving product to machine...\n", "machineTimeBased GiveProduct...\n",
                 "in MachineTimeBased::canProcessProduct..\n", "given product to machine\n",
                 "MachineTimeBased startProcessProduct...\n",
                 "adding ingredient of type:" + Number(order[1]) + "\n",
                 "number of ingredients currently in product: 1\n", "added ingredient\n"});
    WaitFor(SCOOP_MACHINE);
    ExpectInOrder(Said(), {"machinetimebased.update, going to set product shapes...\n",
                           "asserted, number of ingredients: 2\n"});
    Touch(SCOOP_MACHINE);
    // The lines of this second pick-up are thrown away, so the next check starts with the touch on
    // the customer.
    Said();

    Touch(customer);
    // Both sizes are 2 because the cone and the scoop match the two entries of the order in
    // number.
    ExpectInOrder(Said(), {"selected actor is a customer...\n",
                           "player giving product to customer...\n", "Has customer ordered? 1 \n",
                           "Comparing 2 products. Product1 size: 2, Product2 size: 2\n"});
    // The served customer walks off and is removed.
    for (int i = 0; i < 500 && scene::GetPlace(customer)->pActor; ++i) {
        // The loop ends as soon as the place is empty. If 500 frames are not enough, the removal
        // lines expected next are missing and the test fails there.
        Frame();
    }
    ExpectInOrder(Said(), {"DESTROYING AN ACTOR IN ACTOR UPDATE :( ....\n",
                           "ACTOR WAS OF TYPE CUSTOMER...\n"});

    Touch(TRASHCAN_PLACE);
    ExpectInOrder(Said(), {"selected actor is a trash can...\n"});
    Touch(CONE_MACHINE);
    // The menu key closes the selector without a choice. Both steps are read by one Said, so the
    // two lines are looked for in the same text.
    Frame(GAMEKEY_MENU);
    ExpectInOrder(Said(), {"we are baking a cone...\n", "We pressed backup on the selector\n"});

    // Nobody else is served: the shift ends without the money.
    GameState state = GAMESTATE_RUNNING;
    // A closing shop still counts as playing, so the loop waits for the final state. The limit of
    // 20000 frames keeps a level that never ends from hanging the test.
    for (int i = 0; i < 20000 && (state == GAMESTATE_RUNNING || state == GAMESTATE_CLOSING); ++i) {
        state = Frame();
    }
    ASSERT_EQ(state, GAMESTATE_LOST);
    ExpectInOrder(Said(),
                  {"game over !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n"});

    Engine()->ClearLevel();
    // Compared whole, unlike the steps before: clearing may say nothing beyond these two lines.
    // The text holds nothing older, because the check above has already used it up.
    EXPECT_EQ(Said(),
              "********** GAME ENGINE: CLEAR LEVEL **********\n"
              "********** GAME ENGINE: CLEAR LEVEL - Done **********\n");
}

}  // namespace
