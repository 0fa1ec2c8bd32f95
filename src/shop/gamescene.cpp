#include "gamescene.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "customer.h"
#include "floattext.h"
#include "framepacer.h"
#include "hud.h"
#include "leveldata.h"
#include "machineinstant.h"
#include "machinetimebased.h"
#include "picturecache.h"
#include "player.h"
#include "product.h"
#include "progressbar.h"
#include "randomseed.h"
#include "score.h"
#include "selector.h"
#include "soundplayer.h"
#include "sprite.h"
#include "trace.h"
#include "trashcan.h"

const int customerPlaces[CUSTOMER_PLACE_COUNT] = {0, 1, 2, 3};

const SelectorKey selectorKeys[SELECTOR_KEY_COUNT] = {
    {GAMEKEY_UP, 2, 1},
    {GAMEKEY_DOWN, 3, 2},
    {GAMEKEY_LEFT, 0, 3},
    {GAMEKEY_RIGHT, 1, 4},
};

namespace {

const int FRAMES_PER_SECOND = FramePacer::FRAMES_PER_SECOND;
const int LEVELS_PER_WORLD = 5;

// clang-format off
const Place placeTable[placesCount] = {
    //        left right up down    x    y  playerX playerY facing  what stands there
    /*  0 */ {11,   1,  0,  8,    70,  82,  112,   148,    0, nullptr},  // customer
    /*  1 */ { 0,   2,  1,  1,   126,  82,  154,   148,    0, nullptr},  // customer
    /*  2 */ { 1,   3,  2,  2,   180,  82,  135,   148,    1, nullptr},  // customer
    /*  3 */ { 2,   4,  3,  7,   237,  82,  181,   148,    1, nullptr},  // customer
    /*  4 */ {11,   4,  3,  5,   272, 105,  205,   148,    1, nullptr},  // first scoop machine
    /*  5 */ {10,   5,  4,  6,   277, 139,  207,   172,    1, nullptr},  // second scoop machine
    /*  6 */ { 7,   6,  5,  7,   272, 171,  217,   202,    1, nullptr},  // topping machine
    /*  7 */ { 8,   6,  3,  7,   214, 195,  199,   202,    1, nullptr},  // trash can
    /*  8 */ { 9,   7,  0,  8,    90, 186,  101,   202,    0, nullptr},  // extra machine
    /*  9 */ { 9,   8, 10,  8,    39, 171,   89,   202,    0, nullptr},  // cover machine
    /* 10 */ {10,   5, 11,  9,    42, 139,   89,   172,    0, nullptr},  // second cone machine
    /* 11 */ {11,   4,  0, 10,    48, 105,   91,   148,    0, nullptr},  // first cone machine
};

// Where a touch selects a place, bounds inclusive; the first hit wins.
struct TouchBox {
    int place, left, right, top, bottom;
};
const TouchBox touchBoxes[placesCount] = {
    { 0,  54,  88,  36,  84},
    { 1, 106, 144,  36,  84},
    { 2, 162, 198,  36,  84},
    { 3, 221, 256,  36,  84},
    { 4, 243, 291,  79, 110},
    { 5, 243, 291, 113, 149},
    { 6, 243, 291, 152, 203},
    { 7, 193, 231, 186, 205},
    { 8,  77, 104, 171, 199},
    { 9,  25,  64, 154, 205},
    {10,  25,  64, 122, 151},
    {11,  25,  64,  84, 119},
};

// The machines each level may have, by machine bit.
enum class Built { TIME_BASED, INSTANT, TRASHCAN };
struct MachineRow {
    unsigned int bit;
    int place;
    Built built;
    int machineType;
    int firstCandidate;  // four candidate types from here
};
const MachineRow machineRows[] = {
    {MACHINE_CONE_1,   11, Built::TIME_BASED, MACHINE_TYPE_CONE,    0},
    {MACHINE_CONE_2,   10, Built::TIME_BASED, MACHINE_TYPE_CONE,    0},
    {MACHINE_SCOOP_1,   4, Built::TIME_BASED, MACHINE_TYPE_SCOOP,   4},
    {MACHINE_SCOOP_2,   5, Built::TIME_BASED, MACHINE_TYPE_SCOOP,   4},
    {MACHINE_COVER,     9, Built::INSTANT,    MACHINE_TYPE_COVER,   8},
    {MACHINE_TOPPING,   6, Built::INSTANT,    MACHINE_TYPE_TOPPING, 12},
    {MACHINE_EXTRA,     8, Built::INSTANT,    MACHINE_TYPE_EXTRA,   16},
    {MACHINE_TRASHCAN,  7, Built::TRASHCAN,   0,                    0},
};

// A touch on the open selector picks the nearest arrow within 24 pixels.
struct ArrowPoint {
    int x, y;
    GameKey key;
};
const ArrowPoint arrowPoints[] = {
    {183, 145, GAMEKEY_RIGHT},
    {160, 122, GAMEKEY_UP},
    {137, 145, GAMEKEY_LEFT},
    {160, 169, GAMEKEY_DOWN},
};

// clang-format on
const int ARROW_RADIUS_SQUARED = 24 * 24;

const std::string worldImageNames[scene::WORLD_COUNT] = {
    "assets/osd/world0.bmp",
    "assets/osd/world1.bmp",
    "assets/osd/world2.bmp",
    "assets/osd/world3.bmp",
};
const char* const levelBaseImageName = "assets/osd/lvl_base.bmp";

// The scene: one for the whole run. The screen and the sound player are
// handed over by the engine that builds it, and by any engine after it.
bool initialized = false;
bool levelCreated = false;
SDL_Surface* screen = nullptr;
Soundplayer* soundplayer = nullptr;
std::vector<Place*> places;
Place* pCurrentPlace = nullptr;
Selector* pSelector = nullptr;
Floattext* pFloattext = nullptr;
Hud* pHud = nullptr;
Sprite* pWorldSprite = nullptr;
Sprite* pLevelBaseSprite = nullptr;
Leveldata* pLeveldata = nullptr;
Player* pPlayer = nullptr;
int levelFrames = 0;
int frameCounter = 0;
GameState gameState = GAMESTATE_RUNNING;
int customerCount = 0;
int spawnCountdown = 0;
bool goalReached = false;
bool selectorVisible = false;
// Whether the product in the open selector is the one the player brought
// (it goes back to them on backing out) or a new one the machine started.
bool selectorHoldsPlayersProduct = false;
enIngredientType selectedIngredient = NO_INGREDIENT;
enIngredientType selectedIngredient2 = NO_INGREDIENT;

bool isSelectable(const Place* place) {
    return place->pActor && !place->pActor->IsLeaving();
}

Actor* currentActor() {
    return pCurrentPlace ? pCurrentPlace->pActor : nullptr;
}

// The one way the cursor moves: the old actor loses its highlight, the new one gets it.
void moveCursorTo(Place* place) {
    if (place == pCurrentPlace) {
        return;
    }
    if (pCurrentPlace && pCurrentPlace->pActor) {
        pCurrentPlace->pActor->dehighlight();
    }
    pCurrentPlace = place;
    if (pCurrentPlace->pActor) {
        pCurrentPlace->pActor->highlight();
    }
}

// Falls back to the home place, whose cone machine is there in every level.
void cursorHome() {
    pCurrentPlace = places[HOME_PLACE];
    if (pCurrentPlace->pActor) {
        pCurrentPlace->pActor->highlight();
    }
}

// product is the player's, taken from their hands, or null for a machine
// that starts a new one.
void openSelector(Machine* machine, Product* product) {
    pSelector->SetProduct(product);
    pSelector->SetOptions(machine->getOptions());
    selectorHoldsPlayersProduct = product != nullptr;
    selectorVisible = true;
    pSelector->Show();
}

// What becomes of a product still in the selector when it closes: a choice
// has already taken it; backing out gives the player back what they brought;
// a level's end drops it.
enum class Leftover { BACK_TO_PLAYER, DROPPED };

// The one way the selector closes.
void closeSelector(Leftover leftover = Leftover::DROPPED) {
    if (Product* product = pSelector->GetProduct()) {
        if (leftover == Leftover::BACK_TO_PLAYER && selectorHoldsPlayersProduct) {
            pPlayer->GiveProduct(product);
        } else {
            delete product;  // nothing of the player's was in it
        }
    }
    pSelector->Hide();
    pSelector->SetDirection(0);
    selectorVisible = false;
    selectorHoldsPlayersProduct = false;
    selectedIngredient2 = selectedIngredient = NO_INGREDIENT;
}

void serveCustomer(Customer* customer) {
    Trace::Line("selected actor is a customer...");
    if (customer->HasOrdered() && pPlayer->GetProduct()) {
        Trace::Line("player giving product to customer...");
        Trace::Format("Has customer ordered? %d \n", 1);
        int payment = 0;
        int tips = 0;
        customer->GiveProduct(pPlayer->GetProduct(), &payment, &tips);
        if (payment < 0) {
            return;  // refused: the player keeps it
        }
        // The customer has eaten it.
        delete pPlayer->TakeProduct();
        addMoney(payment + tips);
        pHud->SetMoney(getMoney());
        if (getMoney() >= Leveldata::GetLevel()->moneyGoal && !goalReached) {
            pHud->BlinkMoney(20);
            goalReached = true;
            soundplayer->PlaySound(SFX_GOAL_BEFORE_TIMEOUT);
        }
        std::string text = std::to_string(payment);
        if (tips != 0) {
            text += " +" + std::to_string(tips);
        }
        pFloattext->Spawn(text, FLOAT_TEXT_RISE_WAVE, customer->GetX(), customer->GetY(), 50, 0, 0);
        return;
    }
    Trace::Line("taking customers order...");
    customer->TakeOrder(pLeveldata);
    Trace::Line("customers order taken...");
}

void operateTimeBased(MachineTimeBased* machine) {
    Trace::Line("selected actor is a machine time based...");
    if (machine->IsBusy()) {
        return;
    }
    const bool coneMachine = isConeMachine(machine->GetMachineType());
    if (!pPlayer->GetProduct()) {
        Trace::Line("player has no product...");
        if (machine->IsEmpty()) {
            if (!coneMachine) {
                return;
            }
            Trace::Line("we are baking a cone...");
            openSelector(machine, nullptr);
            Trace::Format(" Machine ingredient options num: %d, ingredient1: , ingredient2: ",
                          static_cast<int>(machine->getOptions().size()));
        } else {
            Trace::Line("giving product to player...");
            pPlayer->GiveProduct(machine->GetProduct());
            soundplayer->PlaySound(SFX_PICKUP_PRODUCT);
        }
        return;
    }
    Trace::Line("player has a product");
    Product* held = pPlayer->GetProduct();
    if (coneMachine && machine->IsEmpty()) {
        // The chosen cone starts a new product in the machine; the player keeps theirs.
        openSelector(machine, nullptr);
        return;
    }
    const bool fits = machine->canProcessProduct(held);
    if (fits && machine->IsEmpty()) {
        Trace::Line("adding ingredient to product after giving product to machine...");
        openSelector(machine, pPlayer->TakeProduct());
    } else if (fits && !coneMachine) {
        // Swap: the finished product goes to the player, theirs waits for its scoop.
        Product* finished = machine->GetProduct();
        openSelector(machine, pPlayer->TakeProduct());
        pPlayer->GiveProduct(finished);
    }
}

void operateInstant(MachineInstant* machine) {
    Trace::Line("selected actor is a machine instant...");
    if (!pPlayer->GetProduct()) {
        return;
    }
    Trace::Line("player has product in hand");
    if (!machine->canProcessProduct(pPlayer->GetProduct())) {
        return;
    }
    Trace::Line("and machine can process product ...");
    const std::vector<enIngredientType> options = machine->getOptions();
    if (machine->AddsAtOnce() && !options.empty()) {
        pPlayer->GetProduct()->AddIngredient(options[0]);
        pPlayer->UpdateShapes();
        soundplayer->PlaySound(SFX_PRODUCT_COOKED1);
        return;
    }
    openSelector(machine, pPlayer->TakeProduct());
}

void useTrashcan() {
    Trace::Line("selected actor is a trash can...");
    if (pPlayer->GetProduct()) {
        delete pPlayer->TakeProduct();
        soundplayer->PlaySound(SFX_WRONG);
    }
}

// At an instant machine the chosen ingredient goes on at once and the
// product back into the player's hands.
void chooseAtInstant() {
    Product* product = pSelector->GetProduct();
    product->AddIngredient(selectedIngredient);
    pPlayer->GiveProduct(product);
    soundplayer->PlaySound(SFX_PRODUCT_COOKED1);
    closeSelector();
}

// At a time-based machine the choice starts its work; a double cone in a
// scoop machine takes two choices, the first only previewed.
void chooseAtTimeBased(MachineTimeBased* machine) {
    if (isScoopMachine(machine->GetMachineType())) {
        const Product* held = pSelector->PeekProduct();
        const std::vector<enIngredientType> list =
            held ? held->GetList() : std::vector<enIngredientType>();
        const enIngredientType last = list.empty() ? NO_INGREDIENT : list.back();
        Trace::Line(
            "machinetype 1 (scoop machine)...\nChecking if selectedIngredient2 not "
            "null...");
        if (GetScoopCapacity(last) == 2) {
            if (selectedIngredient2 == NO_INGREDIENT) {
                Trace::Line("selectedIngredient2 IS null...");
                selectedIngredient2 = selectedIngredient;
                pSelector->PreviewIngredient(selectedIngredient);
                return;
            }
            Trace::Line("selectedIngredient2 NOT null...");
            machine->GiveProduct(pSelector->GetProduct());
            machine->startProcessTwoIngredients(selectedIngredient, selectedIngredient2);
            closeSelector();
            return;
        }
    }
    Trace::Line("giving product to machine...");
    machine->GiveProduct(pSelector->GetProduct());
    machine->startProcessProduct(selectedIngredient);
    soundplayer->PlaySound(SFX_MACHINE_ACTIVATED);
    closeSelector();
}

void chooseInSelector() {
    Trace::Line("selected ingredient in selector not null...");
    Trace::Format("Ingredient type: %d \n", static_cast<int>(selectedIngredient));
    Actor* actor = currentActor();
    assert(actor);
    switch (actor->GetActorType()) {
        case ACTOR_MACHINE_INSTANT:
            chooseAtInstant();
            return;
        case ACTOR_MACHINE_TIME_BASED:
            chooseAtTimeBased(static_cast<MachineTimeBased*>(actor));
            return;
        default:
            closeSelector();
            return;
    }
}

void backOutOfSelector() {
    Trace::Line("We pressed backup on the selector");
    closeSelector(Leftover::BACK_TO_PLAYER);
}

// A touch on the open selector: the nearest arrow within reach chooses,
// anywhere else backs out.
void touchSelector(int x, int y) {
    GameKey touched = GAMEKEY_MENU;
    int best = ARROW_RADIUS_SQUARED;
    for (const ArrowPoint& point : arrowPoints) {
        const int dx = point.x - x;
        const int dy = point.y - y;
        const int distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            touched = point.key;
        }
    }
    dispatchKey(touched);
}

void deleteLevelActors() {
    for (Place* place : places) {
        delete place->pActor;
        place->pActor = nullptr;
    }
    delete pPlayer;
    pPlayer = nullptr;
}

// Every picture a running level can show that is not on screen when it
// starts: the timer's steps, each ingredient as an icon and stacked, and
// every kind of customer in every mood with its highlight and bubbles. Read
// here, before the first frame, so that no frame waits for the disk; the
// cache keeps them, so only the first level of a game reads them at all.
void preloadLevelPictures() {
    for (int step = 0; step < PROGRESSBAR_IMAGES; ++step) {
        PictureCache::Preload(Progressbar::ImagePath(step));
    }
    for (const std::string* images :
         {GetIngredientImages(false), GetIngredientImages(true), GetOrderIcons()}) {
        for (int type = 0; type < INGREDIENT__COUNT; ++type) {
            PictureCache::Preload(images[type]);
        }
    }
    for (int type = 0; type < CUSTOMER_TYPE_COUNT; ++type) {
        for (int mood = 0; mood < MOOD__COUNT; ++mood) {
            PictureCache::Preload(Customer::ImagePath(type, mood));
        }
        PictureCache::Preload(Customer::HighlightImagePath(type));
    }
    for (int side = 0; side < BUBBLE_SIDE_COUNT; ++side) {
        PictureCache::Preload(Customer::BubbleImagePath(side));
    }
}

// A new shift: the clock from its start, no customers yet (the first comes
// in the first frame), no money, the goal not reached.
void startLevelClockAndMoney() {
    const LevelDef* def = Leveldata::GetLevel();
    levelFrames = def->duration * FRAMES_PER_SECOND;
    frameCounter = 0;
    pHud->SetTimeEnd(def->endTime / 60, def->endTime % 60);
    pFloattext->Clear();
    customerCount = 0;
    spawnCountdown = 0;
    goalReached = false;
    selectorVisible = false;
    resetMoney();
    pHud->SetMoneyGoal(def->moneyGoal);
}

// The commentary names the first cone machine and, numbered from 2 with the
// cover machine first, each instant machine as it is built.
void announceMachine(const MachineRow& row) {
    if (row.bit == MACHINE_CONE_1) {
        Trace::Line("CREATING MACHINE TYPE 0_1...");
    } else if (row.built == Built::INSTANT) {
        Trace::Format("creating machine%d at place %d...\n",
                      2 + row.machineType - MACHINE_TYPE_COVER, row.place);
    }
}

// The machines the level's mask names, each on its place with the options
// the level makes available.
void buildMachines(unsigned int mask) {
    Trace::Format("machineMask = %d\n", static_cast<int>(mask));
    for (const MachineRow& row : machineRows) {
        if ((mask & row.bit) == 0) {
            continue;
        }
        announceMachine(row);
        Place* place = places[row.place];
        Machine* machine = nullptr;
        switch (row.built) {
            case Built::TIME_BASED: {
                auto* timeBased = new MachineTimeBased(screen, row.machineType, place->x, place->y);
                place->pActor = timeBased;
                machine = timeBased;
                Trace::Format("created machine time based, actor type: %d\n",
                              static_cast<int>(timeBased->GetActorType()));
                break;
            }
            case Built::INSTANT: {
                auto* instant = new MachineInstant(screen, row.machineType, place->x, place->y);
                place->pActor = instant;
                machine = instant;
                break;
            }
            case Built::TRASHCAN:
                place->pActor = new Trashcan(screen, place->x, place->y);
                Trace::Format("created trash can, actor type: %d\n",
                              static_cast<int>(place->pActor->GetActorType()));
                Trace::Format("Checking trashcan place type: %d\n",
                              static_cast<int>(place->pActor->GetActorType()));
                break;
        }
        if (!machine) {
            continue;
        }
        for (int type = row.firstCandidate; type < row.firstCandidate + 4; ++type) {
            const auto ingredient = static_cast<enIngredientType>(type);
            if (Leveldata::IsIngredientAvailable(row.bit, ingredient)) {
                machine->addOption(ingredient);
            }
        }
    }
}

// The shift's clock: the time shown, the warning blink of its last twelfth,
// and once it is over the level's end: closing while customers are still at
// the counter, then won or lost by the money.
void advanceClock() {
    const LevelDef* def = Leveldata::GetLevel();
    if (gameState != GAMESTATE_CLOSING) {
        const float t = def->startTime + (def->endTime - def->startTime) *
                                             (static_cast<float>(frameCounter) / levelFrames);
        const int minutes = static_cast<int>(t);
        pHud->SetTime(static_cast<int>(t / 60), minutes % 60);
    }
    if (frameCounter == levelFrames - levelFrames / 12) {
        pHud->BlinkTimer(250);  // the last twelfth of the shift begins
    }
    ++frameCounter;
    pHud->Update();

    if (frameCounter > levelFrames) {
        if (customerCount > 0) {
            gameState = GAMESTATE_CLOSING;
        } else if (getMoney() < def->moneyGoal) {
            resetMoney();
            gameState = GAMESTATE_LOST;
            Trace::Line("game over !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
        } else {
            gameState = GAMESTATE_WON;
            Trace::Line(
                "level complete !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
        }
    }
}

// The frame's key goes first. A touch in the same frame is read against the
// selector as the key left it: once the selector is open the shop floor is
// out of reach, so the cursor can never leave the machine whose selector it
// is, and a touch after the key closed the selector is dropped rather than
// acting on the floor behind it.
void routeInput(GameKey key, int x, int y) {
    if (selectorVisible) {
        pSelector->Update();
        dispatchKey(key);
        if (x >= 0 && selectorVisible) {
            touchSelector(x, y);
        }
        return;
    }
    if (Actor* actor = currentActor(); actor && actor->IsLeaving()) {
        actor->dehighlight();
        cursorHome();
    }
    dispatchKey(key);
    if (x >= 0) {
        if (selectorVisible) {
            touchSelector(x, y);
        } else {
            processMouseInput(x, y);
        }
    }
}

bool isDirection(GameKey key) {
    return key == GAMEKEY_UP || key == GAMEKEY_DOWN || key == GAMEKEY_LEFT || key == GAMEKEY_RIGHT;
}

// The action key on the shop floor: the player walks to the place under the
// cursor and serves whatever stands there.
void serveCurrentPlace() {
    pPlayer->Move(pCurrentPlace->playerX, pCurrentPlace->playerY, pCurrentPlace->playerFacing);
    Actor* actor = currentActor();
    if (!actor) {
        return;
    }
    switch (actor->GetActorType()) {
        case ACTOR_CUSTOMER:
            serveCustomer(static_cast<Customer*>(actor));
            break;
        case ACTOR_MACHINE_TIME_BASED:
            operateTimeBased(static_cast<MachineTimeBased*>(actor));
            break;
        case ACTOR_MACHINE_INSTANT:
            operateInstant(static_cast<MachineInstant*>(actor));
            break;
        case ACTOR_TRASHCAN:
            useTrashcan();
            break;
        default:
            break;
    }
}

// A direction in the open selector chooses what its arrow shows, if anything.
void chooseByKey(GameKey key) {
    for (const SelectorKey& row : selectorKeys) {
        if (row.key != key) {
            continue;
        }
        const enIngredientType option = pSelector->GetOption(row.slot);
        if (option == NO_INGREDIENT) {
            return;
        }
        pSelector->SetDirection(row.arrow);
        selectedIngredient = option;
        chooseInSelector();
        return;
    }
}

// A customer has walked off: the next comes after the level's extra wait.
void customerDestroyed() {
    assert(customerCount >= 0);
    --customerCount;
    spawnCountdown = Leveldata::GetLevel()->spawnDelayExtra * FRAMES_PER_SECOND;
}

// Finished actors leave their places (a customer's leaving shortens the
// wait for the next); the others take their step.
void removeFinishedAndStepTheRest() {
    for (Place* place : places) {
        Actor* actor = place->pActor;
        if (!actor) {
            continue;
        }
        if (!actor->IsFinished()) {
            actor->update();
            continue;
        }
        Trace::Line("DESTROYING AN ACTOR IN ACTOR UPDATE :( ....");
        if (actor->GetActorType() == ACTOR_CUSTOMER) {
            Trace::Line("ACTOR WAS OF TYPE CUSTOMER...");
            customerDestroyed();
        }
        place->pActor = nullptr;
        delete actor;
        if (place == pCurrentPlace) {
            cursorHome();
        }
    }
}

// A customer of a kind the level draws, on a free place at the counter, and
// the wait before the next one.
void letACustomerIn(const LevelDef* def) {
    Trace::Line("now spawning a new customer...");
    Trace::Line(
        "going to select random place to spawn the new customer in : "
        "....................... ");
    srand(RandomSeed::Now());
    Place* place = nullptr;
    do {
        place = places[customerPlaces[rand() % CUSTOMER_PLACE_COUNT]];
    } while (place->pActor);
    const int k = Leveldata::GetCustomerIndex(rand());
    const CustomerDef* cd = Leveldata::GetCustomerFromIndex(k);
    place->pActor = new Customer(cd->customerType, screen, soundplayer, place->x, place->y,
                                 cd->pPatience[0], 3);
    spawnCountdown = (def->spawnDelayMin + def->spawnDelayExtra +
                      rand() % (def->spawnDelayMax - def->spawnDelayMin)) *
                     FRAMES_PER_SECOND;
    ++customerCount;
}

void updateActors() {
    const LevelDef* def = Leveldata::GetLevel();
    removeFinishedAndStepTheRest();
    if (spawnCountdown > 0) {
        --spawnCountdown;
    }
    if (customerCount < def->maxCustomers && spawnCountdown <= 0 &&
        gameState != GAMESTATE_CLOSING) {
        letACustomerIn(def);
    }
    pPlayer->Update();
}

}  // namespace

Gameengine::Gameengine(SDL_Surface* pScreen, Soundplayer* pSoundplayer) {
    // A further engine shares the scene that exists and builds nothing, but
    // what it is handed replaces the screen and sound player the scene keeps:
    // the levels it builds from now on draw and sound there.
    screen = pScreen;
    soundplayer = pSoundplayer;
    if (initialized) {
        return;
    }
    Trace::Line("********** GAME ENGINE: INIT **********");
    for (int i = 0; i < placesCount; ++i) {
        places.push_back(new Place(placeTable[i]));
    }
    pSelector = new Selector(screen);
    assert(pSelector);
    pFloattext = new Floattext(screen);
    pHud = new Hud(screen);
    pWorldSprite = new Sprite(worldImageNames[0], ANCHOR_TOP_LEFT, 36, 14);
    pLevelBaseSprite = new Sprite(levelBaseImageName, ANCHOR_TOP_LEFT, 70, 184);
    initialized = true;
    Trace::Line("********** GAME ENGINE: INIT - Done **********");
}

Gameengine::~Gameengine() = default;

void Gameengine::CreateLevel(int level) {
    Trace::Line("********** GAME ENGINE: CREATE LEVEL **********");
    assert(initialized);
    assert(!levelCreated);
    delete pLeveldata;
    pLeveldata = new Leveldata(level);
    startLevelClockAndMoney();
    buildMachines(Leveldata::GetMachineMask());
    cursorHome();
    // The night's picture and music. The failed check reads as it always
    // has ("levelbm >= 0 && levelbm < 4"), so its 4 is tied to the worlds here.
    static_assert(scene::WORLD_COUNT == 4, "one world per picture and track");
    const int levelbm = level / LEVELS_PER_WORLD;
    assert(levelbm >= 0 && levelbm < 4);
    pWorldSprite->LoadImage(worldImageNames[levelbm]);
    soundplayer->PlayMusic(MUSIC_WORLD0 + levelbm, -1);
    pPlayer = new Player(screen, pCurrentPlace->playerX, pCurrentPlace->playerY,
                         pCurrentPlace->playerFacing);
    assert(pPlayer);
    gameState = GAMESTATE_RUNNING;
    levelCreated = true;
    const Actor* trash = places[TRASHCAN_PLACE]->pActor;
    Trace::Format("Checking trashcan place type: %d\n",
                  trash ? static_cast<int>(trash->GetActorType()) : -1);
    preloadLevelPictures();
    Trace::Line("********** GAME ENGINE: CREATE LEVEL - Done **********");
}

void Gameengine::ClearLevel() {
    gameState = GAMESTATE_RUNNING;
    Trace::Line("********** GAME ENGINE: CLEAR LEVEL **********");
    assert(initialized);
    Leveldata::Reset();
    // The scene owns the level's actors, player and level data: nothing else
    // refers to them once the level is gone.
    deleteLevelActors();
    delete pLeveldata;
    pLeveldata = nullptr;
    closeSelector(Leftover::DROPPED);
    pHud->Reset();
    levelCreated = false;
    Trace::Line("********** GAME ENGINE: CLEAR LEVEL - Done **********");
}

void Gameengine::Release() {
    if (!initialized) {
        return;
    }
    deleteLevelActors();
    delete pLeveldata;
    pLeveldata = nullptr;
    delete pSelector->GetProduct();
    delete pSelector;
    delete pFloattext;
    delete pHud;
    delete pWorldSprite;
    delete pLevelBaseSprite;
    pSelector = nullptr;
    pFloattext = nullptr;
    pHud = nullptr;
    pWorldSprite = pLevelBaseSprite = nullptr;
    for (Place* place : places) {
        delete place;
    }
    places.clear();
    pCurrentPlace = nullptr;
    levelCreated = false;
    initialized = false;
}

void Gameengine::Show() {
    assert(initialized);
    assert(levelCreated);
    pWorldSprite->Draw(screen);
    // Back row, then the player, then the floor front, then the front row.
    static const int backRow[] = {0, 1, 2, 3, 11, 4, 10, 5};
    static const int frontRow[] = {9, 6, 8, 7};
    for (int index : backRow) {
        if (Actor* actor = places[index]->pActor) {
            actor->show();
        }
    }
    pPlayer->show();
    pLevelBaseSprite->Draw(screen);
    for (int index : frontRow) {
        if (Actor* actor = places[index]->pActor) {
            actor->show();
        }
    }
    pSelector->Draw();
    pHud->Draw();
    pFloattext->Show();
}

GameState Gameengine::Update(GameKey key, int x, int y) {
    assert(initialized);
    assert(levelCreated);
    advanceClock();
    if (gameState != GAMESTATE_RUNNING && gameState != GAMESTATE_CLOSING) {
        pFloattext->Update(1);
        return gameState;
    }
    if (!selectorVisible && key == GAMEKEY_MENU) {
        return GAMESTATE_PAUSED;
    }
    routeInput(key, x, y);
    updateActors();
    pFloattext->Update(1);
    return gameState;
}

Place* moveCursor(GameKey key, Place* pPlace) {
    assert(pPlace);
    int newIndex;
    switch (key) {
        case GAMEKEY_UP:
            newIndex = pPlace->up;
            break;
        case GAMEKEY_DOWN:
            newIndex = pPlace->down;
            break;
        case GAMEKEY_LEFT:
            newIndex = pPlace->left;
            break;
        case GAMEKEY_RIGHT:
            newIndex = pPlace->right;
            break;
        default:
            return pPlace;
    }
    assert(newIndex < placesCount);
    Place* pNewPlace = places[newIndex];
    assert(pNewPlace);
    if (isSelectable(pNewPlace)) {
        return pNewPlace;
    }
    // Search on round the ring of places, in the direction the wanted place
    // lies from here: the way round that is at most half the ring.
    const int halfRing = placesCount / 2;
    int cur = 0;
    while (places[cur] != pPlace) {
        ++cur;
    }
    int d = cur - newIndex + halfRing;
    if (d < 0) {
        d += placesCount;
    }
    if (d > placesCount) {
        d -= placesCount;
    }
    const int step = d <= halfRing ? 1 : -1;
    int i = newIndex;
    for (;;) {
        i = (i + step + placesCount) % placesCount;
        if (i == newIndex) {
            return nullptr;
        }
        if (isSelectable(places[i])) {
            return places[i];
        }
    }
}

const Place* moveCursor(GameKey key, const Place* pPlace) {
    // Every place is the scene's own; the search only reads them.
    return moveCursor(key, const_cast<Place*>(pPlace));
}

void dispatchKey(GameKey key) {
    if (selectorVisible) {
        if (isDirection(key)) {
            chooseByKey(key);
        } else if (key == GAMEKEY_MENU) {
            backOutOfSelector();
        }
        return;
    }
    if (isDirection(key)) {
        Place* place = moveCursor(key, pCurrentPlace);
        if (place && place != pCurrentPlace) {
            moveCursorTo(place);
        }
    } else if (key == GAMEKEY_SELECT) {
        serveCurrentPlace();
    }
}

void processMouseInput(int x, int y) {
    if (selectorVisible) {
        return;  // the floor behind an open selector is out of reach
    }
    for (const TouchBox& box : touchBoxes) {
        if (x < box.left || x > box.right || y < box.top || y > box.bottom) {
            continue;
        }
        Place* pNewPlace = places[box.place];
        assert(pNewPlace);
        if (isSelectable(pNewPlace) && pNewPlace != pCurrentPlace) {
            moveCursorTo(pNewPlace);
        }
        // A tap on a place without a selectable actor acts where the cursor is.
        dispatchKey(GAMEKEY_SELECT);
        return;
    }
}

namespace scene {
const Place* GetPlace(int index) {
    return index >= 0 && index < static_cast<int>(places.size()) ? places[index] : nullptr;
}
const Place* GetCurrentPlace() {
    return pCurrentPlace;
}
const Player* GetPlayer() {
    return pPlayer;
}
const Selector* GetSelector() {
    return pSelector;
}
const Hud* GetHud() {
    return pHud;
}
const Floattext* GetFloattext() {
    return pFloattext;
}
bool IsSelectorVisible() {
    return selectorVisible;
}
int GetFrameCounter() {
    return frameCounter;
}
int GetLevelFrames() {
    return levelFrames;
}
int GetCustomerCount() {
    return customerCount;
}
int GetSpawnCountdown() {
    return spawnCountdown;
}
bool IsGoalReached() {
    return goalReached;
}
GameState GetGameState() {
    return gameState;
}
const char* WorldImagePath(int world) {
    assert(world >= 0 && world < scene::WORLD_COUNT);
    return worldImageNames[world].c_str();
}
const char* LevelBasePath() {
    return levelBaseImageName;
}

namespace staging {
Player* GetPlayer() {
    return pPlayer;
}
Selector* GetSelector() {
    return pSelector;
}
Hud* GetHud() {
    return pHud;
}
}  // namespace staging
}  // namespace scene
