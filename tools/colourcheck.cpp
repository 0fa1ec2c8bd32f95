// Can every player tell the ingredients apart? For each pair of ingredient
// pictures that share a shape (same size, nearly the same outline: two
// scoops, two sauces), under normal vision and with the three common
// colour-vision deficiencies simulated at full strength (the matrices of
// Machado, Oliveira and Fernandes 2009, applied to linear RGB), it prints
//
//   - the CIE76 distance between the two pictures' mean colours, and
//   - the share of the pixels both pictures cover whose lightness (L*),
//     each taken from its picture's mean, differs by at least LIGHTNESS_STEP:
//     marks, seeds, swirls and drips that survive when the hue is gone.
//
// A pair passes a vision when the colours are at least MIN_DISTANCE apart or
// at least MIN_SHARE of the shared pixels differ in lightness. A few pairs are
// held to a larger share under one vision whatever their distance (stricter[]).
//
//     dusklick_colourcheck ASSETS_DIR            the table; status 1 if a pair fails
//     dusklick_colourcheck --simulate IN.bmp OUT_PREFIX
//         writes OUT_PREFIX_{deuteranopia,protanopia,tritanopia}.bmp (review sheets)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SDL.h"

namespace {

const double MIN_DISTANCE = 15.0;
const double LIGHTNESS_STEP = 10.0;
const double MIN_SHARE = 0.15;
// Two pictures share a shape when their outlines overlap this much (IoU).
const double SAME_SHAPE = 0.8;

// Pairs that must keep a larger lightness-pattern share under one vision,
// their distance notwithstanding. Under protanopia the fudge and the blood
// sauce turn into the same dull brown (their means about 6 apart), so the
// marks are all a player has; with 22-23 % of the pixels apart they were the
// hardest pair to tell at 1x, passing only on the general share. With each
// of the blood's drops standing on a shadow of its own the pair is above a
// third; 30 % keeps a later retouch of either sauce from sliding back.
struct Stricter {
    const char* a;
    const char* b;
    const char* vision;
    double minShare;
};
const Stricter stricter[] = {
    {"osd/ingredient_3_1.bmp", "osd/ingredient_3_2.bmp", "protanopia", 0.30},
    {"osd/ingredient_3_1_large.bmp", "osd/ingredient_3_2_large.bmp", "protanopia", 0.30},
};
const int STRICTER = sizeof stricter / sizeof stricter[0];

const Stricter* stricterFor(const std::string& a, const std::string& b, const char* vision) {
    for (const Stricter& s : stricter) {
        if (((a == s.a && b == s.b) || (a == s.b && b == s.a)) && strcmp(vision, s.vision) == 0) {
            return &s;
        }
    }
    return nullptr;
}

struct Vision {
    const char* name;
    double m[3][3];
};

// Machado et al. 2009, severity 1.0.
const Vision visions[] = {
    {"normal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"deuteranopia",
     {{0.367322, 0.860646, -0.227968},
      {0.280085, 0.672501, 0.047413},
      {-0.011820, 0.042940, 0.968881}}},
    {"protanopia",
     {{0.152286, 1.052583, -0.204868},
      {0.114503, 0.786281, 0.099216},
      {-0.003882, -0.048116, 1.051998}}},
    {"tritanopia",
     {{1.255528, -0.076749, -0.178779},
      {-0.078411, 0.930809, 0.147602},
      {0.004733, 0.691367, 0.303900}}},
};
const int VISIONS = sizeof visions / sizeof visions[0];

// Every ingredient picture; pairs are found among them.
const char* const ingredientPictures[] = {
    "osd/ingredient_1_1.bmp",       "osd/ingredient_1_2.bmp",       "osd/ingredient_1_3.bmp",
    "osd/ingredient_1_4.bmp",       "osd/ingredient_2_1.bmp",       "osd/ingredient_2_2.bmp",
    "osd/ingredient_2_3.bmp",       "osd/ingredient_2_4.bmp",       "osd/ingredient_3_1.bmp",
    "osd/ingredient_3_2.bmp",       "osd/ingredient_3_3.bmp",       "osd/ingredient_3_4.bmp",
    "osd/ingredient_3_1_large.bmp", "osd/ingredient_3_2_large.bmp", "osd/ingredient_3_3_large.bmp",
    "osd/ingredient_3_4_large.bmp", "osd/ingredient_4_1.bmp",       "osd/ingredient_4_2.bmp",
    "osd/ingredient_4_3.bmp",       "osd/ingredient_4_4.bmp",
};

struct Rgb {
    double r, g, b;  // sRGB, 0..1
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Picture {
    std::string name;
    int w = 0;
    int h = 0;
    std::vector<Rgb> pixels;
    std::vector<bool> opaque;
};

double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double toSrgb(double c) {
    c = c < 0 ? 0 : c > 1 ? 1 : c;
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

Rgb simulate(const Vision& vision, const Rgb& in) {
    const double l[3] = {toLinear(in.r), toLinear(in.g), toLinear(in.b)};
    double out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = vision.m[i][0] * l[0] + vision.m[i][1] * l[1] + vision.m[i][2] * l[2];
    }
    return {toSrgb(out[0]), toSrgb(out[1]), toSrgb(out[2])};
}

struct Lab {
    double l, a, b;
};

Lab toLab(const Rgb& c) {
    const double r = toLinear(c.r), g = toLinear(c.g), b = toLinear(c.b);
    // sRGB to XYZ, D65, and on to Lab.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double distance(const Lab& p, const Lab& q) {
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                     (p.b - q.b) * (p.b - q.b));
}

bool load(const std::string& path, const std::string& name, Picture* picture) {
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (!loaded) {
        return false;
    }
    SDL_Surface* rgb =
        SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0xff0000, 0xff00, 0xff, 0);
    SDL_BlitSurface(loaded, nullptr, rgb, nullptr);
    picture->name = name;
    picture->w = rgb->w;
    picture->h = rgb->h;
    for (int y = 0; y < rgb->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgb->pixels) +
                                                            y * rgb->pitch);
        for (int x = 0; x < rgb->w; ++x) {
            const Uint32 p = row[x];
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            picture->opaque.push_back(!(r == 255 && g == 0 && b == 255));
            picture->pixels.push_back({r / 255.0, g / 255.0, b / 255.0});
        }
    }
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(loaded);
    return true;
}

double overlap(const Picture& a, const Picture& b) {
    int both = 0, either = 0;
    for (size_t i = 0; i < a.opaque.size(); ++i) {
        both += a.opaque[i] && b.opaque[i];
        either += a.opaque[i] || b.opaque[i];
    }
    return either ? static_cast<double>(both) / either : 0;
}

Lab meanColour(const Picture& p, const Vision& vision) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        if (p.opaque[i]) {
            const Rgb s = simulate(vision, p.pixels[i]);
            r += s.r;
            g += s.g;
            b += s.b;
            ++n;
        }
    }
    return n ? toLab({r / n, g / n, b / n}) : Lab{0, 0, 0};
}

// The share of the pixels both pictures cover at which their lightness
// patterns differ by a clear step: each picture's lightness is taken from its
// own mean first, so a scoop that is merely lighter all over does not count
// (alone in a bubble it has nothing to be lighter than); seeds, chips,
// swirls and drips where the other has none do.
double patternShare(const Picture& a, const Picture& b, const Vision& vision) {
    std::vector<double> la, lb;
    double meanA = 0, meanB = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.opaque[i] && b.opaque[i]) {
            la.push_back(toLab(simulate(vision, a.pixels[i])).l);
            lb.push_back(toLab(simulate(vision, b.pixels[i])).l);
            meanA += la.back();
            meanB += lb.back();
        }
    }
    if (la.empty()) {
        return 0;
    }
    meanA /= la.size();
    meanB /= lb.size();
    int differ = 0;
    for (size_t i = 0; i < la.size(); ++i) {
        differ += std::fabs((la[i] - meanA) - (lb[i] - meanB)) >= LIGHTNESS_STEP;
    }
    return static_cast<double>(differ) / la.size();
}

int check(const std::string& assets) {
    std::vector<Picture> pictures;
    for (const char* name : ingredientPictures) {
        Picture picture;
        if (!load(assets + "/" + name, name, &picture)) {
            fprintf(stderr, "colourcheck: cannot read %s/%s: %s\n", assets.c_str(), name,
                    SDL_GetError());
            return 2;
        }
        pictures.push_back(picture);
    }
    printf("pair of pictures sharing an outline         vision         distance   pattern\n");
    int pairs = 0, failures = 0;
    std::vector<bool> stricterSeen(STRICTER, false);
    for (size_t i = 0; i < pictures.size(); ++i) {
        for (size_t j = i + 1; j < pictures.size(); ++j) {
            const Picture& a = pictures[i];
            const Picture& b = pictures[j];
            if (a.w != b.w || a.h != b.h || a.pixels == b.pixels || overlap(a, b) < SAME_SHAPE) {
                continue;
            }
            ++pairs;
            for (const Vision& vision : visions) {
                const double d = distance(meanColour(a, vision), meanColour(b, vision));
                const double share = patternShare(a, b, vision);
                const Stricter* strict = stricterFor(a.name, b.name, vision.name);
                const bool ok =
                    strict ? share >= strict->minShare : d >= MIN_DISTANCE || share >= MIN_SHARE;
                if (strict) {
                    stricterSeen[strict - stricter] = true;
                }
                failures += !ok;
                std::string verdict;
                if (!ok) {
                    verdict = "TOO CLOSE";
                    if (strict) {
                        verdict += " (needs " +
                                   std::to_string(std::lround(strict->minShare * 100)) + " %)";
                    }
                }
                printf("%-20s %-20s %-14s %8.1f %9.0f %%  %s\n", a.name.c_str() + 4,
                       b.name.c_str() + 4, vision.name, d, share * 100, verdict.c_str());
            }
        }
    }
    printf(
        "%d pairs; a pair passes a vision at a distance of %.0f or more, or with %.0f %% of "
        "its shared pixels %.0f or more apart in lightness pattern\n",
        pairs, MIN_DISTANCE, MIN_SHARE * 100, LIGHTNESS_STEP);
    for (const Stricter& s : stricter) {
        printf("%s and %s need %.0f %% under %s, whatever their distance\n", s.a + 4, s.b + 4,
               s.minShare * 100, s.vision);
    }
    if (pairs == 0) {
        fprintf(stderr, "colourcheck: no pair of pictures shares a shape: wrong folder?\n");
        return 2;
    }
    // A stricter rule whose pair is gone (renamed, or no longer the same
    // shape) would otherwise stop guarding anything without a word.
    for (int i = 0; i < STRICTER; ++i) {
        if (!stricterSeen[i]) {
            fprintf(stderr, "colourcheck: %s and %s are not a pair sharing a shape\n",
                    stricter[i].a, stricter[i].b);
            return 2;
        }
    }
    if (failures > 0) {
        fprintf(stderr, "colourcheck: %d pair and vision combinations are too close\n", failures);
        return 1;
    }
    return 0;
}

int simulateFile(const char* in, const std::string& prefix) {
    SDL_Surface* loaded = SDL_LoadBMP(in);
    if (!loaded) {
        fprintf(stderr, "colourcheck: cannot read %s: %s\n", in, SDL_GetError());
        return 2;
    }
    SDL_Surface* rgb =
        SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0xff0000, 0xff00, 0xff, 0);
    for (int v = 1; v < VISIONS; ++v) {
        SDL_BlitSurface(loaded, nullptr, rgb, nullptr);
        for (int y = 0; y < rgb->h; ++y) {
            Uint32* row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(rgb->pixels) + y * rgb->pitch);
            for (int x = 0; x < rgb->w; ++x) {
                const Uint32 p = row[x];
                const Rgb s = simulate(visions[v], {((p >> 16) & 0xff) / 255.0,
                                                    ((p >> 8) & 0xff) / 255.0, (p & 0xff) / 255.0});
                const auto byte = [](double c) { return static_cast<Uint32>(c * 255 + 0.5); };
                row[x] = byte(s.r) << 16 | byte(s.g) << 8 | byte(s.b);
            }
        }
        const std::string out = prefix + "_" + visions[v].name + ".bmp";
        if (SDL_SaveBMP(rgb, out.c_str()) != 0) {
            fprintf(stderr, "colourcheck: cannot write %s\n", out.c_str());
            return 2;
        }
    }
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(loaded);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--simulate") == 0) {
        return simulateFile(argv[2], argv[3]);
    }
    if (argc != 2) {
        fprintf(stderr, "usage: %s ASSETS_DIR | --simulate IN.bmp OUT_PREFIX\n", argv[0]);
        return 2;
    }
    return check(argv[1]);
}
