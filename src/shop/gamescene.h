// The shop floor of one level: its places and cursor, the level's actors and
// player, the selector, the status display and the floating payment text.
// There is one scene for the whole run; its state lives in gamescene.cpp,
// changes through the engine object's methods and is read through scene::.
#ifndef DUSKLICK_GAMESCENE_H
#define DUSKLICK_GAMESCENE_H

#include <vector>

#include "SDL.h"
#include "input.h"

class Actor;
class Player;
class Selector;
class Hud;
class Floattext;
class Soundplayer;

// What a frame of the level left it in.
enum GameState {
    GAMESTATE_RUNNING = 0,
    GAMESTATE_LOST = 1,
    GAMESTATE_CLOSING = 2,  // shift over, customers still at the counter
    GAMESTATE_WON = 3,
    GAMESTATE_FINISHING = 4,  // reserved
    GAMESTATE_PAUSED = 5,     // returned, never kept
};

// One of the twelve fixed places of the shop floor.
struct Place {
    int left;  // neighbours by direction key
    int right;
    int up;
    int down;
    int x;  // where an actor on the place stands
    int y;
    int playerX;  // where the player stands to serve it
    int playerY;
    int playerFacing;  // 0 left, 1 right
    Actor* pActor;     // the actor on the place, or null; owned by the scene
};

const int placesCount = 12;
// Where the trash can stands whenever a level has one.
const int TRASHCAN_PLACE = 7;
// Where the cursor starts a level and falls back to when its customer walks
// away: the second cone machine stands here in every level.
const int HOME_PLACE = 10;
const int CUSTOMER_PLACE_COUNT = 4;
extern const int customerPlaces[CUSTOMER_PLACE_COUNT];

class Gameengine {
  public:
    Gameengine(SDL_Surface* pScreen, Soundplayer* pSoundplayer);
    virtual ~Gameengine();

    // Builds level 0..19; the previous level must have been cleared.
    void CreateLevel(int level);
    // Tears the level down; harmless without one.
    void ClearLevel();
    // Draws the scene back to front.
    void Show();
    // One frame of the level; x, y is where a touch ended this frame, or -1, -1.
    GameState Update(GameKey key, int x, int y);

    // Frees the whole scene (places, selector, status display, level); the
    // next engine constructed builds it anew.
    static void Release();
};

// The place a direction key leads the cursor to from pPlace: pPlace itself for
// other keys, null when no place with a selectable actor is found.
Place* moveCursor(GameKey key, Place* pPlace);
// The same question asked by a reader of the scene: moving changes nothing.
const Place* moveCursor(GameKey key, const Place* pPlace);
// What one key does on the shop floor or in the open selector, and a touch
// that ended on the shop floor at (x, y) with the selector closed. The game
// and its tests reach these two through Gameengine::Update, which also runs
// the clock and the actors; the review tool calls them to stage a scene
// without time passing.
void dispatchKey(GameKey key);
void processMouseInput(int x, int y);

// In the open selector each direction key chooses the option in one slot and
// lights one arrow of the selector's picture.
struct SelectorKey {
    GameKey key;
    int slot;
    int arrow;
};
const int SELECTOR_KEY_COUNT = 4;
extern const SelectorKey selectorKeys[SELECTOR_KEY_COUNT];

// Read access to the scene, for the shell, its tests and tools: the scene
// itself changes only through the engine's methods.
namespace scene {
const Place* GetPlace(int index);
const Place* GetCurrentPlace();
const Player* GetPlayer();
const Selector* GetSelector();
const Hud* GetHud();
const Floattext* GetFloattext();
bool IsSelectorVisible();
int GetFrameCounter();
int GetLevelFrames();
int GetCustomerCount();
int GetSpawnCountdown();
bool IsGoalReached();
GameState GetGameState();
// The shop picture of each night (world 0..3, one per five levels) and the
// floor front drawn over the player's feet.
const int WORLD_COUNT = 4;
const char* WorldImagePath(int world);
const char* LevelBasePath();

// For the tests and the review tool, which stage a scene by hand: the parts
// of the scene to change behind the engine's back (a product put in the
// player's hands, the player walked, the status bar set to its widest). The
// game never calls these.
namespace staging {
Player* GetPlayer();
Selector* GetSelector();
Hud* GetHud();
}  // namespace staging
}  // namespace scene

#endif
