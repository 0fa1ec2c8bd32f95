// What enlarging a finished 320 x 240 frame costs the arm64 build, in guest
// instructions, at 2x, 3x and 4x and filled (below): with the kernel the game runs there (NEON)
// and with the portable one, against the floor of writing as many pixels
// once: a row-by-row copy of a surface of the enlarged size into another one,
// as tools/frame_cost.cpp measures it under callgrind on x86.
//
// There is no callgrind for arm64 on the machines that build, so
// tools/neon-count.sh runs this program under qemu-aarch64 with its execution
// log at one instruction per block and counts the log's lines between two
// calls of dusklick_count_mark(). Each such stretch is one measurement; the
// program names them on stdout, in order, as "<name> <frames> [<expected>]":
//
//     empty 1                what two marks with nothing between cost
//     calibration 1 2001     a loop whose length is known
//     <f>x:floor N, <f>x:<kernel> N, <f>x:portable N
//     fill_<w>x<h>:floor N, fill_<w>x<h>:<kernel> N, fill_<w>x<h>:portable N
//     fill_<w>x<h>_picture:floor N, fill_<w>x<h>_picture:<kernel> N
//
// The fill (Scaler::PresentFill) is counted on a fullscreen 480 x 320 and
// 1920 x 1152 against a copy of the whole screen, and again against a copy of
// the filled picture alone.
//
//     qemu-aarch64 -singlestep -d nochain,exec -D LOG ./dusklick_scaler_count [frames]
//
// Without the log it runs the same frames and counts nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fillmap.h"
#include "scaler.h"

#if !defined(__aarch64__)
#error "dusklick_scaler_count counts arm64 instructions: build it for arm64"
#endif

namespace {

const int DEFAULT_FRAMES = 1;
const int GAME_W = 320;
const int GAME_H = 240;
const int FACTORS[] = {2, 3, 4};
// The fullscreen fills counted, with the picture GameWindow::ChooseLayout
// gives them (the largest 4:3 rectangle, centred).
struct FillScreen {
    int width, height, pictureW, pictureH;
};
const FillScreen FILL_SCREENS[] = {{480, 320, 427, 320}, {1920, 1152, 1536, 1152}};
// The calibration loop below: one move, then a subtraction and a branch per turn.
const int CALIBRATION_TURNS = 1000;
const int CALIBRATION_INSTRUCTIONS = 1 + 2 * CALIBRATION_TURNS;

}  // namespace

// The script finds the marks by this name in the log, so it must stay a call
// of its own. It and stretch() are kept out of the compiler's analysis across
// calls: inlined, cloned or with work scheduled between the marks, stretches
// would no longer cost the same around what they measure.
#if defined(__clang__)
#define COUNT_OPAQUE __attribute__((noinline, used))
#else
#define COUNT_OPAQUE __attribute__((noipa, used))
#endif

extern "C" COUNT_OPAQUE void dusklick_count_mark() {
    asm volatile("" ::: "memory");
}

namespace {

// Every measurement runs through this one function: what the empty stretch
// costs, each of the others costs as well.
COUNT_OPAQUE void stretch(void (*run)(const void*), const void* work) {
    dusklick_count_mark();
    run(work);
    dusklick_count_mark();
}

template <typename Work>
void measure(const std::string& name, int frames, const Work& work, int expected = 0) {
    stretch([](const void* w) { (*static_cast<const Work*>(w))(); }, &work);
    if (expected > 0) {
        printf("%s %d %d\n", name.c_str(), frames, expected);
    } else {
        printf("%s %d\n", name.c_str(), frames);
    }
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

bool measureAt(SDL_Surface* game, int factor, int frames) {
    SDL_Surface* screen = surface565(game->w * factor, game->h * factor);
    SDL_Surface* full = surface565(game->w * factor, game->h * factor);
    if (!screen || !full) {
        fprintf(stderr, "scaler_count: no %dx surfaces: %s\n", factor, SDL_GetError());
        SDL_FreeSurface(screen);
        SDL_FreeSurface(full);
        return false;
    }
    const Scaler::Kernel portable = Scaler::KERNEL_PORTABLE;
    const auto scalePortable = [game, screen, factor, portable] {
        Scaler::Scale16With(portable, static_cast<const Uint16*>(game->pixels), game->pitch,
                            game->w, game->h, static_cast<Uint16*>(screen->pixels), screen->pitch,
                            factor);
    };
    // The first writes fault the surfaces' pages in and the first run of
    // each loop has it translated: leave both out of the counts.
    copyRows(full, screen);
    Scaler::Present(game, screen, factor, 0, 0);
    scalePortable();

    const std::string prefix = std::to_string(factor) + "x:";
    measure(prefix + "floor", frames, [full, screen, frames] {
        for (int i = 0; i < frames; ++i) {
            copyRows(full, screen);
        }
    });
    measure(prefix + Scaler::KernelName(Scaler::BestKernel()), frames,
            [game, screen, factor, frames] {
                for (int i = 0; i < frames; ++i) {
                    Scaler::Present(game, screen, factor, 0, 0);
                }
            });
    measure(prefix + Scaler::KernelName(portable), frames, [&scalePortable, frames] {
        for (int i = 0; i < frames; ++i) {
            scalePortable();
        }
    });
    SDL_FreeSurface(full);
    SDL_FreeSurface(screen);
    return true;
}

bool measureFillAt(SDL_Surface* game, const FillScreen& size, int frames) {
    SDL_Surface* screen = surface565(size.width, size.height);
    SDL_Surface* full = surface565(size.width, size.height);
    SDL_Surface* picture = surface565(size.pictureW, size.pictureH);
    SDL_Surface* pictureCopy = surface565(size.pictureW, size.pictureH);
    if (!screen || !full || !picture || !pictureCopy) {
        fprintf(stderr, "scaler_count: no fill surfaces: %s\n", SDL_GetError());
        SDL_FreeSurface(screen);
        SDL_FreeSurface(full);
        SDL_FreeSurface(picture);
        SDL_FreeSurface(pictureCopy);
        return false;
    }
    const FillMap map(game->w, game->h, size.pictureW, size.pictureH);
    const int x = (size.width - size.pictureW) / 2;
    const int y = (size.height - size.pictureH) / 2;
    Uint16* corner =
        reinterpret_cast<Uint16*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch) + x;
    const Scaler::Kernel portable = Scaler::KERNEL_PORTABLE;
    const auto fillPortable = [game, screen, corner, &map, portable] {
        Scaler::Fill16With(portable, static_cast<const Uint16*>(game->pixels), game->pitch, corner,
                           screen->pitch, map);
    };
    const auto fillBest = [game, screen, &map, x, y] {
        Scaler::PresentFill(game, screen, map, x, y);
    };
    copyRows(full, screen);
    copyRows(picture, pictureCopy);
    fillBest();
    fillPortable();

    const std::string prefix =
        "fill_" + std::to_string(size.width) + "x" + std::to_string(size.height);
    const std::string best = Scaler::KernelName(Scaler::BestKernel());
    const auto repeat = [frames](const auto& work) {
        return [&work, frames] {
            for (int i = 0; i < frames; ++i) {
                work();
            }
        };
    };
    const auto copyScreen = [full, screen] { copyRows(full, screen); };
    const auto copyPicture = [picture, pictureCopy] { copyRows(picture, pictureCopy); };
    measure(prefix + ":floor", frames, repeat(copyScreen));
    measure(prefix + ":" + best, frames, repeat(fillBest));
    measure(prefix + ":" + Scaler::KernelName(portable), frames, repeat(fillPortable));
    measure(prefix + "_picture:floor", frames, repeat(copyPicture));
    measure(prefix + "_picture:" + best, frames, repeat(fillBest));
    SDL_FreeSurface(pictureCopy);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(full);
    SDL_FreeSurface(screen);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? atoi(argv[1]) : DEFAULT_FRAMES;
    if (frames <= 0) {
        fprintf(stderr, "usage: %s [frames]\n", argv[0]);
        return 2;
    }
    SDL_Surface* game = surface565(GAME_W, GAME_H);
    if (!game) {
        fprintf(stderr, "scaler_count: no game surface: %s\n", SDL_GetError());
        return 1;
    }
    for (int y = 0; y < game->h; ++y) {
        Uint16* row =
            reinterpret_cast<Uint16*>(static_cast<Uint8*>(game->pixels) + y * game->pitch);
        for (int x = 0; x < game->w; ++x) {
            row[x] = static_cast<Uint16>(y * game->w + x);
        }
    }
    // What the script subtracts from every stretch, and a stretch whose
    // length is known, so that each run checks the counting itself.
    measure("empty", 1, [] {});
    measure(
        "calibration", 1,
        [] {
            asm volatile(
                "mov x9, %0\n"
                "1:\n"
                "subs x9, x9, #1\n"
                "b.ne 1b\n"
                :
                : "i"(CALIBRATION_TURNS)
                : "x9", "cc");
        },
        CALIBRATION_INSTRUCTIONS);
    bool ok = true;
    for (const int factor : FACTORS) {
        ok = measureAt(game, factor, frames) && ok;
    }
    for (const FillScreen& size : FILL_SCREENS) {
        ok = measureFillAt(game, size, frames) && ok;
    }
    SDL_FreeSurface(game);
    return ok ? 0 : 1;
}
