// A thousand levels built and torn down through the engine, each left in a
// different mess: customers served, products thrown away, products abandoned
// in the machines, in the selector and in the player's hands. The resident
// memory must not grow once the caches are warm, and LeakSanitizer (in the
// sanitizer build) checks that everything was freed at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <memory>

#include "autoplayer.h"
#include "countingseed.h"
#include "gamescene.h"
#include "graphics.h"
#include "leveldata.h"
#include "machinetimebased.h"
#include "player.h"
#include "selector.h"
#include "shopfloor.h"
#include "testsupport.h"
#include "trace.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's quarantine keeps freed blocks resident on purpose, so the
// resident size says nothing there; LeakSanitizer does the checking.
const bool RESIDENT_SIZE_MEANINGFUL = false;
#else
const bool RESIDENT_SIZE_MEANINGFUL = true;
#endif
const int CYCLES = 1000;
// Every level with every kind of mess once before the first measurement.
const int WARM_UP_CYCLES = 100;
const long ALLOWED_GROWTH = 1024 * 1024;

const int CONE_MACHINE = 10;  // in every level
const int SCOOP_MACHINE = 5;  // in every level
const int MACHINE_FRAMES_MAX = 200;
const int SERVE_FRAMES_MAX = 1500;

enum Mess {
    MESS_SERVED = 0,       // a customer served, the rest as the player left it
    MESS_TRASHED = 1,      // a cone baked, picked up and thrown away
    MESS_IN_MACHINES = 2,  // a finished cone and one still baking
    MESS_IN_SELECTOR = 3,  // a cone waiting in the selector for its scoop
    MESS_IN_HANDS = 4,     // a cone in the player's hands
    MESS_COUNT = 5,
};

long residentBytes() {
    long size = 0;
    long resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm) {
        return -1;
    }
    if (fscanf(statm, "%ld %ld", &size, &resident) != 2) {
        resident = -1;
    }
    fclose(statm);
    return resident * sysconf(_SC_PAGESIZE);
}

class MemoryTest : public testsupport::GameDevicesTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameDevicesTest::SetUp());
        Trace::Quieted quiet;  // a thousand levels of chatter would swamp the log
        initFont();
        floor =
            std::make_unique<harness::ShopFloor>(screen, harness::ShopFloor::Drawing::EACH_FRAME);
        player = std::make_unique<Autoplayer>(AUTOPLAYER_INPUT_TOUCH);
        harness::CountSeedsFrom(0);
    }
    void TearDown() override {
        {
            Trace::Quieted quiet;  // a thousand levels of chatter would swamp the log
            floor.reset();
            player.reset();
            closeFont();
        }
        GameDevicesTest::TearDown();
    }

    void Step(const AutoplayerMove& move = AutoplayerMove()) {
        floor->Frame(move.key, move.touchX, move.touchY);
        ++frames;
    }
    void ActOn(int place) {
        bool acts = false;
        Step(player->Reach(place, ready, &acts));
    }
    MachineTimeBased* Machine(int place) {
        return dynamic_cast<MachineTimeBased*>(scene::GetPlace(place)->pActor);
    }
    // Bakes the first cone the machine offers and waits for it when asked to.
    void Bake(int place, bool wait) {
        ActOn(place);
        if (!scene::IsSelectorVisible()) {
            return;
        }
        Step(player->Pick(Machine(place)->getOptions()[0], ready));
        for (int i = 0; wait && i < MACHINE_FRAMES_MAX && Machine(place)->IsBusy(); ++i) {
            Step();
        }
    }
    // Takes a finished cone from the cone machine into the empty hands.
    bool ConeInHands() {
        Bake(CONE_MACHINE, true);
        ActOn(CONE_MACHINE);
        return scene::GetPlayer()->GetProduct() != nullptr;
    }

    void MakeMess(int mess) {
        switch (mess) {
            case MESS_SERVED:
                player->StartLevel();
                for (int i = 0; i < SERVE_FRAMES_MAX && player->GetTally().served == 0; ++i) {
                    Step(player->Decide(ready));
                }
                served += player->GetTally().served;
                // Whatever the player is busy with when the level goes stays behind.
                for (int i = 0; i < 40; ++i) {
                    Step(player->Decide(ready));
                }
                break;
            case MESS_TRASHED:
                if (ConeInHands()) {
                    ActOn(TRASHCAN_PLACE);
                    trashed += scene::GetPlayer()->GetProduct() == nullptr ? 1 : 0;
                }
                break;
            case MESS_IN_MACHINES:
                Bake(CONE_MACHINE, true);
                if (Machine(11)) {
                    Bake(11, false);  // the first cone machine, from level 8 on
                }
                inMachines += Machine(CONE_MACHINE)->PeekProduct() ? 1 : 0;
                break;
            case MESS_IN_SELECTOR:
                if (ConeInHands()) {
                    ActOn(SCOOP_MACHINE);
                    inSelector += scene::GetSelector()->PeekProduct() ? 1 : 0;
                }
                break;
            default:
                inHands += ConeInHands() ? 1 : 0;
                break;
        }
    }

    void Cycle(int cycle) {
        floor->Start(cycle % (LAST_LEVEL + 1));
        Step();  // the first customer comes in
        MakeMess(cycle / (LAST_LEVEL + 1) % MESS_COUNT);
    }

    std::unique_ptr<harness::ShopFloor> floor;
    std::unique_ptr<Autoplayer> player;
    const bool* ready = Autoplayer::ALL_READY;  // straight into the engine: no stick to bring back
    long frames = 0;
    int served = 0;
    int trashed = 0;
    int inMachines = 0;
    int inSelector = 0;
    int inHands = 0;
};

TEST_F(MemoryTest, LevelsComeAndGoWithoutGrowing) {
    long warm = 0;
    long end = 0;
    {
        Trace::Quieted quiet;  // a thousand levels of chatter would swamp the log
        for (int cycle = 0; cycle < CYCLES; ++cycle) {
            if (cycle == WARM_UP_CYCLES) {
                warm = residentBytes();
            }
            Cycle(cycle);
        }
        floor->Engine()->ClearLevel();
        end = residentBytes();
    }
    printf(
        "%d cycles, %ld frames; resident after %d cycles %ld KiB, at the end %ld KiB (%+ld KiB)\n",
        CYCLES, frames, WARM_UP_CYCLES, warm / 1024, end / 1024, (end - warm) / 1024);
    printf("served %d, trashed %d, left in machines %d, in the selector %d, in the hands %d\n",
           served, trashed, inMachines, inSelector, inHands);
    const int perMess = CYCLES / (LAST_LEVEL + 1) / MESS_COUNT;
    EXPECT_GE(served, perMess);
    EXPECT_GE(trashed, perMess);
    EXPECT_GE(inMachines, perMess);
    EXPECT_GE(inSelector, perMess);
    EXPECT_GE(inHands, perMess);
    ASSERT_GT(warm, 0);
    if (RESIDENT_SIZE_MEANINGFUL) {
        EXPECT_LT(end - warm, ALLOWED_GROWTH);
    }
}

}  // namespace
