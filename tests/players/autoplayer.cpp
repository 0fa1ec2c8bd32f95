// dusklick_autoplayer: plays the whole game from the intro to the
// congratulations through the shell's frame step, with no pacing, and reports
// every level. Also the player's brain (class Autoplayer), which the memory
// test builds without main (DUSKLICK_AUTOPLAYER_LIBRARY).
#include "autoplayer.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assetsfolder.h"
#include "countingseed.h"
#include "customer.h"
#include "framehashes.h"
#include "gamescene.h"
#include "leveldata.h"
#include "machineinstant.h"
#include "machinetimebased.h"
#include "player.h"
#include "popup.h"
#include "product.h"
#include "randomseed.h"
#include "score.h"
#include "selector.h"
#include "shell.h"
#include "shopfloor.h"
#include "trace.h"

namespace {

// The place the next key acts from: the cursor, unless its customer is
// walking away, which sends the cursor home before the key is seen.
int effectiveCursor() {
    // No current place gives -1, which callers read as "no cursor": Reach then falls through to a
    // touch, and DecideInSelector backs out.
    const Place* place = scene::GetCurrentPlace();
    if (!place) {
        return -1;
    }
    if (place->pActor && place->pActor->IsLeaving()) {
        return HOME_PLACE;
    }
    return harness::ShopFloor::PlaceIndex(place);
}

}  // namespace

// The input mode is fixed for the life of the object. Reach and Pick read it to choose between
// arrows and touches.
Autoplayer::Autoplayer(AutoplayerInput input) : input(input) {}

Autoplayer::~Autoplayer() = default;

// Call this once on entering a level, before its first Decide. It clears the tally and the
// remembered guests, so no actor pointer from the last level is compared with a new one.
// moneyBefore may stay stale, because it is read only while servedPlace is set.
void Autoplayer::StartLevel() {
    assert(this);
    tally = AutoplayerTally();
    frame = 0;
    for (Guest& guest : guests) {
        guest = Guest();
    }
    servedPlace = -1;
    trashing = false;
    intentValid = false;
    intentPlace = -1;
}

// Fills one flag per key. An axis pushed past the rearm threshold blocks only its own direction:
// with axisX far below -AXIS_REARM, left is not ready while right still is. A value exactly on the
// threshold counts as ready.
void Autoplayer::StickReady(Sint16 axisX, Sint16 axisY, bool stickReady[GAMEKEY_RIGHT + 1]) {
    stickReady[GAMEKEY_NONE] = true;
    stickReady[GAMEKEY_LEFT] = axisX >= -Input::AXIS_REARM;
    stickReady[GAMEKEY_RIGHT] = axisX <= Input::AXIS_REARM;
    stickReady[GAMEKEY_UP] = axisY >= -Input::AXIS_REARM;
    stickReady[GAMEKEY_DOWN] = axisY <= Input::AXIS_REARM;
}

void Autoplayer::TouchPoint(int place, int* x, int* y) {
    assert(place >= 0 && place < placesCount);
    *x = harness::placeTouch[place][0];
    *y = harness::placeTouch[place][1];
}

// ---- what the screen shows -------------------------------------------------

void Autoplayer::Observe() {
    // Counts decisions since StartLevel, and serves as the clock for guest arrivals.
    ++frame;
    const Player* player = scene::GetPlayer();
    const Product* held = player ? player->GetProduct() : nullptr;
    // What the last act did.
    if (servedPlace >= 0) {
        // A serve is judged one decision after the press. More money than before means served; no
        // gain with the product still in hand means refused; no gain and an empty hand counts as
        // neither. This must run before the guest loop below, or a served guest who is already
        // leaving would be counted as lost.
        if (getMoney() > moneyBefore) {
            ++tally.served;
            guests[servedPlace].served = true;
        } else if (held) {
            ++tally.refused;
        }
        // Cleared whatever the outcome, so each act is judged once.
        servedPlace = -1;
    }
    if (trashing) {
        // The product has to be gone from the hand before it counts as trashed; a press that
        // changed nothing is dropped without a count.
        if (!held) {
            ++tally.trashed;
        }
        trashing = false;
    }
    for (int place : customerPlaces) {
        const Actor* actor = scene::GetPlace(place)->pActor;
        Guest& guest = guests[place];
        if (!actor || actor->GetActorType() != ACTOR_CUSTOMER) {
            // An empty place forgets its guest, so whoever stands there next starts with a fresh
            // arrival, served and gone state.
            guest = Guest();
            continue;
        }
        // A new guest, or the same memory reused for one who came in just
        // as the last walked off.
        if (actor != guest.actor || (guest.gone && !actor->IsLeaving())) {
            guest = Guest();
            guest.actor = actor;
            guest.arrival = frame;
        }
        // The gone flag lets a departure through once. Without it a guest would add to the lost
        // count on every frame of the walk out.
        if (actor->IsLeaving() && !guest.gone) {
            guest.gone = true;
            if (!guest.served) {
                ++tally.lost;
            }
        }
    }
}

// Rebuilds the whole picture from the scene on every decision. Orders and items refer to each
// other by index, so an index kept from an earlier call means nothing. Observe must have run
// first, because the arrival times are copied from guests.
void Autoplayer::BuildWorld() {
    orders.clear();
    items.clear();
    coneMachines.clear();
    scoopMachines.clear();
    // -1 stands for "not on this floor"; for unordered it means nobody is waiting to be asked.
    coverMachine = toppingMachine = extraMachine = trashcan = unordered = -1;
    for (int i = 0; i < placesCount; ++i) {
        Actor* actor = scene::GetPlace(i)->pActor;
        if (!actor) {
            continue;
        }
        switch (actor->GetActorType()) {
            case ACTOR_CUSTOMER: {
                const auto* customer = static_cast<const Customer*>(actor);
                const int state = customer->GetState();
                // A guest who is turning or walking away becomes neither an order nor someone to
                // ask, so no product is reserved for them.
                if (customer->IsLeaving() || state == CUSTOMER_TURNING_AWAY ||
                    state == CUSTOMER_WALKING_AWAY) {
                    break;
                }
                if (!customer->HasOrdered() || !customer->GetOrder()) {
                    // Keeps the guest who has waited longest among those not yet asked. On equal
                    // arrivals the lower place index stays.
                    if (unordered < 0 || guests[i].arrival < guests[unordered].arrival) {
                        unordered = i;
                    }
                    break;
                }
                Order order;
                order.place = i;
                order.list = customer->GetOrder()->GetList();
                order.mood = customer->GetMood();
                order.arrival = guests[i].arrival;
                orders.push_back(order);
                break;
            }
            case ACTOR_MACHINE_TIME_BASED: {
                const auto* machine = dynamic_cast<const MachineTimeBased*>(actor);
                assert(machine);
                if (isConeMachine(machine->GetMachineType())) {
                    coneMachines.push_back(i);
                } else {
                    scoopMachines.push_back(i);
                }
                // A product still in the works is listed too, with ready false. Assign can then
                // reserve it for an order, which stops DecideOnFloor from starting a second cone
                // for the same guest.
                if (const Product* product = machine->PeekProduct()) {
                    Item item;
                    item.place = i;
                    item.list = product->GetList();
                    item.ready = !machine->IsBusy();
                    item.inSelector = false;
                    items.push_back(item);
                }
                break;
            }
            case ACTOR_MACHINE_INSTANT: {
                const auto* machine = dynamic_cast<const MachineInstant*>(actor);
                assert(machine);
                switch (machine->GetMachineType()) {
                    case MACHINE_TYPE_COVER:
                        coverMachine = i;
                        break;
                    case MACHINE_TYPE_TOPPING:
                        toppingMachine = i;
                        break;
                    case MACHINE_TYPE_EXTRA:
                        extraMachine = i;
                        break;
                    default:
                        break;
                }
                break;
            }
            case ACTOR_TRASHCAN:
                trashcan = i;
                break;
            default:
                break;
        }
    }
    // The held product gets the pseudo-place HAND instead of a floor index, so code that walks to
    // item.place has to rule HAND out first.
    if (const Product* held = scene::GetPlayer()->GetProduct()) {
        Item item;
        item.place = HAND;
        item.list = held->GetList();
        item.ready = true;
        item.inSelector = false;
        items.push_back(item);
    }
    if (scene::IsSelectorVisible()) {
        // The product shown in the open selector is flagged, so that DecideInSelector can find it
        // again and the leftovers pass on the floor can skip it.
        if (const Product* shown = scene::GetSelector()->PeekProduct()) {
            Item item;
            item.place = effectiveCursor();
            item.list = shown->GetList();
            item.ready = true;
            item.inSelector = true;
            items.push_back(item);
        }
    }
}

// Whether an item is a stage on the way to the order: the order's start,
// with the two scoops of a double cone in either order.
bool Autoplayer::Leads(const List& item, const List& order) {
    // The size test also keeps every order index below in range. The first entry, the cone, has to
    // match exactly.
    if (item.empty() || item.size() > order.size() || item[0] != order[0]) {
        return false;
    }
    size_t i = 1;
    if (GetScoopCapacity(item[0]) == 2 && item.size() > 1) {
        // A double cone is either bare or has both scoops; one scoop alone never leads anywhere.
        // For the order {cone, A, B, cover}, the item {cone, B, A} passes through the swapped
        // test, and the plain comparison then goes on from index 3.
        if (item.size() < 3 || order.size() < 3) {
            return false;
        }
        const bool same = item[1] == order[1] && item[2] == order[2];
        const bool swapped = item[1] == order[2] && item[2] == order[1];
        if (!same && !swapped) {
            return false;
        }
        i = 3;
    }
    for (; i < item.size(); ++i) {
        if (item[i] != order[i]) {
            return false;
        }
    }
    return true;
}

// Only the last entry is looked at, so the extra is recognised only when it was added after
// everything else.
bool Autoplayer::HasExtra(const List& item) {
    return !item.empty() && item.back() == INGREDIENT_EXTRA_1;
}

// The extra is stripped before comparing, and the rest must then be as long as the order. With an
// order of three entries, those three plus the extra fit; two entries plus the extra do not, since
// nothing may follow the extra.
bool Autoplayer::Fits(const List& item, const List& order) {
    if (HasExtra(item)) {
        const List base(item.begin(), item.end() - 1);
        return base.size() == order.size() && Leads(base, order);
    }
    return Leads(item, order);
}

// The extra does not count towards the length: a product of four entries ending in the extra
// completes an order of three.
bool Autoplayer::Complete(const List& item, const List& order) {
    const size_t size = HasExtra(item) ? item.size() - 1 : item.size();
    return size == order.size() && Fits(item, order);
}

// Returns what the product needs next, or an empty list when it is finished or carries the extra.
// A bare double cone returns both scoops, because they go in together, so such an order must list
// two scoops after its cone. For the order {cone, A, cover}, the item {cone} gives {A} and {cone,
// A} gives {cover}. The item is assumed to fit the order already.
Autoplayer::List Autoplayer::NextIngredients(const List& item, const List& order) {
    if (item.empty() || item.size() >= order.size() || HasExtra(item)) {
        return List();
    }
    if (item.size() == 1 && GetScoopCapacity(order[0]) == 2) {
        return List{order[1], order[2]};
    }
    return List{order[item.size()]};
}

// Smaller is more urgent: the angriest first, then whoever came first.
int Autoplayer::Urgency(int order) const {
    // Mood outweighs arrival as long as arrivals stay below 1000000. Mood 2 at frame 500 gives
    // -1999500, and mood 1 at frame 10 gives -999990, so the angrier guest comes first although
    // they arrived later.
    const Order& o = orders[order];
    return -o.mood * 1000000 + o.arrival;
}

// Pairs orders with products greedily. Each product goes to at most one order and each order gets
// at most one product, and the link is stored on both sides. An order left without a product is
// what later makes DecideOnFloor start a cone.
void Autoplayer::Assign() {
    std::vector<int> byUrgency(orders.size());
    for (size_t i = 0; i < orders.size(); ++i) {
        byUrgency[i] = static_cast<int>(i);
    }
    // The stable sort keeps equally urgent orders in place order, so the same scene gives the same
    // plan.
    std::stable_sort(byUrgency.begin(), byUrgency.end(),
                     [this](int a, int b) { return Urgency(a) < Urgency(b); });
    // The most urgent customer gets the most advanced product that leads to its order.
    for (int o : byUrgency) {
        int best = -1;
        int bestScore = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            Item& item = items[i];
            if (item.order >= 0 || !Fits(item.list, orders[o].list)) {
                continue;
            }
            // Ten points per ingredient, 100 for a complete product and 1 to 3 for how close it
            // is. A held cone with one scoop scores 20 + 3 = 23; a complete product of three
            // entries, ready in a machine, scores 30 + 100 + 2 = 132. Closeness stays below 10, so
            // it only decides between products of equal length.
            int score = static_cast<int>(item.list.size()) * 10;
            score += Complete(item.list, orders[o].list) ? 100 : 0;
            score += item.place == HAND || item.inSelector ? 3 : item.ready ? 2 : 1;
            if (score > bestScore) {
                bestScore = score;
                best = static_cast<int>(i);
            }
        }
        if (best >= 0) {
            items[best].order = o;
            orders[o].item = best;
        }
    }
}

// An empty place, or an actor that is not a machine, offers nothing; the cast gives null for both.
bool Autoplayer::Offers(int place, enIngredientType type) const {
    const auto* machine = dynamic_cast<const Machine*>(scene::GetPlace(place)->pActor);
    if (!machine) {
        return false;
    }
    const std::vector<enIngredientType> options = machine->getOptions();
    return std::find(options.begin(), options.end(), type) != options.end();
}

// Not working, and either empty or holding a finished product to swap for the cone.
bool Autoplayer::ScoopMachineFree(int place) const {
    const auto* machine = dynamic_cast<const MachineTimeBased*>(scene::GetPlace(place)->pActor);
    return machine && !machine->IsBusy();
}

// Every ingredient needed next must be a scoop this one machine offers. For a bare double cone
// that means both flavours, so a machine with only one of them is turned down.
bool Autoplayer::ScoopMachineTakes(int place, const List& item, const List& order) const {
    const List next = NextIngredients(item, order);
    if (next.empty()) {
        return false;
    }
    for (enIngredientType type : next) {
        if (!isScoop(type) || !Offers(place, type)) {
            return false;
        }
    }
    return true;
}

// ---- moves --------------------------------------------------------------------

AutoplayerMove Autoplayer::Reach(int place, const bool stickReady[], bool* acts) const {
    assert(this);
    // The acts flag tells Act whether this move presses the place itself or only brings the cursor
    // nearer. Act notes a serve or a trashing only for a real press.
    AutoplayerMove move;
    *acts = false;
    const int from = effectiveCursor();
    if (from == place) {
        move.key = GAMEKEY_SELECT;
        *acts = true;
        return move;
    }
    // Mixed input uses an arrow only when a single ready push lands exactly on the target.
    // Anything farther away, or a direction not yet rearmed, is left to the touch at the end.
    if (input == AUTOPLAYER_INPUT_MIXED && from >= 0) {
        for (int key = GAMEKEY_UP; key <= GAMEKEY_RIGHT; ++key) {
            if (stickReady[key] && moveCursor(static_cast<GameKey>(key), scene::GetPlace(from)) ==
                                       scene::GetPlace(place)) {
                move.key = static_cast<GameKey>(key);
                return move;
            }
        }
    }
    if (input == AUTOPLAYER_INPUT_STICK && from >= 0) {
        // The shortest walk of the cursor, by the same rules the stick obeys.
        int firstKey[placesCount];
        int queue[placesCount];
        bool seen[placesCount] = {};
        int head = 0;
        int tail = 0;
        // Each place enters the queue at most once, thanks to seen, so placesCount entries are
        // enough.
        queue[tail++] = from;
        seen[from] = true;
        firstKey[from] = GAMEKEY_NONE;
        while (head < tail) {
            const int at = queue[head++];
            if (at == place) {
                break;
            }
            for (int key = GAMEKEY_UP; key <= GAMEKEY_RIGHT; ++key) {
                const Place* next = moveCursor(static_cast<GameKey>(key), scene::GetPlace(at));
                const int n = next ? harness::ShopFloor::PlaceIndex(next) : -1;
                if (n < 0 || seen[n]) {
                    continue;
                }
                seen[n] = true;
                // Each place remembers the first push of the path that found it. If up leads from
                // the start to P and right leads from P to Q, then Q stores up as well, and the
                // move needs no walk back along the path.
                firstKey[n] = at == from ? key : firstKey[at];
                queue[tail++] = n;
            }
        }
        // firstKey is filled in only for places the search reached, so seen has to be tested
        // first. Only the first push is sent; the next decision searches again from wherever the
        // cursor then stands.
        if (seen[place] && stickReady[firstKey[place]]) {
            move.key = static_cast<GameKey>(firstKey[place]);
        }
        // Otherwise the stick comes back to the middle first.
        return move;
    }
    // Reached in touch mode, in mixed mode when no single push will do, and in any mode when there
    // is no cursor place to start from.
    TouchPoint(place, &move.touchX, &move.touchY);
    *acts = true;
    return move;
}

// Chooses an ingredient in the open selector by the arrow of its slot. In stick mode with that
// arrow not rearmed, it returns a move without key or touch, and the next decision tries again.
AutoplayerMove Autoplayer::Pick(enIngredientType type, const bool stickReady[]) const {
    assert(this);
    AutoplayerMove move;
    const Selector* selector = scene::GetSelector();
    for (int slot = 0; slot < SELECTOR_SLOT_COUNT; ++slot) {
        if (selector->GetOption(slot) != type) {
            continue;
        }
        const GameKey key = harness::SlotKey(slot);
        if (stickReady[key]) {
            move.key = key;
        } else if (input != AUTOPLAYER_INPUT_STICK) {
            // The same arrow twice in a row: the finger is quicker than the stick.
            move.touchX = Selector::SlotX(slot);
            move.touchY = Selector::SlotY(slot);
        }
        return move;
    }
    move.key = GAMEKEY_MENU;  // not offered: back out
    return move;
}

// Wraps Reach and notes what Observe has to check at the next decision. While the cursor is still
// on its way nothing is noted, since nothing can have happened yet.
AutoplayerMove Autoplayer::Act(int place, const bool stickReady[]) {
    bool acts = false;
    const AutoplayerMove move = Reach(place, stickReady, &acts);
    if (!acts) {
        return move;
    }
    const Actor* actor = scene::GetPlace(place)->pActor;
    const bool holding = scene::GetPlayer()->GetProduct() != nullptr;
    // Only a press with a product in hand on a guest who has ordered is a serve. Asking a new
    // guest for the order must not be judged as one.
    if (actor && actor->GetActorType() == ACTOR_CUSTOMER && holding &&
        static_cast<const Customer*>(actor)->HasOrdered()) {
        servedPlace = place;
        // Taken before the press reaches the game, so the next Observe can see the payment as a
        // rise.
        moneyBefore = getMoney();
    }
    if (actor && actor->GetActorType() == ACTOR_TRASHCAN && holding) {
        trashing = true;
    }
    return move;
}

// ---- decisions ----------------------------------------------------------------

AutoplayerMove Autoplayer::Decide(const bool stickReady[]) {
    assert(this);
    // The order of these steps matters. Observe settles the last act and dates the guests,
    // BuildWorld copies those dates into the orders, and Assign links the two fresh lists that
    // both decision methods read.
    Observe();
    BuildWorld();
    Assign();
    if (scene::IsSelectorVisible()) {
        return DecideInSelector(stickReady);
    }
    return DecideOnFloor(stickReady);
}

AutoplayerMove Autoplayer::DecideInSelector(const bool stickReady[]) {
    // The answer whenever the open selector is of no use: the menu key closes it, and the floor
    // logic decides afresh.
    AutoplayerMove back;
    back.key = GAMEKEY_MENU;
    const int at = effectiveCursor();
    const auto* machine =
        at >= 0 ? dynamic_cast<const Machine*>(scene::GetPlace(at)->pActor) : nullptr;
    if (!machine) {
        return back;
    }
    const int type = machine->GetMachineType();
    if (isConeMachine(type)) {
        // A new cone: for the customer it was opened for, or the most urgent without one.
        int chosen = -1;
        // Orders that already have a product are passed over, as are cones this machine does not
        // offer. The guest DecideOnFloor had in mind wins at once; failing that, the most urgent
        // of the rest is kept.
        for (size_t o = 0; o < orders.size(); ++o) {
            if (orders[o].item >= 0 || !Offers(at, orders[o].list[0])) {
                continue;
            }
            if (intentValid && orders[o].place == intentPlace) {
                chosen = static_cast<int>(o);
                break;
            }
            if (chosen < 0 || Urgency(static_cast<int>(o)) < Urgency(chosen)) {
                chosen = static_cast<int>(o);
            }
        }
        // The intent is good for one selector only. It is dropped even when backing out, so a
        // later visit cannot follow an old plan.
        intentValid = false;
        if (chosen < 0) {
            return back;
        }
        return Pick(orders[chosen].list[0], stickReady);
    }
    const Item* shown = nullptr;
    for (const Item& item : items) {
        if (item.inSelector) {
            shown = &item;
        }
    }
    // Without an order that this product leads to, there is nothing sensible to add.
    if (!shown || shown->order < 0) {
        return back;
    }
    List next = NextIngredients(shown->list, orders[shown->order].list);
    if (next.empty() || !Offers(at, next[0])) {
        return back;
    }
    // Two machine types, this one and the number right after it, are treated alike as scoop
    // machines.
    if (type == MACHINE_TYPE_SCOOP || type == MACHINE_TYPE_SCOOP + 1) {
        if (!isScoop(next[0])) {
            return back;
        }
        const int direction = scene::GetSelector()->GetDirection();
        if (next.size() == 2 && direction != SELECTOR_DIRECTION_NONE) {
            // The first scoop is chosen (its arrow is lit): the other one now.
            static const int slotOfDirection[SELECTOR_DIRECTION_COUNT] = {
                -1, SELECTOR_SLOT_UP, SELECTOR_SLOT_DOWN, SELECTOR_SLOT_LEFT, SELECTOR_SLOT_RIGHT};
            const enIngredientType first =
                scene::GetSelector()->GetOption(slotOfDirection[direction]);
            // Takes the lit scoop off the list so that the other remains: with {A, B} wanted and B
            // lit, A is picked. With {A, A} only one entry is erased, so the second A is still
            // asked for. A lit scoop that is not wanted at all means backing out.
            auto it = std::find(next.begin(), next.end(), first);
            if (it == next.end()) {
                return back;
            }
            next.erase(it);
        }
        return Pick(next[0], stickReady);
    }
    // The product has to need exactly the kind of ingredient this machine adds; otherwise a pick
    // would spoil it for its order.
    if ((type == MACHINE_TYPE_COVER && !isCover(next[0])) ||
        (type == MACHINE_TYPE_TOPPING && !isTopping(next[0]))) {
        return back;
    }
    return Pick(next[0], stickReady);
}

// A list of priorities: the first rule that applies returns its move, and nothing below it is
// considered. Moving a block therefore changes the strategy. The target is chosen anew on each
// decision, so a walk in progress can be redirected when the floor changes.
AutoplayerMove Autoplayer::DecideOnFloor(const bool stickReady[]) {
    std::vector<int> byUrgency(orders.size());
    for (size_t i = 0; i < orders.size(); ++i) {
        byUrgency[i] = static_cast<int>(i);
    }
    std::stable_sort(byUrgency.begin(), byUrgency.end(),
                     [this](int a, int b) { return Urgency(a) < Urgency(b); });
    int hand = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].place == HAND) {
            hand = static_cast<int>(i);
        }
    }

    // Asking is one press and starts everything else.
    if (unordered >= 0) {
        return Act(unordered, stickReady);
    }

    // A finished product goes out first: it frees the counter for the next guest.
    if (hand >= 0 && items[hand].order >= 0) {
        const Item& item = items[hand];
        const Order& order = orders[item.order];
        if (Complete(item.list, order.list)) {
            // HasExtra keeps the finished product from going back to this machine for ever. Once
            // the extra is on, Complete still holds and the product goes to the guest.
            if (extraMachine >= 0 && !HasExtra(item.list) &&
                Offers(extraMachine, INGREDIENT_EXTRA_1)) {
                return Act(extraMachine, stickReady);  // the tip is one press away
            }
            return Act(order.place, stickReady);
        }
    }

    // Keep the cone machines baking for every order that has no product yet.
    for (int o : byUrgency) {
        // A cone that is still baking counts as this order's product, so one order never gets two.
        if (orders[o].item >= 0) {
            continue;
        }
        for (int m : coneMachines) {
            const auto* machine = dynamic_cast<const MachineTimeBased*>(scene::GetPlace(m)->pActor);
            // Not busy is not enough: a finished cone may still sit in the machine, and only an
            // empty one can start another.
            if (machine->IsBusy() || !machine->IsEmpty() || !Offers(m, orders[o].list[0])) {
                continue;
            }
            // Remembered for DecideInSelector, which runs on a later frame and would otherwise not
            // know which guest the machine was opened for.
            intentValid = true;
            intentPlace = orders[o].place;
            return Act(m, stickReady);
        }
    }

    if (hand >= 0) {
        const Item& item = items[hand];
        if (item.order < 0) {
            return Act(trashcan, stickReady);  // nobody wants it any more
        }
        const List next = NextIngredients(item.list, orders[item.order].list);
        if (next.empty()) {
            return Act(trashcan, stickReady);
        }
        // Without the machine for the next step the product can never be finished, so it is thrown
        // away instead of blocking the hand. The topping case below works the same way.
        if (isCover(next[0])) {
            return coverMachine >= 0 ? Act(coverMachine, stickReady) : Act(trashcan, stickReady);
        }
        if (isTopping(next[0])) {
            return toppingMachine >= 0 ? Act(toppingMachine, stickReady)
                                       : Act(trashcan, stickReady);
        }
        // A bare cone: to a scoop machine that is idle, swapping out what it finished.
        int target = -1;
        bool anyTakes = false;
        for (int m : scoopMachines) {
            if (!ScoopMachineTakes(m, item.list, orders[item.order].list)) {
                continue;
            }
            anyTakes = true;
            if (!ScoopMachineFree(m)) {
                continue;
            }
            const auto* machine = dynamic_cast<const MachineTimeBased*>(scene::GetPlace(m)->pActor);
            // The first free machine is a fallback, and any free machine holding a finished
            // product replaces it. With machine 3 empty, 5 finished and 6 empty, the target goes
            // 3, then 5, and stays 5, so the swap also brings a product forward.
            if (target < 0 || !machine->IsEmpty()) {
                target = m;
            }
        }
        if (target >= 0) {
            return Act(target, stickReady);
        }
        // Separates "busy now" from "never possible". If no machine offers the needed scoops,
        // waiting would hold the hand for ever.
        if (!anyTakes) {
            return Act(trashcan, stickReady);
        }
        return AutoplayerMove();  // wait for a scoop machine
    }

    // Empty hands. A finished cone, when a scoop machine can take it now.
    for (int o : byUrgency) {
        const int i = orders[o].item;
        // A list of one entry is a bare cone. One that is still baking is not ready and cannot be
        // lifted yet.
        if (i < 0 || !items[i].ready || items[i].place == HAND || items[i].list.size() != 1) {
            continue;
        }
        for (int m : scoopMachines) {
            // The cone is lifted only if some machine can take it right now. The last of these
            // passes drops the free test, so finished scoops are collected before a cone is held
            // just to wait.
            if (ScoopMachineFree(m) && ScoopMachineTakes(m, items[i].list, orders[o].list)) {
                return Act(items[i].place, stickReady);
            }
        }
    }
    // A product finished in a scoop machine, on to its cover, topping or customer.
    for (int o : byUrgency) {
        const int i = orders[o].item;
        if (i >= 0 && items[i].ready && items[i].place != HAND && items[i].list.size() > 1) {
            return Act(items[i].place, stickReady);
        }
    }
    // A finished cone while the scoop machines work: hold it, ready to swap.
    for (int o : byUrgency) {
        const int i = orders[o].item;
        if (i < 0 || !items[i].ready || items[i].place == HAND || items[i].list.size() != 1) {
            continue;
        }
        for (int m : scoopMachines) {
            if (ScoopMachineTakes(m, items[i].list, orders[o].list)) {
                return Act(items[i].place, stickReady);
            }
        }
    }
    // Leftovers nobody ordered block their machine: out with them, when needed.
    bool coneWanted = false;
    // True when at least one order has no product assigned, which means a blocked cone machine is
    // holding someone up.
    for (const Order& order : orders) {
        coneWanted = coneWanted || order.item < 0;
    }
    for (const Item& item : items) {
        if (item.order >= 0 || !item.ready || item.place == HAND || item.inSelector) {
            continue;
        }
        const bool inConeMachine =
            std::find(coneMachines.begin(), coneMachines.end(), item.place) != coneMachines.end();
        // A leftover in a scoop machine is always cleared, but a spare cone stays until an order
        // lacks a product, as a later guest may still want it. Once lifted it has no order, so the
        // hand rule above takes it to the trashcan.
        if (!inConeMachine || coneWanted) {
            return Act(item.place, stickReady);
        }
    }
    // Nothing useful to do on this frame.
    return AutoplayerMove();
}

// ---- the program ----------------------------------------------------------------

#ifndef DUSKLICK_AUTOPLAYER_LIBRARY

namespace {

// These are the exit codes listed in usage(), so the two have to change together.
const int STATUS_ALL_WON = 0;
const int STATUS_LEVEL_LOST = 1;
const int STATUS_USAGE = 2;
const int STATUS_FRAME_LIMIT = 3;

// The defaults play every level; LAST_LEVEL counts from 0, hence the + 1. framesLimit covers all
// frames of the run, menus included. The text pointers point into argv and are not owned.
struct RunOptions {
    unsigned int seed = 1;
    int levels = LAST_LEVEL + 1;
    long framesLimit = 1000000;
    const char* assetsDir = nullptr;
    AutoplayerInput input = AUTOPLAYER_INPUT_MIXED;
    bool chatter = false;
    const char* frameHashes = nullptr;
};

// The game talks a lot on stdout; the report goes there too, between the
// chatter when it is asked for.
void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

void usage() {
    fputs(
        "usage: dusklick_autoplayer [--seed N] [--levels N] [--frames-limit N]\n"
        "                           [--assets-dir DIR] [--input mixed|stick|touch] [--chatter]\n"
        "                           [--frame-hashes FILE]\n"
        "  Plays from the intro through the levels to the congratulations and reports\n"
        "  every level. --assets-dir names the assets folder to play with (the game runs\n"
        "  in its parent). Exit status: 0 all levels won, 1 a level lost, 2 usage,\n"
        "  3 frame limit reached first, else the game's start-up status. --frame-hashes\n"
        "  writes a hash of every frame's picture to FILE.\n",
        stderr);
}

// Returns false for anything it cannot read, and main then prints the usage. Only --chatter stands
// alone; every other option consumes the argument after it.
bool parse(int argc, char** argv, RunOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--chatter") {
            options->chatter = true;
            continue;
        }
        if (!value) {
            return false;
        }
        ++i;
        char* end = nullptr;
        if (arg == "--seed") {
            options->seed = static_cast<unsigned int>(strtoul(value, &end, 10));
        } else if (arg == "--levels") {
            options->levels = static_cast<int>(strtol(value, &end, 10));
            if (options->levels < 1) {
                return false;
            }
        } else if (arg == "--frames-limit") {
            options->framesLimit = strtol(value, &end, 10);
            if (options->framesLimit < 1) {
                return false;
            }
        } else if (arg == "--assets-dir") {
            options->assetsDir = value;
            // Text values have no number to parse, so end is set to the terminator to pass the
            // common check at the bottom.
            end = const_cast<char*>(value) + strlen(value);
        } else if (arg == "--frame-hashes") {
            options->frameHashes = value;
            end = const_cast<char*>(value) + strlen(value);
        } else if (arg == "--input") {
            const std::string mode = value;
            if (mode == "mixed") {
                options->input = AUTOPLAYER_INPUT_MIXED;
            } else if (mode == "stick") {
                options->input = AUTOPLAYER_INPUT_STICK;
            } else if (mode == "touch") {
                options->input = AUTOPLAYER_INPUT_TOUCH;
            } else {
                return false;
            }
            end = const_cast<char*>(value) + strlen(value);
        } else {
            return false;
        }
        // The number has to use up the whole argument: "12" leaves end on the terminator, while
        // "12x" leaves it on the x and is rejected.
        if (!end || *end != '\0') {
            return false;
        }
    }
    return true;
}

// The game reads assets/ below its working directory.
bool enterAssetsDir(const char* dir) {
    const std::string assets = harness::AssetsFolder(dir, "autoplayer");
    if (assets.empty()) {
        return false;
    }
    // Enters the parent, not the folder itself, so that assets/ resolves below the working
    // directory.
    const std::string parent = harness::ParentOf(assets);
    if (chdir(parent.c_str()) != 0) {
        fprintf(stderr, "autoplayer: cannot enter %s\n", parent.c_str());
        return false;
    }
    return true;
}

// The hands on the device: the joystick's buttons and stick and the touch
// screen, handed to the shell as its frame step reads them.
class Hands {
  public:
    explicit Hands(Shell* shell) : shell(shell) {}

    // Whether a push would fire now: the stick must have come back to the
    // middle since the last push the same way.
    void Ready(bool ready[GAMEKEY_RIGHT + 1]) const { Autoplayer::StickReady(axisX, axisY, ready); }

    // Plays one whole frame: the input is fed between BeginInput and FinishFrame. The axis values
    // stay stored afterwards, and Ready judges the next push by them.
    void Frame(const AutoplayerMove& move) {
        shell->BeginInput();
        // A button is held for one frame only. The release goes out before the new press, so the
        // same button can be pressed on consecutive frames and still arrive as separate presses.
        if (buttonDown >= 0) {
            Feed(SDL_JOYBUTTONUP, buttonDown);
            buttonDown = -1;
        }
        const JoystickPush push = Input::PushFor(move.key);
        buttonDown = push.button;
        axisX = push.axisX;
        axisY = push.axisY;
        if (buttonDown >= 0) {
            Feed(SDL_JOYBUTTONDOWN, buttonDown);
        }
        // A negative touchX means no touch. Otherwise motion, press and release all go out within
        // this frame, at the same point.
        if (move.touchX >= 0) {
            SDL_Event event = {};
            event.type = SDL_MOUSEMOTION;
            event.motion.x = static_cast<Uint16>(move.touchX);
            event.motion.y = static_cast<Uint16>(move.touchY);
            shell->FeedEvent(event);
            // SDL_Event is a union, so the motion data is wiped before the button fields are
            // filled. The release then reuses them and changes only the type.
            event = {};
            event.type = SDL_MOUSEBUTTONDOWN;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = static_cast<Uint16>(move.touchX);
            event.button.y = static_cast<Uint16>(move.touchY);
            shell->FeedEvent(event);
            event.type = SDL_MOUSEBUTTONUP;
            shell->FeedEvent(event);
        }
        shell->HandleStick(axisX, axisY);
        shell->FinishFrame();
    }

  private:
    // Builds a joystick button event for device 0, with the state field kept in step with the
    // type.
    void Feed(Uint8 type, int button) {
        SDL_Event event = {};
        event.type = type;
        event.jbutton.which = 0;
        event.jbutton.button = static_cast<Uint8>(button);
        event.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        shell->FeedEvent(event);
    }

    Shell* shell;
    int buttonDown = -1;
    Sint16 axisX = 0;
    Sint16 axisY = 0;
};

// Sums over the run. reportLevel fills all of it except won, which main counts, so an unfinished
// level is in levels but not in won.
struct Totals {
    int levels = 0;
    int won = 0;
    long money = 0;
    int served = 0;
    int lost = 0;
    int refused = 0;
    int trashed = 0;
    long frames = 0;
};

// Adds to the totals as well as printing, so it must run exactly once per level. The level comes
// in counted from 0 and is printed from 1.
void reportLevel(Totals* totals, int level, int money, int goal, const Autoplayer& player,
                 const char* outcome) {
    const AutoplayerTally& tally = player.GetTally();
    report(
        "level %2d: money %4d/%-3d served %3d  lost %2d  refused %2d  trashed %2d  frames %5d  "
        "%s\n",
        level + 1, money, goal, tally.served, tally.lost, tally.refused, tally.trashed,
        player.GetFrames(), outcome);
    ++totals->levels;
    totals->money += money;
    totals->served += tally.served;
    totals->lost += tally.lost;
    totals->refused += tally.refused;
    totals->trashed += tally.trashed;
    totals->frames += player.GetFrames();
}

int currentLevel() {
    // The distance from the start of the level table is the level's index, counted from 0.
    return static_cast<int>(Leveldata::GetLevel() - dataLevelInfo.pLevels);
}

const char* inputName(AutoplayerInput input) {
    switch (input) {
        case AUTOPLAYER_INPUT_STICK:
            return "stick";
        case AUTOPLAYER_INPUT_TOUCH:
            return "touch";
        default:
            return "mixed";
    }
}

}  // namespace

int main(int argc, char** argv) {
    RunOptions options;
    if (!parse(argc, argv, &options)) {
        usage();
        return STATUS_USAGE;
    }
    FrameHashes hashes;
    // Opened before the change of directory below, so a relative file name is taken from where the
    // program was started.
    if (options.frameHashes && !hashes.Open(options.frameHashes)) {
        fprintf(stderr, "autoplayer: cannot write %s\n", options.frameHashes);
        return STATUS_USAGE;
    }
    if (options.assetsDir && !enterAssetsDir(options.assetsDir)) {
        return STATUS_USAGE;
    }
    // Every reseed of the game takes the next number: a run is repeatable.
    harness::CountSeedsFrom(options.seed * 7919u + 1u);

    // Set before the shell starts, so the start-up messages are covered too.
    Trace::SetQuiet(!options.chatter);
    const auto started = std::chrono::steady_clock::now();

    Shell shell(Shell::Timing{0, 0});
    const int startup = shell.Startup();
    // The shell is torn down even after a failed start, and its status becomes the exit code.
    if (startup != 0) {
        report("autoplayer: the game did not start: status %d\n", startup);
        shell.Teardown();
        return startup;
    }
    report("autoplayer: seed %u, input %s\n", options.seed, inputName(options.input));

    Autoplayer player(options.input);
    Hands hands(&shell);
    Totals totals;
    bool inLevel = false;
    bool congratulated = false;
    // Assumed until something better happens, so running out of frames needs no code of its own.
    int status = STATUS_FRAME_LIMIT;
    int level = -1;
    int goal = 0;
    int lastMoney = 0;
    long frames = 0;

    while (!shell.QuitRequested() && frames < options.framesLimit) {
        bool ready[GAMEKEY_RIGHT + 1];
        hands.Ready(ready);
        AutoplayerMove move;
        switch (shell.GetScreenState()) {
            case SCREEN_INTRO:
                // Play, and after the last level the way out: Quit, then the credits.
                if (!congratulated) {
                    move.key =
                        shell.GetIntroChoice() == INTRO_CHOICE_PLAY ? GAMEKEY_SELECT : GAMEKEY_UP;
                } else {
                    move.key =
                        shell.GetIntroChoice() == INTRO_CHOICE_QUIT ? GAMEKEY_SELECT : GAMEKEY_DOWN;
                }
                break;
            case SCREEN_PLAYING:
                // True only on the first playing frame of a level. Coming back from the pause menu
                // does not get here, so the tally goes on.
                if (!inLevel) {
                    inLevel = true;
                    level = currentLevel();
                    goal = Leveldata::GetLevel()->moneyGoal;
                    player.StartLevel();
                }
                // Sampled before every decision. A lost or unfinished level is reported with this
                // last value from play, a won one with the money at the popup.
                lastMoney = getMoney();
                move = player.Decide(ready);
                break;
            case SCREEN_POPUP: {
                const PopupKind kind = shell.GetPopup()->GetKind();
                if (inLevel && kind != POPUP_PAUSE) {
                    // The popup can stay up for several frames; clearing the flag makes the report
                    // and the win count happen once.
                    inLevel = false;
                    const bool won = kind != POPUP_LEVEL_FAILED;
                    const int money = won ? getMoney() : lastMoney;
                    reportLevel(&totals, level, money, goal, player, won ? "won" : "LOST");
                    totals.won += won ? 1 : 0;
                    if (!won) {
                        status = STATUS_LEVEL_LOST;
                    } else if (kind == POPUP_GAME_COMPLETE) {
                        congratulated = true;
                        status = STATUS_ALL_WON;
                    } else if (totals.won >= options.levels) {
                        status = STATUS_ALL_WON;
                    }
                }
                move.key = GAMEKEY_SELECT;  // confirm; the pause menu's first row resumes
                break;
            }
            case SCREEN_CREDITS:
                move.key = GAMEKEY_SELECT;
                break;
            default:
                break;
        }
        if (status == STATUS_LEVEL_LOST || (status == STATUS_ALL_WON && !congratulated)) {
            break;  // a lost level, or as many levels as asked for
        }
        // The frame is played first and its picture hashed after, so there is one hash call for
        // each counted frame.
        hands.Frame(move);
        hashes.Add(shell.GetScreen());
        ++frames;
    }
    // Still set only when the run stopped in the middle of a level, by the frame limit or a quit;
    // its figures are added to the totals too.
    if (inLevel) {
        reportLevel(&totals, level, lastMoney, goal, player, "unfinished");
    }
    // A full win also requires that the game was left through its own Quit.
    if (status == STATUS_ALL_WON && congratulated && !shell.QuitRequested()) {
        status = STATUS_FRAME_LIMIT;  // stuck between the congratulations and the credits
    }
    shell.Teardown();

    // Measured from before the start-up to after the teardown, so it covers more than the frames
    // played.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    report(
        "autoplayer: %s: won %d of %d levels played; money %ld, served %d, lost %d, refused "
        "%d, trashed %d; %ld level frames, %ld frames in all, %.1f s\n",
        status == STATUS_ALL_WON      ? (congratulated ? "congratulations" : "levels done")
        : status == STATUS_LEVEL_LOST ? "a level was lost"
                                      : "frame limit reached",
        totals.won, totals.levels, totals.money, totals.served, totals.lost, totals.refused,
        totals.trashed, totals.frames, frames, seconds);
    Trace::SetQuiet(false);
    return status;
}

#endif
