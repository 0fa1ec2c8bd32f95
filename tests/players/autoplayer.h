// A player for the shop floor that needs no hands: each frame it looks at
// what the screen shows (the orders in the bubbles, what each machine holds
// and whether its timer runs, what the player carries, the selector's
// options, the customers' moods) and answers with one key and at most one
// touch, as a person with the stick, the buttons and a finger would.
//
// It only reads the scene through its public accessors; the moves it returns
// are fed to the game by its caller, through the shell's input or straight
// into the engine.
#ifndef DUSKLICK_AUTOPLAYER_H
#define DUSKLICK_AUTOPLAYER_H

#include <vector>

#include "ingredient.h"
#include "input.h"

class Machine;
class MachineTimeBased;
class Product;
struct Place;

// How the player reaches a place of the shop floor.
enum AutoplayerInput {
    // A stick push to a neighbouring place, the button where the cursor
    // stands, a touch anywhere else.
    AUTOPLAYER_INPUT_MIXED = 0,
    // The stick and the buttons alone, the way a joystick player walks the cursor.
    AUTOPLAYER_INPUT_STICK = 1,
    // A touch on every place; the selector by the stick.
    AUTOPLAYER_INPUT_TOUCH = 2,
};

// One frame's input: a key and at most one touch (x < 0: none).
struct AutoplayerMove {
    GameKey key = GAMEKEY_NONE;
    int touchX = -1;
    int touchY = -1;
};

// What happened in a level, as the player saw it.
struct AutoplayerTally {
    int served = 0;   // customers who paid
    int lost = 0;     // customers who walked away unserved
    int refused = 0;  // products a customer would not take
    int trashed = 0;  // products thrown into the trash can
};

class Autoplayer {
  public:
    // Where an item is when it is in the player's hands rather than on a place.
    static constexpr int HAND = -1;
    // stickReady for moves fed straight into the engine: no stick to bring back.
    static constexpr bool ALL_READY[GAMEKEY_RIGHT + 1] = {true, true, true, true, true};

    explicit Autoplayer(AutoplayerInput input);
    virtual ~Autoplayer();
    Autoplayer(const Autoplayer&) = delete;
    Autoplayer& operator=(const Autoplayer&) = delete;

    // Forgets the last level: its customers, the tally and the plans.
    void StartLevel();
    // The move for this frame of a running level. stickReady[key] tells
    // whether a push of that direction would fire now: the stick must come
    // back to the middle between two pushes the same way.
    AutoplayerMove Decide(const bool stickReady[GAMEKEY_RIGHT + 1]);

    // Building blocks for scripted play, from the same view of the floor:
    // the move that acts on place (the select key once the cursor is there),
    // and the move that picks type in the open selector. acts tells whether
    // the move acts on the place in this very frame.
    AutoplayerMove Reach(int place, const bool stickReady[GAMEKEY_RIGHT + 1], bool* acts) const;
    AutoplayerMove Pick(enIngredientType type, const bool stickReady[GAMEKEY_RIGHT + 1]) const;

    const AutoplayerTally& GetTally() const { return tally; }
    // Frames seen in this level.
    int GetFrames() const { return frame; }

    // Where a finger touches to act on a place (the harness's tap table).
    static void TouchPoint(int place, int* x, int* y);
    // stickReady for hands that hold the stick at (axisX, axisY).
    static void StickReady(Sint16 axisX, Sint16 axisY, bool stickReady[GAMEKEY_RIGHT + 1]);

  private:
    using List = std::vector<enIngredientType>;

    // A customer who has ordered and waits for it.
    struct Order {
        int place;
        List list;
        int mood;
        int arrival;
        int item = -1;  // the product meant for it, index into items
    };
    // A product under way: in the hands, in a machine or in the selector.
    struct Item {
        int place;  // HAND, or the place of the machine (or the selector's machine)
        List list;
        bool ready;  // not being worked on
        bool inSelector;
        int order = -1;  // index into orders
    };
    // One counter place as last seen.
    struct Guest {
        const void* actor = nullptr;
        int arrival = 0;
        bool served = false;
        bool gone = false;  // seen walking away
    };

    void Observe();
    void BuildWorld();
    void Assign();
    AutoplayerMove DecideInSelector(const bool stickReady[]);
    AutoplayerMove DecideOnFloor(const bool stickReady[]);
    // Acts on place and remembers what the act is expected to do.
    AutoplayerMove Act(int place, const bool stickReady[]);
    bool ScoopMachineTakes(int place, const List& item, const List& order) const;
    bool ScoopMachineFree(int place) const;
    bool Offers(int place, enIngredientType type) const;
    // The scoops, cover or topping the item needs next toward its order.
    static List NextIngredients(const List& item, const List& order);
    static bool Leads(const List& item, const List& order);
    static bool Fits(const List& item, const List& order);
    static bool Complete(const List& item, const List& order);
    static bool HasExtra(const List& item);
    int Urgency(int order) const;

    AutoplayerInput input;
    AutoplayerTally tally;
    int frame = 0;
    Guest guests[4];

    // What the last act was meant to do; checked in the next frame.
    int servedPlace = -1;
    int moneyBefore = 0;
    bool trashing = false;
    bool intentValid = false;
    int intentPlace = -1;  // the customer whose cone was chosen last

    // This frame's view of the floor.
    std::vector<Order> orders;
    std::vector<Item> items;
    std::vector<int> coneMachines;
    std::vector<int> scoopMachines;
    int coverMachine = -1;
    int toppingMachine = -1;
    int extraMachine = -1;
    int trashcan = -1;
    int unordered = -1;  // a customer still to be asked
};

#endif
