// What one frame of the shell costs: the intro frame as the game draws it,
// and the primitives every later screen is made of; and, for the screens of
// bench/benchscene.h, the whole frame against its drawing alone (README,
// "Performance"). Run from the build tree
// (./dusklick_bench) so that assets/ is found; SDL_VIDEODRIVER=dummy keeps
// the flip free, so the figures are the game's own work.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "benchscene.h"
#include "drawlog.h"
#include "fillmap.h"
#include "folderlock.h"
#include "gamescene.h"
#include "gamewindow.h"
#include "graphics.h"
#include "leveldata.h"
#include "lockholder.h"
#include "options.h"
#include "picturecache.h"
#include "player.h"
#include "scaler.h"
#include "selector.h"
#include "shell.h"
#include "shopfloor.h"
#include "soundplayer.h"
#include "sprite.h"
#include "textsprite.h"
#include "trace.h"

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

// The intro frame that also writes the settings (as a change of screen
// does): the whole cost of a save, fsyncs included, on the disk the build
// tree is on. Compare with BM_IntroFrame.
void BM_IntroFrameThatSaves(benchmark::State& state) {
    char home[] = "./bench-home-XXXXXX";
    if (!mkdtemp(home)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    char* absolute = realpath(home, nullptr);
    const std::string config = std::string(absolute) + "/config";
    const std::string data = std::string(absolute) + "/data";
    free(absolute);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    {
        Shell shell(Shell::Timing{0, 0});
        shell.SetKeepProgress(true);
        if (shell.Startup() != 0) {
            state.SkipWithError("start-up failed");
            return;
        }
        Uint8 button = 5;
        for (auto _ : state) {
            shell.BeginInput();
            SDL_Event press = {};
            press.type = SDL_JOYBUTTONDOWN;
            press.jbutton.button = button;
            shell.FeedEvent(press);  // the volume changes...
            shell.HandleStick(0, 0);
            shell.FinishFrame();
            shell.SaveChanges();  // ...and is written, as at a change of screen
            button = button == 5 ? 4 : 5;
        }
        shell.Teardown();
    }
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    const std::string settings = config + "/dusklick/settings.txt";
    unlink(settings.c_str());
    unlink((config + "/dusklick/" + FolderLock::FILE_NAME).c_str());
    rmdir((config + "/dusklick").c_str());
    rmdir(config.c_str());
    rmdir(data.c_str());
    rmdir(home);
}
BENCHMARK(BM_IntroFrameThatSaves);

// The same frame while another process holds the lock on the settings'
// folder all along (a copy of the game stuck in a save): what a save point
// costs then, in wall-clock time, as the player feels it. Compare with
// BM_IntroFrameThatSaves.
void BM_IntroFrameThatSavesWhileLocked(benchmark::State& state) {
    char home[] = "./bench-home-XXXXXX";
    if (!mkdtemp(home)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    char* absolute = realpath(home, nullptr);
    const std::string config = std::string(absolute) + "/config";
    const std::string data = std::string(absolute) + "/data";
    free(absolute);
    const std::string folder = config + "/dusklick";
    mkdir(config.c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    harness::LockHolder other(folder);
    if (!other.Held()) {
        state.SkipWithError("the other process has no lock");
    } else {
        Shell shell(Shell::Timing{0, 0});
        shell.SetKeepProgress(true);
        if (shell.Startup() != 0) {
            state.SkipWithError("start-up failed");
        } else {
            Uint8 button = 5;
            for (auto _ : state) {
                shell.BeginInput();
                SDL_Event press = {};
                press.type = SDL_JOYBUTTONDOWN;
                press.jbutton.button = button;
                shell.FeedEvent(press);
                shell.HandleStick(0, 0);
                shell.FinishFrame();
                shell.SaveChanges();
                button = button == 5 ? 4 : 5;
            }
        }
        // The exit's own wait is not a frame's.
        other.Release();
        shell.Teardown();
    }
    other.Release();
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unlink((folder + "/settings.txt").c_str());
    unlink((folder + "/" + FolderLock::FILE_NAME).c_str());
    rmdir(folder.c_str());
    rmdir(config.c_str());
    rmdir(data.c_str());
    rmdir(home);
}
BENCHMARK(BM_IntroFrameThatSavesWhileLocked)->UseRealTime()->Unit(benchmark::kMicrosecond);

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
    PictureCache::SetEnabled(false);  // a read from the file each time
    Sprite sprite;
    for (auto _ : state) {
        sprite.LoadImage(Shell::PicturePath(SHELL_PICTURE_QUIT_HIGHLIGHT));
    }
    PictureCache::SetEnabled(true);
}
BENCHMARK(BM_SpriteLoadImage);

// The same change of picture as a running level makes it: from the cache.
void BM_SpriteLoadImageCached(benchmark::State& state) {
    Screen screen;
    Sprite sprite;
    for (auto _ : state) {
        sprite.LoadImage(Shell::PicturePath(SHELL_PICTURE_QUIT_HIGHLIGHT));
    }
    PictureCache::Clear();
}
BENCHMARK(BM_SpriteLoadImageCached);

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
    PictureCache::SetEnabled(false);  // a read from the file each time
    Sprite sprite(Player::ImagePath(1, false), ANCHOR_BOTTOM_CENTER, 89, 172);
    for (auto _ : state) {
        sprite.LoadImage(Player::ImagePath(1, false));
    }
    PictureCache::SetEnabled(true);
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
    PictureCache::SetEnabled(false);  // a read from the file each time
    Sprite sprite(Selector::BackgroundPath(3), ANCHOR_CENTER, 160, 145);
    for (auto _ : state) {
        sprite.LoadImage(Selector::BackgroundPath(3));
    }
    PictureCache::SetEnabled(true);
}
BENCHMARK(BM_SelectorBackgroundReload);

// A whole frame of a busy level: the full shop, four customers, the engine's
// update and the drawing of every layer.
void BM_LevelFrame(benchmark::State& state) {
    Screen screen;
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    Soundplayer::OpenAudio();
    // The engine's progress lines would swamp the figures.
    Trace::SetQuiet(true);
    {
        harness::ShopFloor floor(screen.surface, harness::ShopFloor::Drawing::NONE);
        Gameengine& engine = *floor.Engine();
        const int level = static_cast<int>(state.range(0));
        auto startLevel = [&floor, level]() {
            floor.Start(level);
            floor.Frames(2000);  // let the customers come in
        };
        startLevel();
        for (auto _ : state) {
            const GameState played = engine.Update(GAMEKEY_NONE, -1, -1);
            engine.Show();
            // The shell stops a level once it is won or lost; so does the benchmark.
            if (played != GAMESTATE_RUNNING && played != GAMESTATE_CLOSING) {
                state.PauseTiming();
                startLevel();
                state.ResumeTiming();
            }
        }
    }
    Mix_CloseAudio();
    Trace::SetQuiet(false);
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(19);

// What creating a level costs, CreateLevel/<how>: 0 reading every picture
// from its file as sprites did before the cache; 1 the first level of a game,
// which fills the cache with every picture a level can show; 2 any later
// level, from the filled cache. Level 19, every machine.
void BM_CreateLevel(benchmark::State& state) {
    Screen screen;
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    Soundplayer::OpenAudio();
    Trace::SetQuiet(true);
    const int how = static_cast<int>(state.range(0));
    PictureCache::SetEnabled(how != 0);
    {
        harness::ShopFloor floor(screen.surface, harness::ShopFloor::Drawing::NONE);
        Gameengine& engine = *floor.Engine();
        engine.CreateLevel(LAST_LEVEL);
        for (auto _ : state) {
            state.PauseTiming();
            engine.ClearLevel();
            if (how == 1) {
                PictureCache::Clear();
            }
            state.ResumeTiming();
            engine.CreateLevel(LAST_LEVEL);
        }
    }
    PictureCache::SetEnabled(true);
    PictureCache::Clear();
    Mix_CloseAudio();
    Trace::SetQuiet(false);
}
BENCHMARK(BM_CreateLevel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Enlarging a finished frame for a desktop screen, Present/<factor>, against
// PresentFloor/<factor>: copying as many pixels once, row by row, from one
// surface of the enlarged size into another. The bytes are those written.
SDL_Surface* Surface565(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

void BM_Present(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    SDL_Surface* game = Surface565(SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_Surface* screen = Surface565(SCREEN_WIDTH * factor, SCREEN_HEIGHT * factor);
    if (!game || !screen) {
        state.SkipWithError("no surfaces");
    } else {
        for (int y = 0; y < game->h; ++y) {
            Uint16* row =
                reinterpret_cast<Uint16*>(static_cast<Uint8*>(game->pixels) + y * game->pitch);
            for (int x = 0; x < game->w; ++x) {
                row[x] = static_cast<Uint16>(y * game->w + x);
            }
        }
        for (auto _ : state) {
            Scaler::Present(game, screen, factor, 0, 0);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * screen->w * screen->h * 2);
    }
    SDL_FreeSurface(screen);
    SDL_FreeSurface(game);
}
BENCHMARK(BM_Present)->Arg(2)->Arg(3)->Arg(4);

// What writing a width x height screen once costs: a row-by-row copy of a
// surface of that size. The floor of enlarging and of filling alike.
void copyScreenFloor(benchmark::State& state, int width, int height) {
    SDL_Surface* full = Surface565(width, height);
    SDL_Surface* screen = Surface565(width, height);
    if (!full || !screen) {
        state.SkipWithError("no surfaces");
    } else {
        const size_t rowBytes = static_cast<size_t>(full->w) * 2;
        for (auto _ : state) {
            for (int y = 0; y < full->h; ++y) {
                memcpy(static_cast<Uint8*>(screen->pixels) + y * screen->pitch,
                       static_cast<const Uint8*>(full->pixels) + y * full->pitch, rowBytes);
            }
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * screen->w * screen->h * 2);
    }
    SDL_FreeSurface(screen);
    SDL_FreeSurface(full);
}

void BM_PresentFloor(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    copyScreenFloor(state, SCREEN_WIDTH * factor, SCREEN_HEIGHT * factor);
}
BENCHMARK(BM_PresentFloor)->Arg(2)->Arg(3)->Arg(4);

// Filling a fullscreen of width x height (PresentFill/<w>/<h>), against
// PresentFillFloor/<w>/<h>: copying the whole screen once, row by row.
void BM_PresentFill(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const GameWindow::VideoLayout layout =
        GameWindow::ChooseLayout(Options::SCALE_FILL, true, width, height);
    SDL_Surface* game = Surface565(SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_Surface* screen = Surface565(width, height);
    if (!game || !screen || !layout.fill) {
        state.SkipWithError("no surfaces, or the screen is not filled");
    } else {
        for (int y = 0; y < game->h; ++y) {
            Uint16* row =
                reinterpret_cast<Uint16*>(static_cast<Uint8*>(game->pixels) + y * game->pitch);
            for (int x = 0; x < game->w; ++x) {
                row[x] = static_cast<Uint16>(y * game->w + x);
            }
        }
        const FillMap map(SCREEN_WIDTH, SCREEN_HEIGHT, layout.fillWidth, layout.fillHeight);
        for (auto _ : state) {
            Scaler::PresentFill(game, screen, map, layout.x, layout.y);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * map.Width() * map.Height() * 2);
    }
    SDL_FreeSurface(screen);
    SDL_FreeSurface(game);
}
BENCHMARK(BM_PresentFill)->Args({480, 320})->Args({1920, 1152});

void BM_PresentFillFloor(benchmark::State& state) {
    copyScreenFloor(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_PresentFillFloor)->Args({480, 320})->Args({1920, 1152});

// ---- The scenes: the whole frame against its drawing alone --------------
//
// Frame/<scene>: the whole frame as the game makes it. Floor/<scene>: the
// same frame's drawing calls, recorded once and replayed with nothing else
// around them. Unit: one full-screen colour-keyed blit, the cost every
// screen has to pay at least once. The ratios are printed after the table.

void BM_SceneFrame(benchmark::State& state, int kind) {
    BenchScene scene(kind);
    if (!scene.Build()) {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    for (auto _ : state) {
        // A level frame moves the scene on: rebuild it, untimed, before it
        // stops being the scene it was built to be.
        if (scene.FramesLeft() == 0) {
            state.PauseTiming();
            if (!scene.Rebuild()) {
                state.SkipWithError(scene.Error().c_str());
                break;
            }
            state.ResumeTiming();
        }
        scene.Frame();
    }
}

void BM_SceneFloor(benchmark::State& state, int kind) {
    BenchScene scene(kind);
    if (!scene.Build()) {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    scene.Frame();  // SDL maps each picture to the screen on its first blit
    if (scene.FramesLeft() == 0 && !scene.Rebuild()) {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    const std::vector<DrawCall> calls = scene.RecordFrame();
    if (!scene.Holds()) {
        state.SkipWithError("the recorded frame did not show the whole scene");
        return;
    }
    for (auto _ : state) {
        BenchScene::Replay(calls);
    }
    state.counters["calls"] = static_cast<double>(calls.size());
}

void BM_FullScreenKeyedBlit(benchmark::State& state) {
    BenchScene scene(BENCH_SCENE_INTRO);
    if (!scene.Build()) {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    SDL_Surface* picture = loadImage(Shell::PicturePath(SHELL_PICTURE_INTRO));
    if (!picture || picture->w != SCREEN_WIDTH || picture->h != SCREEN_HEIGHT ||
        !(picture->flags & SDL_SRCCOLORKEY)) {
        state.SkipWithError("the intro picture is not a full-screen keyed picture");
    } else {
        for (auto _ : state) {
            blitSurface(picture, scene.GetScreen(), 0, 0, 0, 0, picture->w, picture->h);
        }
    }
    if (picture) {
        SDL_FreeSurface(picture);
    }
}

const char* const UNIT_NAME = "Unit/fullscreen_keyed_blit";

std::string frameName(int kind) {
    return std::string("Frame/") + BenchScene::Name(kind);
}

std::string floorName(int kind) {
    return std::string("Floor/") + BenchScene::Name(kind);
}

// The console table, then each scene's frame against its floor and the unit.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median stands for the benchmark.
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                cpuNs[name] = run.GetAdjustedCPUTime();
                medians.insert(name);
            } else if (run.run_type == Run::RT_Iteration && medians.count(name) == 0) {
                cpuNs[name] = run.GetAdjustedCPUTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto found = [this](const std::string& name) {
            const auto it = cpuNs.find(name);
            return it == cpuNs.end() ? 0.0 : it->second;
        };
        const double unit = found(UNIT_NAME);
        bool header = false;
        for (int kind = 0; kind < BENCH_SCENE_COUNT; ++kind) {
            const double frame = found(frameName(kind));
            const double floor = found(floorName(kind));
            if (frame <= 0 || floor <= 0) {
                continue;
            }
            if (!header) {
                printf("\n%-20s %12s %12s %12s %12s\n", "scene", "frame cpu ns", "floor cpu ns",
                       "frame/floor", "frame/unit");
                header = true;
            }
            printf("%-20s %12.0f %12.0f %12.2f", BenchScene::Name(kind), frame, floor,
                   frame / floor);
            if (unit > 0) {
                printf(" %12.2f", frame / unit);
            }
            printf("\n");
        }
        if (header && unit > 0) {
            printf("unit: %.0f ns per full-screen colour-keyed blit\n", unit);
        }
    }

  private:
    std::map<std::string, double> cpuNs;
    std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv) {
    // The benchmark, unlike the game, may pick SDL's headless drivers itself.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (int kind = 0; kind < BENCH_SCENE_COUNT; ++kind) {
        benchmark::RegisterBenchmark(frameName(kind).c_str(), BM_SceneFrame, kind);
        benchmark::RegisterBenchmark(floorName(kind).c_str(), BM_SceneFloor, kind);
    }
    benchmark::RegisterBenchmark(UNIT_NAME, BM_FullScreenKeyedBlit);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
