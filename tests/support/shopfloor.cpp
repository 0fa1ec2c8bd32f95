/*
 * Drives a Gameengine one update at a time. Taps, selector keys and waits all go through Frame,
 * which is virtual, so an override sees each of them. Places and the selector are read through the
 * scene functions, not through the engine pointer held here.
 */
#include "shopfloor.h"

#include <cassert>

#include "machinetimebased.h"
#include "selector.h"
#include "soundplayer.h"

namespace harness {

GameKey SlotKey(int slot) {
    for (const SelectorKey& row : selectorKeys) {
        if (row.slot == slot) {
            return row.key;
        }
    }
    assert(!"a selector slot without a key");
    return GAMEKEY_NONE;
}

ShopFloor::ShopFloor(SDL_Surface* screen, Drawing drawing)
    : drawing(drawing), screen(screen), soundplayer(new Soundplayer()), own(true) {
    // The engine holds a raw pointer to the sound player, so the destructor's body frees the
    // engine before the members are destroyed.
    engine = new Gameengine(screen, soundplayer.get());
}

ShopFloor::ShopFloor(Gameengine* engine, Drawing drawing)
    : drawing(drawing), own(false), engine(engine) {}

ShopFloor::~ShopFloor() {
    if (own) {
        Free();
    }
}

void ShopFloor::Free() {
    engine->ClearLevel();
    Gameengine::Release();
    delete engine;
    engine = nullptr;
}

// The sound player is kept, but a pointer taken earlier from Engine() dangles afterwards, and
// there is no level until the next Start.
void ShopFloor::Rebuild() {
    assert(own);
    Free();
    engine = new Gameengine(screen, soundplayer.get());
}

void ShopFloor::Start(int level) {
    engine->ClearLevel();
    engine->CreateLevel(level);
    if (drawing == Drawing::EACH_FRAME) {
        engine->Show();
    }
}

GameState ShopFloor::Frame(GameKey key, int x, int y) {
    const GameState state = engine->Update(key, x, y);
    if (drawing == Drawing::EACH_FRAME) {
        engine->Show();
    }
    return state;
}

void ShopFloor::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        Frame();
    }
}

GameState ShopFloor::Touch(int place) {
    return Frame(GAMEKEY_NONE, placeTouch[place][0], placeTouch[place][1]);
}

bool ShopFloor::Choose(int type) {
    for (int slot = 0; slot < SELECTOR_SLOT_COUNT; ++slot) {
        // Slots are searched from 0 up, so when two offer the same type the lower one is taken.
        if (scene::GetSelector()->GetOption(slot) == type) {
            Frame(SlotKey(slot));
            return true;
        }
    }
    return false;
}

bool ShopFloor::ChooseOffered() {
    for (int slot = 0; slot < SELECTOR_SLOT_COUNT; ++slot) {
        if (scene::GetSelector()->GetOption(slot) != NO_INGREDIENT) {
            Frame(SlotKey(slot));
            return true;
        }
    }
    return false;
}

bool ShopFloor::WaitFor(int place, int frameLimit) {
    // The cast gives null for an empty place as well as for another kind of actor, so both return
    // false.
    const auto* machine = dynamic_cast<const MachineTimeBased*>(scene::GetPlace(place)->pActor);
    if (!machine) {
        return false;
    }
    // An idle machine costs no frame. A busy one is asked again before each frame, and once more
    // after the last.
    for (int i = 0; i < frameLimit && machine->IsBusy(); ++i) {
        Frame();
    }
    return !machine->IsBusy();
}

int ShopFloor::PlaceIndex(const Place* place) {
    if (!place) {
        return -1;
    }
    for (int i = 0; i < placesCount; ++i) {
        if (scene::GetPlace(i) == place) {
            return i;
        }
    }
    return -1;
}

int ShopFloor::CursorPlace() {
    return PlaceIndex(scene::GetCurrentPlace());
}

int ShopFloor::CustomerPlace() {
    for (int place : customerPlaces) {
        if (scene::GetPlace(place)->pActor) {
            return place;
        }
    }
    return -1;
}

}  // namespace harness
