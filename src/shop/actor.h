// Everything that stands on a place of the shop floor, and the player.
#ifndef DUSKLICK_ACTOR_H
#define DUSKLICK_ACTOR_H

#include "SDL.h"

// The kind of an actor, which the action dispatch switches on.
enum ActorType {
    ACTOR_PLAYER = -1,  // stands on no place, so the dispatch never meets it
    ACTOR_CUSTOMER = 0,
    ACTOR_MACHINE_TIME_BASED = 1,
    ACTOR_MACHINE_INSTANT = 2,
    ACTOR_TRASHCAN = 3,
};

class Actor {
  public:
    Actor(SDL_Surface* pScreen, int x, int y, ActorType actorType)
        : pScreen(pScreen), x(x), y(y), actorType(actorType) {}

    // Once per frame while the actor stands on a place and is not finished.
    virtual void update() {}
    // Draws the actor's visible pictures on the screen.
    virtual void show() {}
    // The cursor comes onto / leaves the actor's place.
    virtual void highlight() {}
    virtual void dehighlight() {}
    virtual ~Actor() = default;

    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    int GetX() const { return x; }
    int GetY() const { return y; }
    ActorType GetActorType() const { return actorType; }
    // Walking away: the cursor keeps off it.
    bool IsLeaving() const { return leaving; }
    // Gone: the engine may drop it from its place.
    bool IsFinished() const { return finished; }

  protected:
    SDL_Surface* pScreen;  // not owned
    int x;
    int y;
    ActorType actorType;
    bool leaving = false;
    bool finished = false;
};

#endif
