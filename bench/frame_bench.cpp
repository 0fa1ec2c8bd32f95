// What one frame of the shell costs: the intro frame as the game draws it,
// and the primitives every later screen is made of. Run from the build tree
// (./dusklick_bench) so that assets/ is found; SDL_VIDEODRIVER=dummy keeps
// the flip free, so the figures are the game's own work.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "graphics.h"
#include "shell.h"
#include "soundplayer.h"
#include "sprite.h"
#include "textsprite.h"

namespace {

struct Screen {
    Screen() {
        SDL_Init(SDL_INIT_VIDEO);
        surface = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, 0);
        initFont();
    }
    ~Screen() {
        closeFont();
        SDL_Quit();
    }
    SDL_Surface* surface;
};

void BM_IntroFrame(benchmark::State& state) {
    Shell shell(Shell::Timing{0, 0});
    if (shell.Startup() != 0) {
        state.SkipWithError("start-up failed");
        return;
    }
    Sint16 stick = 0;
    for (auto _ : state) {
        shell.PollEvents();
        shell.HandleStick(0, stick);
        shell.FinishFrame();
        stick = stick == 0 ? 32767 : 0;  // keep the highlight moving
    }
}
BENCHMARK(BM_IntroFrame);

void BM_FullScreenBlit(benchmark::State& state) {
    Screen screen;
    SDL_Surface* picture = loadImage(Shell::PicturePath(SHELL_PICTURE_INTRO));
    for (auto _ : state) {
        blitSurface(picture, screen.surface, 0, 0, 0, 0, picture->w, picture->h);
    }
    SDL_FreeSurface(picture);
}
BENCHMARK(BM_FullScreenBlit);

void BM_SpriteDraw(benchmark::State& state) {
    Screen screen;
    Sprite sprite(Shell::PicturePath(SHELL_PICTURE_PLAY_HIGHLIGHT), ANCHOR_CENTER, 160, 120);
    for (auto _ : state) {
        sprite.Draw(screen.surface);
    }
}
BENCHMARK(BM_SpriteDraw);

void BM_TextLine(benchmark::State& state) {
    Screen screen;
    Textsprite text;
    text.SetText("GOD knows what will happen tomorrow ...");
    text.SetPosition(20, 110);
    for (auto _ : state) {
        text.Draw(screen.surface);
    }
}
BENCHMARK(BM_TextLine);

void BM_SpriteLoadImage(benchmark::State& state) {
    Screen screen;
    Sprite sprite;
    for (auto _ : state) {
        sprite.LoadImage(Shell::PicturePath(SHELL_PICTURE_QUIT_HIGHLIGHT));
    }
}
BENCHMARK(BM_SpriteLoadImage);

}  // namespace

int main(int argc, char** argv) {
    // The benchmark, unlike the game, may pick SDL's headless drivers itself.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
