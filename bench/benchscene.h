// The screens whose frames the benchmarks and the instruction counter
// measure, built in a started shell by playing the game's own operations:
// the busiest level frame the game can show, the pause menu over a level,
// and the intro. Run from the build tree, so that assets/ is found.
#ifndef DUSKLICK_BENCHSCENE_H
#define DUSKLICK_BENCHSCENE_H

#include <memory>
#include <string>
#include <vector>

#include "SDL.h"
#include "drawlog.h"

class Shell;
namespace harness {
class ShopFloor;
}

enum BenchSceneKind {
    // All eight machines (level 19), four customers with five-item orders in
    // their bubbles, the selector open on a double cone with its first scoop
    // previewed, the player holding a product, the payment text rising.
    BENCH_SCENE_BUSIEST_LEVEL = 0,
    // The pause menu over a running level, as the shell draws it.
    BENCH_SCENE_PAUSE_MENU = 1,
    // The intro menu, as the shell draws it.
    BENCH_SCENE_INTRO = 2,
    // The busiest level through the shell's frame step, which draws the
    // full-screen backdrop under the engine's frame and flips.
    BENCH_SCENE_BUSIEST_LEVEL_IN_SHELL = 3,
    // A frame of level 19 in which a touch takes a customer's five-item
    // order: the order is drawn and its icons are shown in the bubble.
    BENCH_SCENE_ORDER_TAKEN = 4,
    // A frame of level 19 in which all four time-based machines work and
    // every progress bar shows its next picture.
    BENCH_SCENE_MACHINES_STEP = 5,
    BENCH_SCENE_COUNT = 6,
};

class BenchScene {
  public:
    static const char* Name(int kind);

    explicit BenchScene(int kind);
    virtual ~BenchScene();
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;

    // Starts the shell and builds the scene; false (and Error says why) when
    // the game could not be brought there.
    bool Build();
    // Builds the scene again from the start of its level: a level frame
    // moves the scene on, and the payment text is gone after two seconds.
    bool Rebuild();
    // One whole frame: the engine's update and drawing for the busiest
    // level, the shell's frame step for the others.
    void Frame();
    // How many more frames show the scene as built; Rebuild when none are left.
    int FramesLeft() const { return framesLeft; }
    // Whether the scene still shows everything it was built to show.
    bool Holds() const;

    // One frame with every drawing call recorded. The calls point to the
    // scene's pictures: they stay good until the scene is rebuilt or destroyed.
    std::vector<DrawCall> RecordFrame();
    // Draws recorded calls again, nothing else: what the frame's drawing costs.
    static void Replay(const std::vector<DrawCall>& calls);

    SDL_Surface* GetScreen() const;
    const std::string& Error() const { return error; }

  private:
    bool IsLevel() const;
    bool StartLevel();
    bool BuildBusiestLevel();
    bool BuildOrderTaken();
    bool NextOrder();
    bool BuildMachinesStep();
    bool NextMachinesStep();
    bool AllMachinesStepNext() const;
    // Idles until the next update is one in which every working bar steps.
    void IdleToStep();
    bool ChooseOffered();
    bool BuildPauseMenu();
    // One engine frame without drawing, as the set-up steps the level.
    void Step(int key, int x = -1, int y = -1);
    void Touch(int place);
    bool Choose(int type);
    bool WaitFor(int place);
    bool TakeFiveItemOrder(int place);
    // Makes the next order drawn a five-item one.
    void SeedFiveItemOrder();
    bool Fail(const std::string& why);
    // One shell frame with an optional joystick button.
    void ShellFrame(int button);

    int kind;
    Shell* pShell = nullptr;
    // The started shell's engine, stepped as a player would through the set-up.
    std::unique_ptr<harness::ShopFloor> floor;
    int framesLeft = 0;
    // How many frames the payment text of a fresh build stays up; learnt on
    // the first build, which is then played through once.
    int window = 0;
    // The place whose customer the next frame asks for an order.
    int orderPlace = -1;
    // The engine frame at which the first bar stepped: every bar started in
    // step with it steps every PROCESS_INTERVAL frames from there.
    int stepAnchor = 0;
    // Whether the last frame did what the scene is about.
    bool lastFrameMissed = false;
    std::string error;
};

#endif
