#include "benchscene.h"

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "countingseed.h"
#include "customer.h"
#include "drawlog.h"
#include "floattext.h"
#include "gamescene.h"
#include "graphics.h"
#include "leveldata.h"
#include "machinetimebased.h"
#include "player.h"
#include "popup.h"
#include "product.h"
#include "progressbar.h"
#include "randomseed.h"
#include "selector.h"
#include "shell.h"
#include "shopfloor.h"
#include "trace.h"

namespace {

const char* const sceneNames[BENCH_SCENE_COUNT] = {
    /* BENCH_SCENE_BUSIEST_LEVEL          */ "busiest_level",
    /* BENCH_SCENE_PAUSE_MENU             */ "pause_menu",
    /* BENCH_SCENE_INTRO                  */ "intro",
    /* BENCH_SCENE_BUSIEST_LEVEL_IN_SHELL */ "busiest_level_shell",
    /* BENCH_SCENE_ORDER_TAKEN            */ "order_taken",
    /* BENCH_SCENE_MACHINES_STEP          */ "machines_step",
};

// The time-based machines of level 19.
const int timeBasedPlaces[] = {11, 10, 4, 5};

const int BUSIEST_LEVEL = LAST_LEVEL;  // every machine, every upgrade, five-item orders
const int ORDER_ITEMS = 5;
const int FIRST_CONE_MACHINE = 11;
const int SECOND_CONE_MACHINE = 10;
const int FIRST_SCOOP_MACHINE = 4;
const int SECOND_SCOOP_MACHINE = 5;
const int COVER_MACHINE = 9;
const int TOPPING_MACHINE = 6;
const int FIRST_MACHINE_PLACE = 4;
const int FRAME_LIMIT = 2000;            // no step of the set-up takes this long in the game
const int PAUSE_MENU_LEAD_FRAMES = 100;  // customers come in before the pause

// Joystick buttons, as the shell reads them.
const int BUTTON_MENU = 1;
const int BUTTON_SELECT = 2;
const int NO_BUTTON = -1;

// The engine talks on every step of the set-up; the figures and the
// reports stay readable without it.
void silence() {
    Trace::SetQuiet(true);
}

void speak() {
    Trace::SetQuiet(false);
}

Customer* customerAt(int place) {
    Actor* actor = scene::GetPlace(place)->pActor;
    if (!actor || actor->GetActorType() != ACTOR_CUSTOMER) {
        return nullptr;
    }
    return static_cast<Customer*>(actor);
}

std::vector<enIngredientType> heldList() {
    const Product* held = scene::GetPlayer()->GetProduct();
    return held ? held->GetList() : std::vector<enIngredientType>();
}

}  // namespace

const char* BenchScene::Name(int kind) {
    assert(kind >= 0 && kind < BENCH_SCENE_COUNT);
    return sceneNames[kind];
}

BenchScene::BenchScene(int kind) : kind(kind) {
    assert(kind >= 0 && kind < BENCH_SCENE_COUNT);
}

BenchScene::~BenchScene() {
    if (pShell) {
        silence();
        floor.reset();
        delete pShell;
        speak();
    }
    RandomSeed::SetSource(nullptr);
}

bool BenchScene::Fail(const std::string& why) {
    error = why;
    return false;
}

bool BenchScene::Build() {
    assert(this);
    assert(!pShell);
    silence();
    pShell = new Shell(Shell::Timing{0, 0});
    const int status = pShell->Startup();
    bool built = status == 0;
    if (built) {
        floor = std::make_unique<harness::ShopFloor>(pShell->GetGameengine(),
                                                     harness::ShopFloor::Drawing::NONE);
    }
    if (!built) {
        Fail("the shell did not start (status " + std::to_string(status) +
             "); run from the build tree");
    } else if (IsLevel()) {
        // The payment text is the first thing to go: learn once how many
        // frames a fresh build keeps everything up, then build afresh.
        built = BuildBusiestLevel();
        window = 0;
        while (built && window < FRAME_LIMIT) {
            Frame();
            if (!Holds()) {
                break;
            }
            ++window;
        }
        if (built && window == 0) {
            built = Fail("the busiest level does not last a single frame");
        }
        built = built && BuildBusiestLevel();
    } else if (kind == BENCH_SCENE_ORDER_TAKEN) {
        built = BuildOrderTaken();
    } else if (kind == BENCH_SCENE_MACHINES_STEP) {
        built = BuildMachinesStep();
    } else if (kind == BENCH_SCENE_PAUSE_MENU) {
        built = BuildPauseMenu();
    } else {
        framesLeft = INT_MAX;  // the intro stays as it is
    }
    speak();
    return built;
}

bool BenchScene::Rebuild() {
    assert(this);
    assert(pShell);
    if (kind == BENCH_SCENE_ORDER_TAKEN || kind == BENCH_SCENE_MACHINES_STEP) {
        // On from where the level is while it offers another such frame;
        // from the level's start once it does not.
        silence();
        lastFrameMissed = false;
        const bool order = kind == BENCH_SCENE_ORDER_TAKEN;
        bool built = order ? NextOrder() : NextMachinesStep();
        if (!built) {
            error.clear();
            built = order ? BuildOrderTaken() : BuildMachinesStep();
        }
        speak();
        return built;
    }
    if (!IsLevel()) {
        framesLeft = INT_MAX;
        return Holds();
    }
    silence();
    const bool built = BuildBusiestLevel();
    speak();
    return built;
}

void BenchScene::ShellFrame(int button) {
    pShell->BeginInput();
    if (button != NO_BUTTON) {
        SDL_Event event = {};
        event.type = SDL_JOYBUTTONDOWN;
        event.jbutton.button = static_cast<Uint8>(button);
        pShell->FeedEvent(event);
    }
    pShell->HandleStick(0, 0);
    pShell->FinishFrame();
}

void BenchScene::Step(int key, int x, int y) {
    floor->Frame(static_cast<GameKey>(key), x, y);
}

void BenchScene::Touch(int place) {
    floor->Touch(place);
}

bool BenchScene::Choose(int type) {
    if (!scene::IsSelectorVisible()) {
        return Fail("the selector is closed; wanted type " + std::to_string(type));
    }
    return floor->Choose(type) ||
           Fail("the open selector does not offer type " + std::to_string(type));
}

bool BenchScene::WaitFor(int place) {
    return floor->WaitFor(place, FRAME_LIMIT) ||
           Fail("the machine at place " + std::to_string(place) + " never finished");
}

bool BenchScene::TakeFiveItemOrder(int place) {
    Customer* customer = customerAt(place);
    if (!customer || customer->HasOrdered()) {
        return Fail("no customer waits to order at place " + std::to_string(place));
    }
    SeedFiveItemOrder();
    Touch(place);
    const Product* order = customer->GetOrder();
    if (!order || order->GetList().size() != static_cast<size_t>(ORDER_ITEMS)) {
        return Fail("the customer at place " + std::to_string(place) + " did not order five items");
    }
    return true;
}

void BenchScene::SeedFiveItemOrder() {
    // The order draws its size first from the seed it is given: pick the next
    // seed that gives five items.
    unsigned int seed = harness::NextCountedSeed();
    for (;; ++seed) {
        srand(seed);
        if (Leveldata::GetOrderDifficultyIndex(rand()) == ORDER_ITEMS) {
            break;
        }
    }
    harness::CountSeedsFrom(seed);
}

bool BenchScene::ChooseOffered() {
    if (!scene::IsSelectorVisible()) {
        return Fail("the selector is closed");
    }
    return floor->ChooseOffered() || Fail("the open selector offers nothing");
}

// Level 19 from its start, with the four customers at the counter.
bool BenchScene::StartLevel() {
    // Every reseed of the game takes the next number, so a build replays exactly.
    harness::CountSeedsFrom(1);
    Gameengine* engine = pShell->GetGameengine();
    if (pShell->GetScreenState() == SCREEN_INTRO) {
        ShellFrame(BUTTON_SELECT);  // Play
    }
    engine->ClearLevel();
    engine->CreateLevel(BUSIEST_LEVEL);
    for (int i = 0; i < FRAME_LIMIT && scene::GetCustomerCount() < CUSTOMER_PLACE_COUNT; ++i) {
        Step(GAMEKEY_NONE);
    }
    return scene::GetCustomerCount() == CUSTOMER_PLACE_COUNT ||
           Fail("four customers never came to the counter");
}

bool BenchScene::BuildOrderTaken() {
    return StartLevel() && NextOrder();
}

bool BenchScene::NextOrder() {
    orderPlace = -1;
    for (int place : customerPlaces) {
        const Customer* customer = customerAt(place);
        if (customer && !customer->HasOrdered() && !customer->IsLeaving()) {
            orderPlace = place;
            break;
        }
    }
    if (orderPlace < 0) {
        return Fail("no customer waits to order");
    }
    SeedFiveItemOrder();
    framesLeft = 1;
    return true;
}

bool BenchScene::AllMachinesStepNext() const {
    for (int place : timeBasedPlaces) {
        const auto* machine = dynamic_cast<MachineTimeBased*>(scene::GetPlace(place)->pActor);
        if (!machine || !machine->IsBusy() || !machine->GetProgressbar()->StepsOnNextUpdate()) {
            return false;
        }
    }
    return true;
}

void BenchScene::IdleToStep() {
    const int interval = MachineTimeBased::PROCESS_INTERVAL;
    while ((scene::GetFrameCounter() + 1 - stepAnchor) % interval != 0) {
        Step(GAMEKEY_NONE);
    }
}

// All four time-based machines started in step: a bar starts with a step in
// the frame that starts its machine, so each machine is started in a frame
// in which the ones before it step too.
bool BenchScene::BuildMachinesStep() {
    if (!StartLevel()) {
        return false;
    }
    Touch(FIRST_CONE_MACHINE);
    if (!Choose(INGREDIENT_CONE_1)) {
        return false;
    }
    stepAnchor = scene::GetFrameCounter();
    Touch(SECOND_CONE_MACHINE);
    IdleToStep();
    if (!Choose(INGREDIENT_CONE_1) || !WaitFor(FIRST_CONE_MACHINE)) {
        return false;
    }
    // Each cone to a scoop machine...
    Touch(FIRST_CONE_MACHINE);
    Touch(FIRST_SCOOP_MACHINE);
    IdleToStep();
    if (!ChooseOffered() || !WaitFor(SECOND_CONE_MACHINE)) {
        return false;
    }
    Touch(SECOND_CONE_MACHINE);
    Touch(SECOND_SCOOP_MACHINE);
    IdleToStep();
    if (!ChooseOffered()) {
        return false;
    }
    // ...and the cone machines baking again.
    Touch(FIRST_CONE_MACHINE);
    IdleToStep();
    if (!Choose(INGREDIENT_CONE_1)) {
        return false;
    }
    Touch(SECOND_CONE_MACHINE);
    IdleToStep();
    if (!Choose(INGREDIENT_CONE_1)) {
        return false;
    }
    return NextMachinesStep();
}

bool BenchScene::NextMachinesStep() {
    IdleToStep();
    if (!AllMachinesStepNext()) {
        return Fail("the four machines do not step together");
    }
    framesLeft = 1;
    return true;
}

bool BenchScene::BuildBusiestLevel() {
    if (!StartLevel()) {
        return false;
    }
    // Four customers at the counter, each asked for a five-item order.
    for (int place : customerPlaces) {
        if (!TakeFiveItemOrder(place)) {
            return false;
        }
    }
    const int servedPlace = customerPlaces[0];
    const std::vector<enIngredientType> order = customerAt(servedPlace)->GetOrder()->GetList();
    // A five-item order: a double cone, two scoops, a cover and a topping.
    if (GetScoopCapacity(order[0]) != 2) {
        return Fail("a five-item order without a double cone");
    }

    // The first customer's ice cream: its double cone baked in one cone
    // machine while the other bakes a plain cone that leaves a finished
    // product waiting in the first scoop machine, for the swap at the end.
    Touch(FIRST_CONE_MACHINE);
    if (!Choose(order[0])) {
        return false;
    }
    Touch(SECOND_CONE_MACHINE);
    if (!Choose(INGREDIENT_CONE_1) || !WaitFor(SECOND_CONE_MACHINE)) {
        return false;
    }
    Touch(SECOND_CONE_MACHINE);
    Touch(FIRST_SCOOP_MACHINE);
    if (!Choose(INGREDIENT_SCOOP_1) || !WaitFor(FIRST_CONE_MACHINE)) {
        return false;
    }
    Touch(FIRST_CONE_MACHINE);
    Touch(SECOND_SCOOP_MACHINE);
    if (!Choose(order[1]) || !Choose(order[2]) || !WaitFor(SECOND_SCOOP_MACHINE)) {
        return false;
    }
    Touch(SECOND_SCOOP_MACHINE);
    Touch(COVER_MACHINE);
    if (!Choose(order[3])) {
        return false;
    }
    Touch(TOPPING_MACHINE);
    if (!Choose(order[4])) {
        return false;
    }
    if (heldList() != order) {
        return Fail("the first customer's ice cream did not come out as ordered");
    }

    // A double cone for the selector and a plain cone left on show in the
    // second cone machine; the first scoop machine must be done for the swap.
    Touch(FIRST_CONE_MACHINE);
    if (!Choose(INGREDIENT_DOUBLE_CONE_1)) {
        return false;
    }
    Touch(SECOND_CONE_MACHINE);
    if (!Choose(INGREDIENT_CONE_2) || !WaitFor(FIRST_CONE_MACHINE) ||
        !WaitFor(SECOND_CONE_MACHINE) || !WaitFor(FIRST_SCOOP_MACHINE)) {
        return false;
    }

    // Served: the payment text rises from here on, and the customer leaves.
    Touch(servedPlace);
    if (!scene::GetFloattext()->IsVisible()) {
        return Fail("serving the first customer showed no payment");
    }
    Touch(FIRST_CONE_MACHINE);  // the double cone into the hands
    for (int i = 0; i < FRAME_LIMIT; ++i) {
        const Customer* next = customerAt(servedPlace);
        if (next && !next->IsLeaving()) {
            break;
        }
        Step(GAMEKEY_NONE);
    }
    // The newcomer may take any free place; it is the one without an order.
    int newcomer = -1;
    for (int place : customerPlaces) {
        const Customer* customer = customerAt(place);
        if (customer && !customer->HasOrdered() && !customer->IsLeaving()) {
            newcomer = place;
        }
    }
    if (newcomer < 0 || !TakeFiveItemOrder(newcomer)) {
        return Fail("no newcomer took the served customer's place");
    }

    // The swap: the double cone goes into the selector, the finished cone
    // and scoop into the hands; the first of two scoops is only previewed.
    Touch(FIRST_SCOOP_MACHINE);
    if (!Choose(INGREDIENT_SCOOP_2)) {
        return false;
    }
    framesLeft = window;
    return Holds() || Fail("the busiest level is not complete after its set-up");
}

bool BenchScene::BuildPauseMenu() {
    ShellFrame(BUTTON_SELECT);  // Play
    for (int i = 0; i < PAUSE_MENU_LEAD_FRAMES; ++i) {
        ShellFrame(NO_BUTTON);
    }
    ShellFrame(BUTTON_MENU);
    framesLeft = INT_MAX;  // the popup stays until answered
    return Holds() || Fail("the pause menu did not open");
}

bool BenchScene::IsLevel() const {
    return kind == BENCH_SCENE_BUSIEST_LEVEL || kind == BENCH_SCENE_BUSIEST_LEVEL_IN_SHELL;
}

void BenchScene::Frame() {
    assert(this);
    if (kind == BENCH_SCENE_ORDER_TAKEN) {
        const Customer* customer = orderPlace >= 0 ? customerAt(orderPlace) : nullptr;
        const bool waiting = customer && !customer->HasOrdered();
        Gameengine* engine = pShell->GetGameengine();
        engine->Update(GAMEKEY_NONE, waiting ? harness::placeTouch[orderPlace][0] : -1,
                       waiting ? harness::placeTouch[orderPlace][1] : -1);
        engine->Show();
        lastFrameMissed =
            !waiting || !customer->GetOrder() ||
            customer->GetOrder()->GetList().size() != static_cast<size_t>(ORDER_ITEMS);
        orderPlace = -1;
    } else if (kind == BENCH_SCENE_MACHINES_STEP) {
        lastFrameMissed = !AllMachinesStepNext();
        Gameengine* engine = pShell->GetGameengine();
        engine->Update(GAMEKEY_NONE, -1, -1);
        engine->Show();
    } else if (kind == BENCH_SCENE_BUSIEST_LEVEL) {
        Gameengine* engine = pShell->GetGameengine();
        engine->Update(GAMEKEY_NONE, -1, -1);
        engine->Show();
    } else {
        ShellFrame(NO_BUTTON);
    }
    if (framesLeft > 0) {
        --framesLeft;
    }
}

bool BenchScene::Holds() const {
    assert(this);
    if (!pShell) {
        return false;
    }
    switch (kind) {
        case BENCH_SCENE_ORDER_TAKEN:
        case BENCH_SCENE_MACHINES_STEP:
            return !lastFrameMissed;
        case BENCH_SCENE_PAUSE_MENU:
            return pShell->GetScreenState() == SCREEN_POPUP &&
                   pShell->GetPopup()->GetKind() == POPUP_PAUSE;
        case BENCH_SCENE_INTRO:
            return pShell->GetScreenState() == SCREEN_INTRO;
        case BENCH_SCENE_BUSIEST_LEVEL_IN_SHELL:
            if (pShell->GetScreenState() != SCREEN_PLAYING) {
                return false;
            }
            break;
        default:
            break;
    }
    for (int place = FIRST_MACHINE_PLACE; place < placesCount; ++place) {
        if (!scene::GetPlace(place)->pActor) {
            return false;
        }
    }
    for (int place : customerPlaces) {
        const Customer* customer = customerAt(place);
        if (!customer || customer->IsLeaving() || !customer->GetOrder() ||
            customer->GetOrder()->GetList().size() != static_cast<size_t>(ORDER_ITEMS) ||
            !customer->GetBubbleSprite()->IsVisible()) {
            return false;
        }
    }
    const Selector* selector = scene::GetSelector();
    const Product* inSelector = selector->PeekProduct();
    return scene::IsSelectorVisible() && inSelector &&
           GetScoopCapacity(inSelector->GetList().front()) == 2 &&
           selector->GetProductSprite(1)->IsVisible() && scene::GetPlayer()->GetProduct() &&
           scene::GetFloattext()->IsVisible();
}

std::vector<DrawCall> BenchScene::RecordFrame() {
    assert(this);
    std::vector<DrawCall> calls;
    setDrawLog(&calls);
    Frame();
    setDrawLog(nullptr);
    return calls;
}

void BenchScene::Replay(const std::vector<DrawCall>& calls) {
    for (const DrawCall& call : calls) {
        replayDrawCall(call);
    }
}

SDL_Surface* BenchScene::GetScreen() const {
    return pShell ? pShell->GetScreen() : nullptr;
}
