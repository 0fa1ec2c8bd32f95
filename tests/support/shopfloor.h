// The shop floor built by hand on a screen the caller opened, rather than by
// a shell, and driven frame by frame the way a player would: a tap on a
// place, a key in the open selector, a wait for a machine. The scene tests,
// the art review and the benchmarks' scenes stage what they look at with it.
#ifndef DUSKLICK_SHOPFLOOR_H
#define DUSKLICK_SHOPFLOOR_H

#include <memory>

#include "SDL.h"
#include "gamescene.h"
#include "input.h"
#include "placetouch.h"

class Soundplayer;

namespace harness {

// The key that chooses the option in a slot of the open selector, read from
// the game's own table.
GameKey SlotKey(int slot);

class ShopFloor {
  public:
    // Whether each frame (and the start of a level) is drawn after its update.
    enum class Drawing { EACH_FRAME, NONE };

    // A scene of its own, with a sound player of its own, on screen; the
    // video and audio devices must be open.
    ShopFloor(SDL_Surface* screen, Drawing drawing);
    // Drives an engine that someone else built and keeps (a started shell's).
    ShopFloor(Gameengine* engine, Drawing drawing);
    // Frees the scene it built; an engine it was given stays as it is.
    virtual ~ShopFloor();
    ShopFloor(const ShopFloor&) = delete;
    ShopFloor& operator=(const ShopFloor&) = delete;

    Gameengine* Engine() const { return engine; }
    // Null on an engine that was given.
    Soundplayer* Sounds() const { return soundplayer.get(); }

    // Frees the scene and builds it again, from the pictures the working
    // folder holds now. Only on a scene of its own.
    void Rebuild();
    // Clears whatever level there was and builds level 0..19.
    void Start(int level);
    // One frame of the level: a key, and a touch that ended at x, y (-1: none).
    virtual GameState Frame(GameKey key = GAMEKEY_NONE, int x = -1, int y = -1);
    void Frames(int n);
    GameState Touch(int place);
    // Chooses type in the selector with the key of the slot that offers it;
    // false, and no frame, when no slot does.
    bool Choose(int type);
    // Chooses the first option the selector offers; false, and no frame,
    // when it offers none.
    bool ChooseOffered();
    // Runs frames until the time-based machine on place is done, at most
    // frameLimit of them; false when it is still busy.
    bool WaitFor(int place, int frameLimit = 200);

    // The index of a place of the floor; -1 for none of them.
    static int PlaceIndex(const Place* place);
    // The place under the cursor; -1 for none.
    static int CursorPlace();
    // The first counter place with a customer on it; -1 for none.
    static int CustomerPlace();

  private:
    void Build(SDL_Surface* screen);
    void Free();

    Drawing drawing;
    SDL_Surface* screen = nullptr;
    std::unique_ptr<Soundplayer> soundplayer;
    bool own;
    Gameengine* engine = nullptr;
};

}  // namespace harness

#endif
