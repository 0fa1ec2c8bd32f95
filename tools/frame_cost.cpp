// Counts the instructions of a frame under callgrind, which repeats to the
// instruction where a timed benchmark wanders with the machine's load. For
// each screen of bench/benchscene.h it builds the scene, then measures N
// whole frames, the same frame's drawing calls replayed N times, and N
// full-screen colour-keyed blits, each in a callgrind dump of its own named
// "<scene>:<what>:<N>". tools/frame_cost.sh runs it and divides.
//
// "present" measures the shell's enlarging of a finished 320 x 240 frame at
// 2x, 3x and 4x (Scaler::Present) as the scenes "present_<f>x", against the
// floor of writing as many pixels once: a row-by-row copy of a surface of the
// enlarged size into another one; and the narrower kernels the CPU also runs
// as "present_<f>x_<kernel>". The fill of a fullscreen 480 x 320 and
// 1920 x 1152 (Scaler::PresentFill) is "present_fill_<w>x<h>", against a copy
// of the whole screen, and "present_fill_<w>x<h>_picture" against a copy of
// the filled rectangle alone.
//
//     valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no
//         ./dusklick_frame_cost [frames] [scene[,scene...] | present]
//
// Outside valgrind it runs the same frames and counts nothing.
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "benchscene.h"
#include "drawlog.h"
#include "fillmap.h"
#include "gamewindow.h"
#include "graphics.h"
#include "options.h"
#include "scaler.h"
#include "shell.h"

namespace {

const int DEFAULT_FRAMES = 20;
const char* const PRESENT = "present";
const int PRESENT_FACTORS[] = {2, 3, 4};
// The screens the fill is counted on: the handheld's, and a large one.
struct FillScreen {
    int width, height;
};
const FillScreen FILL_SCREENS[] = {{480, 320}, {1920, 1152}};

void dump(const std::string& scene, const char* what, int frames) {
    const std::string name = scene + ":" + what + ":" + std::to_string(frames);
    CALLGRIND_DUMP_STATS_AT(name.c_str());
    printf("measured %s\n", name.c_str());
}

// Only the calls between the toggles count; a rebuild between two stretches
// of frames is run but not counted.
bool measureFrames(BenchScene& scene, int kind, int frames) {
    CALLGRIND_ZERO_STATS;
    int left = frames;
    while (left > 0) {
        if (scene.FramesLeft() == 0 && !scene.Rebuild()) {
            fprintf(stderr, "frame_cost: %s\n", scene.Error().c_str());
            return false;
        }
        const int stretch = left < scene.FramesLeft() ? left : scene.FramesLeft();
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < stretch; ++i) {
            scene.Frame();
        }
        CALLGRIND_TOGGLE_COLLECT;
        left -= stretch;
        if (!scene.Holds()) {
            fprintf(stderr, "frame_cost: %s stopped showing the whole scene\n",
                    BenchScene::Name(kind));
            return false;
        }
    }
    return true;
}

void measureFloor(const std::vector<DrawCall>& calls, int frames) {
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < frames; ++i) {
        BenchScene::Replay(calls);
    }
    CALLGRIND_TOGGLE_COLLECT;
}

bool measureScene(int kind, int frames) {
    BenchScene scene(kind);
    if (!scene.Build()) {
        fprintf(stderr, "frame_cost: %s: %s\n", BenchScene::Name(kind), scene.Error().c_str());
        return false;
    }
    CALLGRIND_START_INSTRUMENTATION;
    // The first blit of each picture maps it to the screen once; warm up, and
    // record the frame the floor replays.
    scene.Frame();
    if (scene.FramesLeft() == 0 && !scene.Rebuild()) {
        fprintf(stderr, "frame_cost: %s: %s\n", BenchScene::Name(kind), scene.Error().c_str());
        return false;
    }
    const std::vector<DrawCall> calls = scene.RecordFrame();
    if (!scene.Holds()) {
        fprintf(stderr, "frame_cost: %s: the recorded frame is incomplete\n",
                BenchScene::Name(kind));
        return false;
    }
    // The floor first: a rebuild between stretches of frames frees the
    // pictures the recorded calls point to.
    measureFloor(calls, frames);
    dump(BenchScene::Name(kind), "floor", frames);
    if (!measureFrames(scene, kind, frames)) {
        return false;
    }
    dump(BenchScene::Name(kind), "frame", frames);
    printf("%s: %d drawing calls a frame\n", BenchScene::Name(kind),
           static_cast<int>(calls.size()));

    if (kind == BENCH_SCENE_INTRO) {
        SDL_Surface* picture = loadImage(Shell::PicturePath(SHELL_PICTURE_INTRO));
        if (!picture) {
            fprintf(stderr, "frame_cost: no intro picture for the unit\n");
            return false;
        }
        blitSurface(picture, scene.GetScreen(), 0, 0, 0, 0, picture->w, picture->h);
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < frames; ++i) {
            blitSurface(picture, scene.GetScreen(), 0, 0, 0, 0, picture->w, picture->h);
        }
        CALLGRIND_TOGGLE_COLLECT;
        dump("unit", "fullscreen_keyed_blit", frames);
        SDL_FreeSurface(picture);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    return true;
}

SDL_Surface* surface565(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

void copyRows(SDL_Surface* from, SDL_Surface* to) {
    const size_t rowBytes = static_cast<size_t>(from->w) * from->format->BytesPerPixel;
    for (int y = 0; y < from->h; ++y) {
        memcpy(static_cast<Uint8*>(to->pixels) + y * to->pitch,
               static_cast<const Uint8*>(from->pixels) + y * from->pitch, rowBytes);
    }
}

bool measurePresentAt(SDL_Surface* game, int factor, int frames) {
    SDL_Surface* screen = surface565(game->w * factor, game->h * factor);
    SDL_Surface* full = surface565(game->w * factor, game->h * factor);
    if (!screen || !full) {
        fprintf(stderr, "frame_cost: no %dx surfaces: %s\n", factor, SDL_GetError());
        SDL_FreeSurface(screen);
        SDL_FreeSurface(full);
        return false;
    }
    const std::string scene = "present_" + std::to_string(factor) + "x";
    // The first writes fault the surfaces' pages in: leave them out of both counts.
    copyRows(full, screen);
    Scaler::Present(game, screen, factor, 0, 0);

    // Each row of the table has its floor, counted again beside it.
    const auto countFloor = [full, screen, frames](const std::string& name) {
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < frames; ++i) {
            copyRows(full, screen);
        }
        CALLGRIND_TOGGLE_COLLECT;
        dump(name, "floor", frames);
    };
    countFloor(scene);

    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < frames; ++i) {
        Scaler::Present(game, screen, factor, 0, 0);
    }
    CALLGRIND_TOGGLE_COLLECT;
    dump(scene, "frame", frames);

    // What the CPUs without the widest kernel pay, against the same floor.
    for (int k = 0; k < Scaler::KERNEL_COUNT; ++k) {
        const Scaler::Kernel kernel = static_cast<Scaler::Kernel>(k);
        if (kernel == Scaler::BestKernel() || !Scaler::HasKernel(kernel)) {
            continue;
        }
        const std::string kernelScene = scene + "_" + Scaler::KernelName(kernel);
        countFloor(kernelScene);
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < frames; ++i) {
            Scaler::Scale16With(kernel, static_cast<const Uint16*>(game->pixels), game->pitch,
                                game->w, game->h, static_cast<Uint16*>(screen->pixels),
                                screen->pitch, factor);
        }
        CALLGRIND_TOGGLE_COLLECT;
        dump(kernelScene, "frame", frames);
    }
    SDL_FreeSurface(full);
    SDL_FreeSurface(screen);
    return true;
}

// One fill, its floors (the whole screen copied, and the picture alone) and
// the narrower kernels, each against the same floors.
bool measureFillAt(SDL_Surface* game, const FillScreen& size, int frames) {
    const GameWindow::VideoLayout layout =
        GameWindow::ChooseLayout(Options::SCALE_FILL, true, size.width, size.height);
    if (!layout.fill) {
        fprintf(stderr, "frame_cost: %d x %d is not filled\n", size.width, size.height);
        return false;
    }
    SDL_Surface* screen = surface565(size.width, size.height);
    SDL_Surface* full = surface565(size.width, size.height);
    SDL_Surface* picture = surface565(layout.fillWidth, layout.fillHeight);
    SDL_Surface* pictureCopy = surface565(layout.fillWidth, layout.fillHeight);
    if (!screen || !full || !picture || !pictureCopy) {
        fprintf(stderr, "frame_cost: no fill surfaces: %s\n", SDL_GetError());
        SDL_FreeSurface(screen);
        SDL_FreeSurface(full);
        SDL_FreeSurface(picture);
        SDL_FreeSurface(pictureCopy);
        return false;
    }
    const FillMap map(game->w, game->h, layout.fillWidth, layout.fillHeight);
    const std::string scene =
        "present_fill_" + std::to_string(size.width) + "x" + std::to_string(size.height);
    copyRows(full, screen);
    copyRows(picture, pictureCopy);
    Scaler::PresentFill(game, screen, map, layout.x, layout.y);

    const auto countFloors = [&](const std::string& name) {
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < frames; ++i) {
            copyRows(full, screen);
        }
        CALLGRIND_TOGGLE_COLLECT;
        dump(name, "floor", frames);
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < frames; ++i) {
            copyRows(picture, pictureCopy);
        }
        CALLGRIND_TOGGLE_COLLECT;
        dump(name + "_picture", "floor", frames);
    };
    const auto countFill = [&](const std::string& name, Scaler::Kernel kernel) {
        Uint16* corner = reinterpret_cast<Uint16*>(static_cast<Uint8*>(screen->pixels) +
                                                   layout.y * screen->pitch) +
                         layout.x;
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < frames; ++i) {
            if (kernel == Scaler::BestKernel()) {
                Scaler::PresentFill(game, screen, map, layout.x, layout.y);
            } else {
                Scaler::Fill16With(kernel, static_cast<const Uint16*>(game->pixels), game->pitch,
                                   corner, screen->pitch, map);
            }
        }
        CALLGRIND_TOGGLE_COLLECT;
        dump(name, "frame", frames);
        // The same count against the picture's own floor.
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < frames; ++i) {
            if (kernel == Scaler::BestKernel()) {
                Scaler::PresentFill(game, screen, map, layout.x, layout.y);
            } else {
                Scaler::Fill16With(kernel, static_cast<const Uint16*>(game->pixels), game->pitch,
                                   corner, screen->pitch, map);
            }
        }
        CALLGRIND_TOGGLE_COLLECT;
        dump(name + "_picture", "frame", frames);
    };
    countFloors(scene);
    countFill(scene, Scaler::BestKernel());
    for (int k = 0; k < Scaler::KERNEL_COUNT; ++k) {
        const Scaler::Kernel kernel = static_cast<Scaler::Kernel>(k);
        if (kernel == Scaler::BestKernel() || !Scaler::HasKernel(kernel)) {
            continue;
        }
        const std::string kernelScene = scene + "_" + Scaler::KernelName(kernel);
        countFloors(kernelScene);
        countFill(kernelScene, kernel);
    }
    SDL_FreeSurface(pictureCopy);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(full);
    SDL_FreeSurface(screen);
    return true;
}

bool measurePresent(int frames) {
    SDL_Surface* game = surface565(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!game) {
        fprintf(stderr, "frame_cost: no game surface: %s\n", SDL_GetError());
        return false;
    }
    for (int y = 0; y < game->h; ++y) {
        Uint16* row =
            reinterpret_cast<Uint16*>(static_cast<Uint8*>(game->pixels) + y * game->pitch);
        for (int x = 0; x < game->w; ++x) {
            row[x] = static_cast<Uint16>(y * game->w + x);
        }
    }
    CALLGRIND_START_INSTRUMENTATION;
    bool ok = true;
    for (const int factor : PRESENT_FACTORS) {
        ok = measurePresentAt(game, factor, frames) && ok;
    }
    for (const FillScreen& size : FILL_SCREENS) {
        ok = measureFillAt(game, size, frames) && ok;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    SDL_FreeSurface(game);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Like the benchmarks, and unlike the game, the tool picks the headless drivers.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int frames = argc > 1 ? atoi(argv[1]) : DEFAULT_FRAMES;
    if (frames <= 0) {
        fprintf(stderr, "usage: %s [frames] [scene | %s]\n", argv[0], PRESENT);
        return 2;
    }
    // One scene, or several separated by commas.
    std::vector<std::string> wanted;
    if (argc > 2) {
        std::string list = argv[2];
        for (size_t start = 0; start <= list.size();) {
            const size_t comma = std::min(list.find(',', start), list.size());
            wanted.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
    }
    const auto isWanted = [&wanted](const std::string& name) {
        return wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end();
    };
    bool ok = true;
    bool any = false;
    for (int kind = 0; kind < BENCH_SCENE_COUNT; ++kind) {
        if (!isWanted(BenchScene::Name(kind))) {
            continue;
        }
        any = true;
        ok = measureScene(kind, frames) && ok;
    }
    if (isWanted(PRESENT)) {
        any = true;
        ok = measurePresent(frames) && ok;
    }
    if (!any) {
        fprintf(stderr, "frame_cost: no scene named %s\n", argv[2]);
        return 2;
    }
    return ok ? 0 : 1;
}
