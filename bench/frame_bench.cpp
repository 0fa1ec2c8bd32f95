// What one frame of the shell costs: the intro frame as the game draws it,
// and the primitives every later screen is made of. Run from the build tree
// (./dusklick_bench) so that assets/ is found; SDL_VIDEODRIVER=dummy keeps
// the flip free, so the figures are the game's own work.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "gamescene.h"
#include "graphics.h"
#include "player.h"
#include "selector.h"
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

// What the player's picture costs per frame: choosing among the four pictures
// loaded once, against reading the file again every frame as an uncached
// player would.
void BM_PlayerUpdateCached(benchmark::State& state) {
    Screen screen;
    Player player(screen.surface, 89, 172, 1);
    for (auto _ : state) {
        player.Update();
    }
}
BENCHMARK(BM_PlayerUpdateCached);

void BM_PlayerPictureReload(benchmark::State& state) {
    Screen screen;
    Sprite sprite(Player::ImagePath(1, false), ANCHOR_BOTTOM_CENTER, 89, 172);
    for (auto _ : state) {
        sprite.LoadImage(Player::ImagePath(1, false));
    }
}
BENCHMARK(BM_PlayerPictureReload);

// The open selector's background: switching among five loaded pictures
// against loading the highlighted one every frame.
void BM_SelectorUpdateCached(benchmark::State& state) {
    Screen screen;
    Selector selector(screen.surface);
    selector.SetDirection(3);
    for (auto _ : state) {
        selector.Update();
    }
}
BENCHMARK(BM_SelectorUpdateCached);

void BM_SelectorBackgroundReload(benchmark::State& state) {
    Screen screen;
    Sprite sprite(Selector::BackgroundPath(3), ANCHOR_CENTER, 160, 145);
    for (auto _ : state) {
        sprite.LoadImage(Selector::BackgroundPath(3));
    }
}
BENCHMARK(BM_SelectorBackgroundReload);

// A whole frame of a busy level: the full shop, four customers, the engine's
// update and the drawing of every layer.
void BM_LevelFrame(benchmark::State& state) {
    Screen screen;
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    Mix_OpenAudio(22050, AUDIO_S16LSB, 1, 1024);
    Soundplayer* soundplayer = new Soundplayer();
    // The engine's progress lines would swamp the figures.
    fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    Gameengine engine(screen.surface, soundplayer);
    engine.ClearLevel();
    engine.CreateLevel(state.range(0));
    for (int i = 0; i < 2000; ++i) {  // let the customers come in
        engine.Update(GAMEKEY_NONE, -1, -1);
    }
    for (auto _ : state) {
        engine.Update(GAMEKEY_NONE, -1, -1);
        engine.Show();
    }
    Gameengine::Release();
    delete soundplayer;
    Mix_CloseAudio();
    fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    close(devNull);
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(19);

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
