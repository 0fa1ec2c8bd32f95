// sndgen - Dusklick's little offline synthesiser.
//
// Renders the hand-written sound sources in assets-src/ into the WAV files
// the game loads (22050 Hz, mono, signed 16-bit little-endian, plain 44-byte
// RIFF header):
//
//   sndgen sfx  EFFECTS.sfx OUT_DIR           one WAV per [section] in the file
//   sndgen song SCORE.song  OUT.wav           the music, as a seamless loop
//   sndgen song SCORE.song  OUT.wav --lame-loop
//                                             same, trimmed so that LAME's fixed
//                                             priming/padding keep the loop length
//
// The file formats are described at the top of assets-src/sfx/effects.sfx
// and assets-src/music/world0.song.
//
// Reproducibility matters more than speed here: the build regenerates the
// audio, and we want the same bytes on every machine. So the signal path
// uses only + - * / sqrt (exactly rounded in IEEE arithmetic) plus our own
// sine/exp2/log2 series and our own seeded PRNG -- no libm transcendentals,
// no rand(), no clock, no locale-dependent number parsing.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The game's mixer rate (Soundplayer::AUDIO_RATE). sndgen stays free of SDL
// so that a cross build can run it on the building machine; the asset test
// holds every effect to the mixer's format.
const int kRate = 22050;
const double kPi = 3.14159265358979323846;
const double kLn2 = 0.69314718055994530942;
const double kLog2Of10 = 3.32192809488736234787;
// Never let a file get closer to full scale than this (about -1.1 dBFS).
const int kHardPeak = 29000;
// LAME (any CBR setting) delays the decoded signal by 576 + 529 samples and
// pads at least 47 more at the end; when the input is 1152 samples shorter
// than a multiple of 576, the decoded stream is exactly that multiple long.
const int kLameGap = 1152;
const int kLameFrame = 576;

// ---------------------------------------------------------------- maths ---

// sin(2*pi*x), x in cycles.
double sin2pi(double x) {
    // Three folds bring x into [-0.25, 0.25] cycles, where the short series below is accurate. For
    // x = 0.7 the steps give 0.7, then -0.3, then -0.2, and both ends have the same sine, -0.951.
    x -= std::floor(x);
    if (x > 0.5)
        x -= 1.0;
    if (x > 0.25)
        x = 0.5 - x;
    else if (x < -0.25)
        x = -0.5 - x;
    // Taylor series up to r^15. After the folding |r| is at most pi/2, so the first term left out
    // is about 6e-12. Without the folding the same number of terms would be far off.
    double r = x * 2.0 * kPi, r2 = r * r, term = r, sum = r;
    for (int k = 1; k <= 7; ++k) {
        term *= -r2 / double((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

double cos2pi(double x) {
    return sin2pi(x + 0.25);
}

// Results for extreme exponents are pinned: below -1000 the answer is exactly 0, above 1000 it is
// 2^1000, so the conversion of n to int further down stays in range.
double exp2d(double x) {
    if (x < -1000.0)
        return 0.0;
    if (x > 1000.0)
        x = 1000.0;
    // Splits x into a whole part, applied exactly by ldexp, and a fraction in [0, 1) for the
    // series. For x = -1.5, n is -2 and the fraction 0.5, so the sum is 1.41421 and the result
    // 0.35355.
    double n = std::floor(x);
    double y = (x - n) * kLn2, term = 1.0, sum = 1.0;
    for (int k = 1; k <= 13; ++k) {
        term *= y / k;
        sum += term;
    }
    return std::ldexp(sum, int(n));
}

double log2d(double x) {
    // Written as a negated test so that NaN is caught together with zero and negative input. The
    // floor of -1000 stands in for minus infinity.
    if (!(x > 0.0))
        return -1000.0;
    int e = 0;
    // frexp leaves m in [0.5, 1). Doubling the lower part centres m around 1, in about [0.707,
    // 1.414), which keeps |z| below 0.172 and lets the series converge quickly. For x = 8, m = 0.5
    // and e = 4 become 1 and 3, z is 0 and the result is exactly 3.
    double m = std::frexp(x, &e);
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    // Uses ln(m) = 2 * (z + z^3/3 + z^5/5 + ...) with z = (m - 1) / (m + 1). The division by kLn2
    // at the end turns the natural logarithm into base 2.
    double z = (m - 1.0) / (m + 1.0), z2 = z * z, pw = z, sum = z;
    for (int k = 1; k <= 24; ++k) {
        pw *= z2;
        sum += pw / double(2 * k + 1);
    }
    return double(e) + 2.0 * sum / kLn2;
}

// Decibels of amplitude, so 20 dB is a factor of ten: -6 dB becomes 2^-0.9966, about 0.501.
double dbToGain(double db) {
    return exp2d(db / 20.0 * kLog2Of10);
}
double gainToDb(double g) {
    return 20.0 * log2d(g) / kLog2Of10;
}
double clamp(double v, double lo, double hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Gentle saturator, tanh-like up to |x| = 3.
double softclip(double x) {
    // At 3 the curve below gives 3 * 36 / 108 = 1 with a slope of zero, so clamping there joins
    // the flat part without a corner and keeps the output within -1 and 1.
    x = clamp(x, -3.0, 3.0);
    return x * (27.0 + x * x) / (27.0 + 9.0 * x * x);
}

// --------------------------------------------------------------- random ---

// splitmix64: tiny, well mixed and identical everywhere.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    // The sequence depends on how often next() has been called, so an added, removed or reordered
    // draw changes every later value of the same generator. The unsigned additions and
    // multiplications wrap by definition.
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double bipolar() {
        // Keeps the top 53 bits, which a double holds exactly, and shifts them to the range from
        // -1 up to but not including 1.
        return double(int64_t(next() >> 11) - (int64_t(1) << 52)) / double(int64_t(1) << 52);
    }
};

// Turns a name and a number into a generator seed. For one name, different salts always give
// different seeds, because xor and multiplication by an odd number can both be undone. Reading the
// name as unsigned char keeps the result independent of whether char is signed.
uint64_t hashName(const std::string& s, uint64_t salt) {
    uint64_t h = 1469598103934665603ull ^ salt;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// -------------------------------------------------------------- parsing ---

struct SyntaxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One source line cut into words. readLines() drops lines without words, so tok[0] always exists;
// the parsers and isContinuation() index it unchecked.
struct Line {
    int number;
    bool indented;
    std::vector<std::string> tok;
};

std::string g_file;  // for messages

// The way out for mistakes in a source file. It throws, and main() prints the message and returns
// 1, so callers can carry on as if the condition they checked holds. The file name comes from
// g_file, which readLines() must have set before.
[[noreturn]] void fail(int line, const std::string& msg) {
    throw SyntaxError(g_file + ":" + std::to_string(line) + ": " + msg);
}

// '#' starts a comment only at the start of a word, so F#4 stays a note.
std::vector<Line> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    g_file = path;
    std::vector<Line> out;
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        std::string cur;
        Line ln{n, !raw.empty() && (raw[0] == ' ' || raw[0] == '\t'), {}};
        bool comment = false;
        // Runs one step past the end and sees a blank there, so the last word of the line is
        // stored by the same branch as the others.
        for (size_t i = 0; i <= raw.size() && !comment; ++i) {
            char c = i < raw.size() ? raw[i] : ' ';
            // The file is opened in binary mode, so lines ending in CR LF still carry the CR here.
            // As a blank it cannot stick to the last word.
            if (c == '\r')
                c = ' ';
            if (c == ' ' || c == '\t') {
                if (!cur.empty())
                    ln.tok.push_back(cur);
                cur.clear();
            } else if (c == '#' && cur.empty()) {
                comment = true;
            } else {
                cur += c;
            }
        }
        if (!cur.empty())
            ln.tok.push_back(cur);
        if (!ln.tok.empty())
            out.push_back(ln);
    }
    return out;
}

// Plain decimal numbers: [+-]digits[.digits]. Exact powers of ten keep the
// result correctly rounded without depending on the C locale.
bool parseNumber(const std::string& s, double& v) {
    // v is written only on success. For "-12.50" the digits collect to 1250 with two of them after
    // the dot, giving -1250 / 100 = -12.5. Exponents, blanks and a second dot are refused, while
    // "5." and ".5" pass.
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    int64_t mant = 0;
    int frac = 0, digits = 0;
    bool dot = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.' && !dot) {
            dot = true;
        } else if (c >= '0' && c <= '9') {
            // Seventeen digits, leading zeros included, always fit into the 64-bit mantissa; a
            // longer number is refused instead of overflowing.
            if (digits >= 17)
                return false;
            mant = mant * 10 + (c - '0');
            ++digits;
            if (dot)
                ++frac;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    double p = 1.0;
    for (int k = 0; k < frac; ++k)
        p *= 10.0;
    v = double(mant) / p;
    if (neg)
        v = -v;
    return true;
}

double number(const std::string& s, int line, const std::string& what) {
    double v = 0;
    if (!parseNumber(s, v))
        fail(line, "bad number '" + s + "' for " + what);
    return v;
}

// C4 = middle C, sharps with '#', flats with 'b': F#3, Bb2.
bool parseNote(const std::string& s, double& midi) {
    if (s.size() < 2)
        return false;
    // Semitones above C, indexed by letter from A. Octave numbers change at C, so A and B come
    // last within their octave although they are first in the table.
    static const int pcs[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (s[0] < 'A' || s[0] > 'G')
        return false;
    int pc = pcs[s[0] - 'A'];
    size_t i = 1;
    if (s[i] == '#') {
        ++pc;
        ++i;
    } else if (s[i] == 'b') {
        --pc;
        ++i;
    }
    // An octave number is required, so "F#" alone is no note. With one, F#3 gives pitch class 6
    // and (3 + 1) * 12 + 6 = 54.
    if (i >= s.size())
        return false;
    int oct = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        oct = oct * 10 + (s[i] - '0');
    }
    midi = double((oct + 1) * 12 + pc);
    return true;
}

// Equal temperament around A4, which is number 69 and 440 Hz; twelve steps double the frequency,
// and middle C, number 60, comes to about 261.63 Hz.
double midiToHz(double m) {
    return 440.0 * exp2d((m - 69.0) / 12.0);
}

// A pitch is Hz ("440"), a note ("A4") or semitones relative to the note
// an instrument is playing ("+0", "-12", "+7").
struct Pitch {
    bool relative = true;
    double value = 0.0;  // semitones when relative, Hz otherwise
    double hz(double baseHz) const { return relative ? baseHz * exp2d(value / 12.0) : value; }
};

Pitch parsePitch(const std::string& s, int line) {
    Pitch p;
    double m = 0;
    // The sign is tested first, so "+440" means semitones and never Hz. Notes come next, and
    // whatever is left has to be a plain frequency. That one must be positive because
    // renderLayer() takes the logarithm of pitch ratios.
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        p.relative = true;
        p.value = number(s, line, "pitch");
    } else if (parseNote(s, m)) {
        p.relative = false;
        p.value = midiToHz(m);
    } else {
        p.relative = false;
        p.value = number(s, line, "pitch");
        if (p.value <= 0)
            fail(line, "pitch must be positive");
    }
    return p;
}

// Returns at least one part, so callers may read the first unchecked. Empty parts are kept: "5:"
// gives "5" and "", and the empty one is then refused as a bad number.
std::vector<std::string> split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        size_t k = s.find(sep, pos);
        if (k == std::string::npos) {
            out.push_back(s.substr(pos));
            return out;
        }
        out.push_back(s.substr(pos, k - pos));
        pos = k + sep.size();
    }
}

// ---------------------------------------------------------------- synth ---

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// All settings of one sound source. Times are in seconds, filter cutoffs in Hz, vibrato depth and
// arpeggio steps in semitones, detune in cents. A zero in lp0, hp, drive, glide, fmRatio or
// echoTime switches that stage off, and the negative defaults of slide and dur mean "not given".
struct Layer {
    int line = 0;
    Wave wave = Wave::Sine;
    bool hasPitch = false;
    Pitch p0, p1;       // start and end of the pitch slide
    double slide = -1;  // seconds for p0 -> p1, default: the whole layer
    double duty0 = 0.5, duty1 = 0.5;
    double start = 0, dur = -1;  // effects only
    double attack = 0.002, decay = 0, sustain = 1, release = 0.02;
    double vol = 1;
    double vibRate = 0, vibDepth = 0, vibDelay = 0;
    std::vector<double> arp;
    double arpSpeed = 0.06;
    bool arpLoop = false;
    double tremRate = 0, tremDepth = 0;
    double fmRatio = 0, fmIndex0 = 0, fmIndex1 = 0, fmDecay = 0;
    double lp0 = 0, lp1 = 0, res = 0.707, hp = 0;
    double drive = 0;
    double glide = 0;
    double echoTime = 0, echoFb = 0;
    int unison = 1;
    double detune = 0;
};

std::vector<double> numberList(const std::string& v, int line, const std::string& key, size_t minN,
                               size_t maxN) {
    std::vector<double> out;
    for (const std::string& part : split(v, ":"))
        out.push_back(number(part, line, key));
    if (out.size() < minN || out.size() > maxN)
        fail(line, "wrong number of ':' values for " + key);
    return out;
}

// Always returns exactly two numbers, so callers can read both ends: "800" gives 800 and 800,
// "4000..800" gives 4000 and 800.
std::vector<double> rangeOf(const std::string& v, int line, const std::string& key) {
    std::vector<std::string> parts = split(v, "..");
    if (parts.size() > 2)
        fail(line, "use A..B for " + key);
    std::vector<double> out;
    for (const std::string& p : parts)
        out.push_back(number(p, line, key));
    if (out.size() == 1)
        out.push_back(out[0]);
    return out;
}

// Applies one key=value word to a layer. The words after the waveform and those on continuation
// lines both come through here, so a key given twice takes its later value. Several values are
// silently clamped to what the renderer can work with; unknown keys end the run.
void setLayerKey(Layer& L, const std::string& tok, int line) {
    size_t eq = tok.find('=');
    if (eq == std::string::npos || eq == 0)
        fail(line, "expected key=value, got '" + tok + "'");
    std::string k = tok.substr(0, eq), v = tok.substr(eq + 1);
    if (k == "pitch") {
        std::vector<std::string> parts = split(v, "..");
        if (parts.size() > 2)
            fail(line, "use pitch=A or pitch=A..B");
        L.p0 = parsePitch(parts[0], line);
        L.p1 = parts.size() == 2 ? parsePitch(parts[1], line) : L.p0;
        L.hasPitch = true;
    } else if (k == "slide") {
        L.slide = number(v, line, k);
    } else if (k == "duty") {
        std::vector<double> r = rangeOf(v, line, k);
        // The clamp keeps both edges of the pulse inside the cycle; at 0 or 1 there would be no
        // pulse left, only a constant level.
        L.duty0 = clamp(r[0], 0.02, 0.98);
        L.duty1 = clamp(r[1], 0.02, 0.98);
    } else if (k == "start") {
        L.start = number(v, line, k);
    } else if (k == "dur") {
        L.dur = number(v, line, k);
    } else if (k == "attack") {
        L.attack = number(v, line, k);
    } else if (k == "decay") {
        L.decay = number(v, line, k);
    } else if (k == "sustain") {
        L.sustain = clamp(number(v, line, k), 0, 1);
    } else if (k == "release") {
        L.release = number(v, line, k);
    } else if (k == "vol") {
        L.vol = number(v, line, k);
    } else if (k == "vib") {
        std::vector<double> r = numberList(v, line, k, 2, 2);
        L.vibRate = r[0];
        L.vibDepth = r[1];
    } else if (k == "vibdelay") {
        L.vibDelay = number(v, line, k);
    } else if (k == "arp") {
        L.arp.clear();
        for (const std::string& p : split(v, ","))
            L.arp.push_back(number(p, line, k));
    } else if (k == "arpspeed") {
        // renderLayer() divides by this value to find the current step, so zero cannot be let
        // through.
        L.arpSpeed = number(v, line, k);
        if (L.arpSpeed <= 0)
            fail(line, "arpspeed must be positive");
    } else if (k == "arploop") {
        if (v != "yes" && v != "no")
            fail(line, "arploop=yes or arploop=no");
        L.arpLoop = v == "yes";
    } else if (k == "trem") {
        std::vector<double> r = numberList(v, line, k, 2, 2);
        L.tremRate = r[0];
        L.tremDepth = clamp(r[1], 0, 1);
    } else if (k == "fm") {
        std::vector<double> r = numberList(v, line, k, 2, 3);
        L.fmRatio = r[0];
        L.fmIndex0 = r[1];
        L.fmIndex1 = r.size() == 3 ? r[2] : r[1];
    } else if (k == "fmdecay") {
        L.fmDecay = number(v, line, k);
    } else if (k == "lp") {
        std::vector<double> r = rangeOf(v, line, k);
        L.lp0 = r[0];
        L.lp1 = r[1];
    } else if (k == "res") {
        // The filter divides by this value, so the lower limit also rules out a division by zero.
        L.res = clamp(number(v, line, k), 0.3, 12);
    } else if (k == "hp") {
        L.hp = number(v, line, k);
    } else if (k == "drive") {
        L.drive = number(v, line, k);
    } else if (k == "glide") {
        L.glide = number(v, line, k);
    } else if (k == "echo") {
        std::vector<double> r = numberList(v, line, k, 2, 2);
        L.echoTime = r[0];
        // Feedback stays below 1, so each echo is quieter than the one before.
        L.echoFb = clamp(r[1], 0, 0.9);
    } else if (k == "unison") {
        std::vector<double> r = numberList(v, line, k, 2, 2);
        // The upper limit of 8 is the size of the phase and spread arrays in renderLayer();
        // raising it here alone would run past their ends.
        L.unison = int(clamp(r[0], 1, 8));
        L.detune = r[1];
    } else {
        fail(line, "unknown layer setting '" + k + "'");
    }
}

Layer parseLayerStart(const Line& ln) {
    Layer L;
    L.line = ln.number;
    if (ln.tok.size() < 2)
        fail(ln.number, "layer needs a waveform");
    const std::string& w = ln.tok[1];
    if (w == "sine")
        L.wave = Wave::Sine;
    else if (w == "square")
        L.wave = Wave::Square;
    else if (w == "triangle")
        L.wave = Wave::Triangle;
    else if (w == "saw")
        L.wave = Wave::Saw;
    else if (w == "noise")
        L.wave = Wave::Noise;
    else
        fail(ln.number, "unknown waveform '" + w + "' (sine square triangle saw noise)");
    for (size_t i = 2; i < ln.tok.size(); ++i)
        setLayerKey(L, ln.tok[i], ln.number);
    return L;
}

// A first word containing '=' marks a line that adds settings to the layer above it. Indentation
// plays no part in the decision.
bool isContinuation(const Line& ln) {
    return ln.tok[0].find('=') != std::string::npos;
}

// Zavalishin's trapezoidal state-variable filter: stays well behaved while
// the cutoff sweeps, which the one-pole kind would not do as musically.
struct Svf {
    // ic1 and ic2 carry the signal from sample to sample; the rest are coefficients. set() touches
    // only the coefficients, so the cutoff can move in the middle of a note without a jump in the
    // state.
    double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1.414;
    void set(double hz, double q) {
        // The tangent below grows without bound as the cutoff nears half the sample rate, so it is
        // held to 0.45 * 22050 = 9922.5 Hz. At 5512.5 Hz x is 0.125 cycles and g is exactly the
        // tangent of 45 degrees, 1.
        hz = clamp(hz, 10.0, kRate * 0.45);
        double x = hz / kRate * 0.5;  // tan(pi*f/fs) = sin/cos of (f/fs/2) cycles
        double g = sin2pi(x) / cos2pi(x);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // returns low-pass, writes high-pass
    double run(double v0, double& high) {
        // v1 is the band-pass and v2 the low-pass output. Both are computed from the old state
        // before it is updated, and the high-pass is what remains of the input once they are taken
        // out.
        double v3 = v0 - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        high = v0 - k * v1 - v2;
        return v2;
    }
};

// Correction for a step of +2 at phase 0, spread over one sample on either side to reduce
// aliasing. It runs from -1 to 0 just after the step and from 0 to 1 just before it. t is a phase
// in [0, 1) and dt the phase advance per sample; with dt = 0 neither branch is taken, so nothing
// is divided by zero.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Also maps negative input into the cycle, -0.25 to 0.75, which phases pushed back by the
// frequency modulation need.
double frac(double x) {
    return x - std::floor(x);
}

// Level at time t for a note held until gate: a linear attack, a cubic fall to the sustain level,
// then a quadratic release. The minimum attack of half a millisecond avoids a division by zero and
// softens the onset.
double envelope(const Layer& L, double t, double gate) {
    auto held = [&](double tt) {
        double a = L.attack < 0.0005 ? 0.0005 : L.attack;
        if (tt < a)
            return tt / a;
        tt -= a;
        if (L.decay > 0 && tt < L.decay) {
            double x = 1.0 - tt / L.decay;
            return L.sustain + (1.0 - L.sustain) * x * x * x;
        }
        return L.sustain;
    };
    if (t < gate)
        return held(t);
    double r = L.release < 0.003 ? 0.003 : L.release;
    double x = (t - gate) / r;
    if (x >= 1.0)
        return 0.0;
    // The release starts from the level reached at the gate, so a note let go early does not jump.
    // With a 0.01 s attack and a gate of 0.005 s it starts at 0.5, and halfway through the release
    // it is at 0.5 * 0.25 = 0.125.
    return held(gate) * (1.0 - x) * (1.0 - x);
}

// The same minimum as in envelope(). renderLayer() sizes the sound by this value, so if the two
// differed the tail would be cut off or followed by silence.
double releaseOf(const Layer& L) {
    return L.release < 0.003 ? 0.003 : L.release;
}

// Counts the echoes that are still at 0.02 of the original or louder. A feedback of 0.5 gives
// five, the last at 0.031; 0.9 would give more than 32 and is capped there.
int echoRepeats(const Layer& L) {
    if (L.echoTime <= 0 || L.echoFb <= 0)
        return 0;
    int n = 0;
    for (double g = L.echoFb; g >= 0.02 && n < 32; g *= L.echoFb)
        ++n;
    return n;
}

// Adds one layer, held for 'gate' seconds, into out[at...]. baseHz is the
// note being played (0 for effects); prevHz the voice's previous note.
void renderLayer(const Layer& L, double baseHz, double prevHz, double gate, uint64_t seed,
                 std::vector<double>& out, size_t at, double gain) {
    const double release = releaseOf(L);
    const double total = gate + release;
    const size_t n = size_t(total * kRate) + 1;
    const double slideT = L.slide > 0 ? L.slide : total;
    if (baseHz <= 0 && L.hasPitch && (L.p0.relative || L.p1.relative))
        fail(L.line, "relative pitch (+N/-N) only makes sense in an instrument");
    double f0 = 440, f1 = 440;
    if (L.hasPitch) {
        f0 = L.p0.hz(baseHz > 0 ? baseHz : 440);
        f1 = L.p1.hz(baseHz > 0 ? baseHz : 440);
    } else if (baseHz > 0) {
        f0 = f1 = baseHz;
    } else if (L.wave != Wave::Noise) {
        fail(L.line, "this layer needs pitch=");
    }
    // Noise without a pitch draws a new value for every sample. With a pitch it holds each value
    // for one period, so the pitch sets how coarse the noise is.
    const bool whiteNoise = L.wave == Wave::Noise && !L.hasPitch;
    // Pitch and cutoff sweeps are stored as distances in semitones and octaves, so they move
    // evenly to the ear: a slide from 440 to 880 Hz passes 622 Hz at its midpoint, not 660. A
    // voice's first note has prevHz = 0 and therefore no glide.
    const double span = 12.0 * log2d(f1 / f0);
    const double glideSpan = (L.glide > 0 && prevHz > 0) ? 12.0 * log2d(prevHz / f0) : 0.0;
    const double lpSpan = (L.lp0 > 0 && L.lp1 > 0) ? log2d(L.lp1 / L.lp0) : 0.0;

    Rng rng(seed);
    Svf lp, hp;
    if (L.lp0 > 0)
        lp.set(L.lp0, L.res);
    if (L.hp > 0)
        hp.set(L.hp, 0.707);
    // The first noise value is drawn here so that pitched noise has something to hold before its
    // first period ends. The draw happens for every waveform.
    double phase[8], mphase = 0.0, noiseAcc = 0.0, noiseVal = rng.bipolar();
    for (int u = 0; u < 8; ++u)
        phase[u] = L.unison > 1 ? double(u) / L.unison : 0.0;
    if (L.wave == Wave::Triangle)
        for (int u = 0; u < 8; ++u)
            phase[u] += 0.25;  // start at the zero crossing
    // Scales the saturated signal so that an input of 1 comes out as 1 again. With drive = 1,
    // softclip(2) is 0.984 and the factor 1.016.
    const double driveNorm = L.drive > 0 ? 1.0 / softclip(1.0 + L.drive) : 1.0;

    double spread[8];
    for (int u = 0; u < 8; ++u) {
        // Spreads the copies evenly from -detune to +detune: three copies at 10 cents get -10, 0
        // and +10. A single copy is handled apart because the formula would divide by zero.
        double cents = L.unison > 1 ? L.detune * (2.0 * u / (L.unison - 1) - 1.0) : 0.0;
        spread[u] = exp2d(cents / 1200.0);
    }
    // freq is recomputed only when the offset changes, which spares the exponential on steady
    // notes. The two starting values belong together: an offset of 0 means f0.
    double lastSemis = 0.0, freq = f0;
    std::vector<double> dry(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        double semis = span * (t < slideT ? t / slideT : 1.0);
        if (glideSpan != 0.0 && t < L.glide) {
            // Starts the full distance away, at the previous note's pitch, and closes in
            // quadratically, fast at first and slow near the target.
            double x = 1.0 - t / L.glide;
            semis += glideSpan * x * x;
        }
        if (L.vibDepth != 0.0) {
            // vibDelay is a fade-in: the vibrato starts at once and grows linearly to its full
            // depth over that time.
            double fade = L.vibDelay > 0 ? clamp(t / L.vibDelay, 0, 1) : 1.0;
            semis += L.vibDepth * fade * sin2pi(L.vibRate * t);
        }
        if (!L.arp.empty()) {
            // With 0.06 s per step, t = 0.13 falls into step 2. A looping arpeggio starts over
            // after its last step; otherwise the last step is held to the end of the note.
            size_t step = size_t(t / L.arpSpeed);
            step =
                L.arpLoop ? step % L.arp.size() : (step < L.arp.size() ? step : L.arp.size() - 1);
            semis += L.arp[step];
        }
        if (semis != lastSemis) {
            lastSemis = semis;
            freq = f0 * exp2d(semis / 12.0);
        }
        const double pos = t < total ? t / total : 1.0;
        double v = 0.0;

        if (L.wave == Wave::Noise) {
            if (whiteNoise) {
                noiseVal = rng.bipolar();
            } else {
                // A new random value is due each time a whole period has gone by; at 2205 Hz that
                // is about every tenth sample. Only one value is drawn per sample, however high
                // the pitch.
                noiseAcc += freq / kRate;
                if (noiseAcc >= 1.0) {
                    noiseAcc -= std::floor(noiseAcc);
                    noiseVal = rng.bipolar();
                }
            }
            v = noiseVal;
        } else {
            double pm = 0.0;
            if (L.fmRatio > 0) {
                double x = L.fmDecay > 0 ? clamp(t / L.fmDecay, 0, 1) : 0.0;
                // The modulation index falls quadratically from fmIndex0 to fmIndex1 within
                // fmDecay. Without a decay time x stays 0 and the index stays at fmIndex0.
                double idx = L.fmIndex1 + (L.fmIndex0 - L.fmIndex1) * (1.0 - x) * (1.0 - x);
                // The index is in radians while phases here are in cycles, hence the division. The
                // modulator runs at a multiple of the current frequency, so slides and vibrato
                // keep the ratio intact.
                pm = idx / (2.0 * kPi) * sin2pi(mphase);
                mphase = frac(mphase + L.fmRatio * freq / kRate);
            }
            const double duty = L.duty0 + (L.duty1 - L.duty0) * pos;
            for (int u = 0; u < L.unison; ++u) {
                double dt = clamp(freq * spread[u] / kRate, 0.0, 0.5);
                double p = frac(phase[u] + pm);
                switch (L.wave) {
                    case Wave::Sine:
                        v += sin2pi(p);
                        break;
                    case Wave::Triangle:
                        v += 1.0 - 4.0 * std::fabs(p - 0.5);
                        break;
                    case Wave::Saw:
                        // The saw drops by 2 where its phase wraps, the reverse of the step
                        // polyBlep() describes, so the correction is subtracted.
                        v += 2.0 * p - 1.0 - polyBlep(p, dt);
                        break;
                    case Wave::Square: {
                        double s = p < duty ? 1.0 : -1.0;
                        // The pulse rises at phase 0 and falls at phase duty, so the second
                        // correction is shifted by duty and has the opposite sign.
                        s += polyBlep(p, dt) - polyBlep(frac(p - duty + 1.0), dt);
                        v += s - (2.0 * duty - 1.0);  // remove the pulse's DC
                        break;
                    }
                    case Wave::Noise:
                        break;
                }
                // Only the plain advance is stored. The modulation was added to a copy of the
                // phase, so it bends the wave without making the pitch drift.
                phase[u] = frac(phase[u] + dt);
            }
            // Detuned copies add up in power, not in amplitude, so dividing by the square root
            // keeps the loudness about the same for any number of copies.
            if (L.unison > 1)
                v /= std::sqrt(double(L.unison));
        }

        // Saturate before filtering so the filter can tame the grit.
        if (L.drive > 0)
            v = softclip(v * (1.0 + L.drive)) * driveNorm;
        if (L.lp0 > 0) {
            // Coefficients are refreshed on every fourth sample only, as each refresh costs an
            // exponential, a sine and a cosine. The sweep is even in octaves: 4000..1000 passes
            // 2000 Hz halfway.
            if (lpSpan != 0.0 && i % 4 == 0)
                lp.set(L.lp0 * exp2d(lpSpan * pos), L.res);
            double hi;
            v = lp.run(v, hi);
        }
        if (L.hp > 0) {
            double hi;
            hp.run(v, hi);
            v = hi;
        }
        // The envelope comes after drive and filters, so the amount of saturation does not change
        // as a note fades.
        double amp = envelope(L, t, gate) * L.vol;
        // The gain swings between 1 and 1 - tremDepth and starts at 1, since the cosine is 1 at t
        // = 0.
        if (L.tremDepth > 0)
            amp *= 1.0 - L.tremDepth * 0.5 * (1.0 - cos2pi(L.tremRate * t));
        dry[i] = v * amp;
    }

    // The dry sound is mixed in once and then again for each echo, later and quieter. Samples are
    // added, never overwritten, because several layers share the buffer; it is first grown to hold
    // the end of the last echo.
    const int reps = echoRepeats(L);
    const size_t delay = size_t(L.echoTime * kRate);
    if (out.size() < at + n + reps * delay)
        out.resize(at + n + reps * delay, 0.0);
    double g = gain;
    for (int r = 0; r <= reps; ++r) {
        size_t o = at + r * delay;
        for (size_t i = 0; i < n; ++i)
            out[o + i] += dry[i] * g;
        g *= L.echoFb;
    }
}

// ------------------------------------------------------------------ wav ---

struct Written {
    int peak;
    size_t samples;
};

// Scales to the requested peak (never above kHardPeak) and writes the file.
Written writeWav(const std::string& path, const std::vector<double>& x, double peakDb) {
    double peak = 0;
    for (double v : x)
        peak = std::fabs(v) > peak ? std::fabs(v) : peak;
    // Requests above -1.2 dB are lowered to that, which is a peak of about 28539 and so already
    // under kHardPeak.
    double target = 32767.0 * dbToGain(peakDb > -1.2 ? -1.2 : peakDb);
    if (target > kHardPeak)
        target = kHardPeak;
    // A silent or empty buffer has no peak to scale by; a factor of 0 writes silence instead of
    // dividing by zero.
    double scale = peak > 0 ? target / peak : 0.0;
    std::vector<unsigned char> bytes(44 + x.size() * 2);
    // Numbers are stored byte by byte, lowest first, so the file comes out the same whatever byte
    // order the machine has.
    auto put32 = [&](size_t o, uint32_t v) {
        for (int b = 0; b < 4; ++b)
            bytes[o + b] = (unsigned char)(v >> (8 * b));
    };
    auto put16 = [&](size_t o, uint32_t v) {
        bytes[o] = (unsigned char)v;
        bytes[o + 1] = (unsigned char)(v >> 8);
    };
    const uint32_t dataBytes = uint32_t(x.size() * 2);
    std::copy_n("RIFF", 4, bytes.begin());
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 bytes of header, plus
    // the samples.
    put32(4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, bytes.begin() + 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, 1);  // mono
    put32(24, kRate);
    put32(28, kRate * 2);
    put16(32, 2);
    put16(34, 16);
    std::copy_n("data", 4, bytes.begin() + 36);
    put32(40, dataBytes);
    int maxAbs = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double v = x[i] * scale;
        // Rounds to the nearest integer with halves going up, so 0.5 becomes 1 and -0.5 becomes 0,
        // whatever rounding mode is set.
        long s = long(std::floor(v + 0.5));
        if (s > kHardPeak)
            s = kHardPeak;
        if (s < -kHardPeak)
            s = -kHardPeak;
        int a = int(s < 0 ? -s : s);
        if (a > maxAbs)
            maxAbs = a;
        put16(44 + 2 * i, uint32_t(uint16_t(int16_t(s))));
    }
    std::ofstream f(path, std::ios::binary);
    if (!f)
        throw std::runtime_error("cannot write " + path);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f)
        throw std::runtime_error("write failed: " + path);
    return {maxAbs, x.size()};
}

void report(const std::string& path, const Written& w) {
    double db = w.peak > 0 ? gainToDb(w.peak / 32768.0) : -999.0;
    std::printf("%-44s %7.3f s  peak %5d (%6.2f dBFS)\n", path.c_str(), double(w.samples) / kRate,
                w.peak, db);
}

// -------------------------------------------------------------- effects ---

struct Effect {
    std::string name;
    int line = 0;
    // A length that is not positive means the effect lasts as long as its layers and echoes do;
    // peakDb is the level writeWav() scales the loudest sample to.
    double length = -1, peakDb = -3, fadeOut = 0.01;
    std::vector<Layer> layers;
};

std::vector<Effect> parseEffects(const std::string& path) {
    std::vector<Effect> fx;
    for (const Line& ln : readLines(path)) {
        const std::string& k = ln.tok[0];
        if (k.size() > 2 && k.front() == '[' && k.back() == ']') {
            if (ln.tok.size() != 1)
                fail(ln.number, "nothing may follow [name]");
            Effect e;
            e.name = k.substr(1, k.size() - 2);
            e.line = ln.number;
            for (const Effect& o : fx)
                if (o.name == e.name)
                    fail(ln.number, "effect '" + e.name + "' defined twice");
            fx.push_back(e);
            continue;
        }
        // Everything other than a header belongs to the section opened last, and settings go to
        // that section's last layer. The order of lines in the file therefore carries the meaning.
        if (fx.empty())
            fail(ln.number, "start with an [effect_name] section");
        Effect& e = fx.back();
        if (k == "layer") {
            e.layers.push_back(parseLayerStart(ln));
        } else if (isContinuation(ln)) {
            if (e.layers.empty())
                fail(ln.number, "settings before the first layer");
            for (const std::string& t : ln.tok)
                setLayerKey(e.layers.back(), t, ln.number);
        } else if (ln.tok.size() == 2 && (k == "length" || k == "peak" || k == "fadeout")) {
            double v = number(ln.tok[1], ln.number, k);
            if (k == "length")
                e.length = v;
            else if (k == "peak")
                e.peakDb = v;
            else
                e.fadeOut = v;
        } else {
            fail(ln.number, "unknown line '" + k + "' (layer, length, peak, fadeout or key=value)");
        }
    }
    return fx;
}

std::vector<double> renderEffect(const Effect& e) {
    if (e.layers.empty())
        fail(e.line, "effect '" + e.name + "' has no layers");
    std::vector<double> buf;
    uint64_t layerNo = 0;
    for (const Layer& L : e.layers) {
        // Without dur= a layer fills the rest of the effect: length 0.5 and start 0.1 leave 0.4 s.
        // With neither given, the default length of -1 makes this negative and the check below
        // reports it.
        double dur = L.dur > 0 ? L.dur : e.length - L.start;
        if (dur <= 0)
            fail(L.line, "layer needs dur= (or the effect a length)");
        // In an effect dur includes the release, so the layer ends on time: 0.4 s with a release
        // of 0.1 s is held for 0.3 s.
        double gate = dur - releaseOf(L);
        if (gate < 0)
            gate = 0;
        size_t at = size_t(L.start * kRate + 0.5);
        // The seed comes from the effect's name and the layer's position, so adding or moving
        // other effects leaves this one's noise unchanged. Inserting a layer changes the noise of
        // those after it.
        renderLayer(L, 0.0, 0.0, gate, hashName(e.name, ++layerNo), buf, at, 1.0);
    }
    // A given length cuts longer tails and pads shorter ones with silence. The cut has to come
    // before the fade-out below, which would otherwise shape samples that are then thrown away.
    if (e.length > 0)
        buf.resize(size_t(e.length * kRate + 0.5), 0.0);
    // DC blocker (~3.5 Hz), then a short fade so the tail can never click.
    double xPrev = 0, yPrev = 0;
    for (double& v : buf) {
        double y = v - xPrev + 0.999 * yPrev;
        xPrev = v;
        yPrev = y;
        v = y;
    }
    size_t fade = size_t(e.fadeOut * kRate);
    if (fade > buf.size())
        fade = buf.size();
    for (size_t i = 0; i < fade; ++i) {
        double x = double(i) / double(fade);  // 0 at the very last sample
        buf[buf.size() - 1 - i] *= x * x;
    }
    return buf;
}

int cmdEffects(const std::string& src, const std::string& outDir) {
    // The whole file is parsed before the first effect is rendered, so a syntax error writes
    // nothing. An error found while rendering leaves the files of earlier effects in place.
    for (const Effect& e : parseEffects(src)) {
        std::string path = outDir + "/" + e.name + ".wav";
        report(path, writeWav(path, renderEffect(e), e.peakDb));
    }
    return 0;
}

// ---------------------------------------------------------------- music ---

struct Instrument {
    std::string name;
    int line = 0;
    std::vector<Layer> layers;
};

struct Voice {
    std::string name, inst;
    int line = 0;
    // gate is the part of a note's written length that is held, and rev the share of the voice
    // that is sent to the reverb. inst may stay empty; each step then has to name its instrument.
    double vol = 1, gate = 1, rev = 0;
};

struct Pattern {
    std::string name;
    int line = 0;
    // Steps by voice name, with the bar lines already taken out. The voices may be filled in any
    // order and some may be missing; cmdSong() lets those rest.
    std::map<std::string, std::vector<std::string>> tracks;
    std::map<std::string, int> trackLine;
};

struct Song {
    double tempo = 120, swing = 0, peakDb = -4;
    int beats = 4, steps = 2;
    double room = 0.75, damp = 0.4, wet = 0.3;
    std::map<std::string, std::vector<std::string>> chords;
    std::vector<Instrument> instruments;
    std::vector<Voice> voices;
    std::vector<Pattern> patterns;
    std::vector<std::string> order;
    int orderLine = 0;

    // The three lookups return null for unknown names. Their pointers lead into the vectors, so
    // they hold only until another element is added; resolveToken() hands them out after parsing,
    // when the song no longer changes.
    const Instrument* instrument(const std::string& n) const {
        for (const Instrument& i : instruments)
            if (i.name == n)
                return &i;
        return nullptr;
    }
    const Pattern* pattern(const std::string& n) const {
        for (const Pattern& p : patterns)
            if (p.name == n)
                return &p;
        return nullptr;
    }
    const Voice* voice(const std::string& n) const {
        for (const Voice& v : voices)
            if (v.name == n)
                return &v;
        return nullptr;
    }
};

// Words that end a pattern and cannot be voice names. A new directive in parseSong() has to be
// added here too, or inside a pattern its line would be taken for the steps of a voice.
const char* const kSongWords[] = {"tempo", "beats",      "steps", "swing", "peak",    "reverb",
                                  "chord", "instrument", "layer", "voice", "pattern", "order"};

bool isSongWord(const std::string& s) {
    for (const char* w : kSongWords)
        if (s == w)
            return true;
    return false;
}

Song parseSong(const std::string& path) {
    Song s;
    // Tells which block the current line may continue. The same first word can mean different
    // things: voice names count only inside a pattern, and bare settings only inside an
    // instrument.
    enum { None, InInstrument, InPattern } ctx = None;
    for (const Line& ln : readLines(path)) {
        const std::string& k = ln.tok[0];
        const int n = ln.number;
        auto arg = [&](size_t i) -> const std::string& {
            if (i >= ln.tok.size())
                fail(n, "'" + k + "' needs more arguments");
            return ln.tok[i];
        };
        if (ctx == InInstrument && isContinuation(ln)) {
            if (s.instruments.back().layers.empty())
                fail(n, "settings before the first layer");
            for (const std::string& t : ln.tok)
                setLayerKey(s.instruments.back().layers.back(), t, n);
            continue;
        }
        if (ctx == InPattern && !isSongWord(k)) {
            const Voice* v = s.voice(k);
            if (!v)
                fail(n, "'" + k + "' is not a voice (declare it with 'voice')");
            Pattern& p = s.patterns.back();
            // A second line for the same voice appends to its track, so long tracks can be split
            // over several lines. The bar check starts afresh on each line.
            std::vector<std::string>& tr = p.tracks[k];
            if (!p.trackLine.count(k))
                p.trackLine[k] = n;
            // Uses the values read so far, so the beats and steps lines must stand above the
            // patterns. Four beats of two steps make 8 steps per bar.
            const int perBar = s.beats * s.steps;
            int inBar = 0;
            bool sawBar = false;
            for (size_t i = 1; i < ln.tok.size(); ++i) {
                if (ln.tok[i] == "|") {
                    if (sawBar && inBar != 0 && inBar != perBar)
                        fail(n, "a bar of '" + k + "' has " + std::to_string(inBar) +
                                    " steps, expected " + std::to_string(perBar));
                    sawBar = true;
                    inBar = 0;
                    continue;
                }
                tr.push_back(ln.tok[i]);
                ++inBar;
            }
            if (sawBar && inBar != 0 && inBar != perBar)
                fail(n, "the last bar of '" + k + "' has " + std::to_string(inBar) +
                            " steps, expected " + std::to_string(perBar));
            continue;
        }
        // Any other line closes the open block; the instrument, layer and pattern branches open
        // one again.
        ctx = None;
        if (k == "tempo")
            s.tempo = number(arg(1), n, k);
        else if (k == "beats")
            s.beats = int(number(arg(1), n, k));
        else if (k == "steps")
            s.steps = int(number(arg(1), n, k));
        else if (k == "swing")
            s.swing = clamp(number(arg(1), n, k), 0, 0.5);
        else if (k == "peak")
            s.peakDb = number(arg(1), n, k);
        else if (k == "reverb") {
            for (size_t i = 1; i < ln.tok.size(); ++i) {
                const std::string& t = ln.tok[i];
                size_t eq = t.find('=');
                std::string key = eq == std::string::npos ? t : t.substr(0, eq);
                double v = eq == std::string::npos ? 0 : number(t.substr(eq + 1), n, key);
                // room is the feedback of the combs in Room, so the limit of 0.95 keeps the reverb
                // from growing without end.
                if (key == "room")
                    s.room = clamp(v, 0, 0.95);
                else if (key == "damp")
                    s.damp = clamp(v, 0, 1);
                else if (key == "wet")
                    s.wet = v;
                else
                    fail(n, "reverb takes room= damp= wet=");
            }
        } else if (k == "chord") {
            if (ln.tok.size() < 4 || ln.tok[2] != "=")
                fail(n, "chord NAME = NOTE NOTE ...");
            std::vector<std::string> notes(ln.tok.begin() + 3, ln.tok.end());
            double m;
            for (const std::string& t : notes)
                if (!parseNote(t, m))
                    fail(n, "'" + t + "' is not a note");
            // A chord defined twice keeps the later notes, and they apply to the whole song, since
            // steps are resolved only after the file has been read.
            s.chords[arg(1)] = notes;
        } else if (k == "instrument") {
            if (s.instrument(arg(1)))
                fail(n, "instrument '" + arg(1) + "' defined twice");
            s.instruments.push_back({arg(1), n, {}});
            ctx = InInstrument;
        } else if (k == "layer") {
            if (s.instruments.empty())
                fail(n, "layer outside an instrument");
            s.instruments.back().layers.push_back(parseLayerStart(ln));
            ctx = InInstrument;
        } else if (k == "voice") {
            Voice v;
            v.name = arg(1);
            v.line = n;
            if (isSongWord(v.name) || s.voice(v.name))
                fail(n, "bad or repeated voice name '" + v.name + "'");
            for (size_t i = 2; i < ln.tok.size(); ++i) {
                const std::string& t = ln.tok[i];
                size_t eq = t.find('=');
                if (eq == std::string::npos)
                    fail(n, "voice settings are key=value");
                std::string key = t.substr(0, eq), val = t.substr(eq + 1);
                if (key == "inst")
                    v.inst = val;
                else if (key == "vol")
                    v.vol = number(val, n, key);
                else if (key == "gate")
                    v.gate = clamp(number(val, n, key), 0.05, 1);
                else if (key == "rev")
                    v.rev = number(val, n, key);
                else
                    fail(n, "voice takes inst= vol= gate= rev=");
            }
            s.voices.push_back(v);
        } else if (k == "pattern") {
            if (s.pattern(arg(1)))
                fail(n, "pattern '" + arg(1) + "' defined twice");
            Pattern p;
            p.name = arg(1);
            p.line = n;
            s.patterns.push_back(p);
            ctx = InPattern;
        } else if (k == "order") {
            if (!s.orderLine)
                s.orderLine = n;
            for (size_t i = 1; i < ln.tok.size(); ++i) {
                // "A*3" adds pattern A three times. Several order lines add up to one sequence,
                // while orderLine keeps the first for messages.
                std::vector<std::string> rep = split(ln.tok[i], "*");
                int times = rep.size() == 2 ? int(number(rep[1], n, "repeat count")) : 1;
                for (int r = 0; r < times; ++r)
                    s.order.push_back(rep[0]);
            }
        } else {
            fail(n, "unknown line '" + k + "'");
        }
    }
    if (s.tempo <= 0 || s.beats < 1 || s.steps < 1)
        fail(1, "tempo, beats and steps must be positive");
    // Instruments and patterns are checked only now, so a voice may name an instrument defined
    // further down and the order may stand above its patterns.
    for (const Voice& v : s.voices)
        if (!v.inst.empty() && !s.instrument(v.inst))
            fail(v.line, "no instrument '" + v.inst + "'");
    if (s.order.empty())
        fail(1, "no 'order' line");
    for (const std::string& o : s.order)
        if (!s.pattern(o))
            fail(s.orderLine, "order names unknown pattern '" + o + "'");
    return s;
}

struct NoteOn {
    const Instrument* inst;
    double hz;
};

// A step token: note, chord name, instrument (drum hit) or note:instrument,
// several of them joined with '+'.
std::vector<NoteOn> resolveToken(const Song& s, const Voice& v, const std::string& tok, int line) {
    std::vector<NoteOn> out;
    for (const std::string& part : split(tok, "+")) {
        std::vector<std::string> ni = split(part, ":");
        if (ni.size() > 2 || ni[0].empty())
            fail(line, "bad step '" + tok + "'");
        // An instrument named in the step goes before the voice's own. A step such as "C4:bell+E4"
        // can thus mix the two.
        const Instrument* inst = ni.size() == 2 ? s.instrument(ni[1]) : nullptr;
        if (ni.size() == 2 && !inst)
            fail(line, "no instrument '" + ni[1] + "'");
        if (!inst && !v.inst.empty())
            inst = s.instrument(v.inst);
        double m = 0;
        auto chord = s.chords.find(ni[0]);
        // Chord names are tried before notes and notes before instruments, so a chord called A4
        // hides the note of that name.
        if (chord != s.chords.end()) {
            if (!inst)
                fail(line, "voice '" + v.name + "' has no inst= to play chord " + ni[0]);
            for (const std::string& nn : chord->second) {
                parseNote(nn, m);
                out.push_back({inst, midiToHz(m)});
            }
        } else if (parseNote(ni[0], m)) {
            if (!inst)
                fail(line, "voice '" + v.name + "' has no inst= to play " + ni[0]);
            out.push_back({inst, midiToHz(m)});
        } else if (const Instrument* hit = s.instrument(ni[0])) {
            // A drum hit gets middle C as its base, about 261.63 Hz, which matters only for layers
            // with a relative pitch or none.
            out.push_back({hit, midiToHz(60)});  // drums sound at their own pitch
        } else {
            fail(line, "'" + ni[0] + "' is not a note, chord or instrument");
        }
    }
    return out;
}

// Freeverb-style room: four damped combs into two allpasses.
struct Room {
    std::vector<double> comb[4], ap[2];
    size_t ci[4] = {0, 0, 0, 0}, ai[2] = {0, 0};
    double lpState[4] = {0, 0, 0, 0};
    double fb, damp;
    Room(double room, double d) : fb(room), damp(d) {
        // Delay lengths in samples, from 557 (25 ms) to 677 (31 ms) for the combs. They are all
        // different so that the repeats do not pile up into one audible beat.
        const size_t cl[4] = {557, 593, 641, 677}, al[2] = {277, 221};
        for (int i = 0; i < 4; ++i)
            comb[i].assign(cl[i], 0.0);
        for (int i = 0; i < 2; ++i)
            ap[i].assign(al[i], 0.0);
    }
    double run(double x) {
        double y = 0;
        for (int i = 0; i < 4; ++i) {
            // The slot read is the oldest sample and is overwritten right away, so each buffer's
            // size is its delay. The damping filter sits inside the loop, so every round trip
            // loses more treble.
            double out = comb[i][ci[i]];
            lpState[i] = out * (1.0 - damp) + lpState[i] * damp;
            comb[i][ci[i]] = x + lpState[i] * fb;
            ci[i] = (ci[i] + 1) % comb[i].size();
            y += out;
        }
        y *= 0.25;
        for (int i = 0; i < 2; ++i) {
            // b must be read before the slot is overwritten, and the slot must take y before y
            // changes. In another order the stage would no longer pass all frequencies equally.
            double b = ap[i][ai[i]];
            ap[i][ai[i]] = y + b * 0.5;
            ai[i] = (ai[i] + 1) % ap[i].size();
            y = b - y;
        }
        return y;
    }
};

// Parses the score, strings its patterns into one step list per voice, renders each note into a
// buffer of exactly one loop, then adds the reverb and writes the file.
int cmdSong(const std::string& src, const std::string& outPath, bool lameLoop) {
    Song s = parseSong(src);
    // Seconds per step: at tempo 120 with 2 steps per beat, 60 / 240 = 0.25.
    const double stepLen = 60.0 / (s.tempo * s.steps);

    // Lay the order out into one token list per voice.
    std::map<std::string, std::vector<std::string>> lane;
    std::map<std::string, std::vector<int>> laneLine;
    size_t totalSteps = 0;
    for (const std::string& name : s.order) {
        const Pattern& p = *s.pattern(name);
        size_t len = 0;
        for (const auto& tr : p.tracks) {
            if (len && tr.second.size() != len)
                fail(p.trackLine.at(tr.first), "voices of pattern '" + p.name +
                                                   "' differ in length (" +
                                                   std::to_string(tr.second.size()) + " vs " +
                                                   std::to_string(len) + " steps)");
            len = tr.second.size();
        }
        if (!len)
            fail(p.line, "pattern '" + p.name + "' is empty");
        // Every voice gets the same number of steps from each pattern, so one index means the same
        // moment in all lanes. Since the lanes run on across patterns, a "-" at the start of a
        // pattern goes on holding the last note of the one before.
        for (const Voice& v : s.voices) {
            auto tr = p.tracks.find(v.name);
            for (size_t i = 0; i < len; ++i) {
                lane[v.name].push_back(tr == p.tracks.end() ? "." : tr->second[i]);
                laneLine[v.name].push_back(tr == p.tracks.end() ? p.line : p.trackLine.at(v.name));
            }
        }
        totalSteps += len;
    }
    // With an even number of steps per beat, every second step comes late by swing: with steps of
    // 0.25 s and swing 0.2, step 1 starts at 0.30 s instead of 0.25.
    auto stepTime = [&](size_t i) {
        double t = double(i) * stepLen;
        if (s.steps % 2 == 0 && i % 2 == 1)
            t += s.swing * stepLen;
        return t;
    };
    const size_t loopLen = size_t(double(totalSteps) * stepLen * kRate + 0.5);

    std::vector<double> dry(loopLen, 0.0), send(loopLen, 0.0);
    uint64_t eventNo = 0;
    for (const Voice& v : s.voices) {
        const std::vector<std::string>& tok = lane[v.name];
        double prevHz = 0;
        for (size_t i = 0; i < tok.size(); ++i) {
            const std::string& t = tok[i];
            // A held step was already counted by the note before it; after a rest there is nothing
            // to hold, so it stays silent.
            if (t == "-" || t == ".")
                continue;
            std::vector<NoteOn> notes = resolveToken(s, v, t, laneLine[v.name][i]);
            size_t end = i + 1;
            while (end < tok.size() && tok[end] == "-")
                ++end;
            // Measured between swung times, so held notes end where the next step really begins.
            // The release is added after the gate.
            const double gate = (stepTime(end) - stepTime(i)) * v.gate;
            const size_t at = size_t(stepTime(i) * kRate + 0.5);
            for (const NoteOn& no : notes) {
                // Each sounding note has a number of its own, which keeps repeated drum hits from
                // having identical noise. Times 16 leaves room for 16 layers per instrument. A
                // note added early in the song changes the seeds of the later ones.
                ++eventNo;
                std::vector<double> buf;
                for (size_t li = 0; li < no.inst->layers.size(); ++li)
                    renderLayer(no.inst->layers[li], no.hz, prevHz, gate,
                                hashName(v.name, eventNo * 16 + li), buf, 0, 1.0);
                // Tails that run past the end come back in at the start: it's a loop.
                for (size_t j = 0; j < buf.size(); ++j) {
                    size_t o = (at + j) % loopLen;
                    dry[o] += buf[j] * v.vol;
                    send[o] += buf[j] * v.vol * v.rev;
                }
            }
            // The glide of the next note starts from here, also across rests. For a chord the
            // first note counts.
            if (!notes.empty())
                prevHz = notes[0].hz;
        }
    }

    // Run the room over two laps and keep the second, so the reverb tail of
    // the last bar is already ringing when the song starts over.
    Room room(s.room, s.damp);
    for (size_t i = 0; i < loopLen; ++i)
        room.run(send[i]);
    std::vector<double> mix(loopLen);
    double mean = 0;
    for (size_t i = 0; i < loopLen; ++i) {
        mix[i] = dry[i] + s.wet * room.run(send[i]);
        mean += mix[i];
    }
    // Subtracting one constant shifts the end and the start of the loop alike. A running filter
    // like the one in renderEffect() would start from zero and leave a step at the seam.
    mean /= double(loopLen);
    for (double& x : mix)
        x -= mean;  // loop-safe DC removal

    if (lameLoop) {
        if (loopLen % kLameFrame)
            std::fprintf(
                stderr,
                "warning: loop of %zu samples is not a multiple of %d; the MP3 will drift\n",
                loopLen, kLameFrame);
        // A loop of 176256 samples, 306 times 576, is written as 175104; the encoder's delay and
        // padding bring the decoded length back to 176256.
        mix.resize(loopLen - kLameGap);
        // The decoder starts from and ends in silence; meet it without a click.
        const size_t inFade = 64, outFade = 128;
        for (size_t i = 0; i < inFade; ++i)
            mix[i] *= double(i) / inFade;
        for (size_t i = 0; i < outFade; ++i)
            mix[mix.size() - 1 - i] *= double(i) / outFade;
    }
    Written w = writeWav(outPath, mix, s.peakDb);
    report(outPath, w);
    std::printf("  %zu steps, %.1f bars, loop %zu samples (%.3f s)\n", totalSteps,
                double(totalSteps) / (s.beats * s.steps), loopLen, double(loopLen) / kRate);
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: sndgen sfx  EFFECTS.sfx OUT_DIR\n"
                 "       sndgen song SCORE.song  OUT.wav [--lame-loop]\n");
    return 2;
}

}  // namespace

// Returns 0 on success, 1 when reading, parsing or writing fails and 2 for a wrong command line.
// Errors from all levels arrive here as exceptions and are printed as one line.
int main(int argc, char** argv) {
    try {
        std::vector<std::string> a(argv + 1, argv + argc);
        if (a.size() == 3 && a[0] == "sfx")
            return cmdEffects(a[1], a[2]);
        if ((a.size() == 3 || a.size() == 4) && a[0] == "song") {
            // The fourth argument can only be this flag, which is why the call below may derive
            // lameLoop from the argument count alone.
            if (a.size() == 4 && a[3] != "--lame-loop")
                return usage();
            return cmdSong(a[1], a[2], a.size() == 4);
        }
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sndgen: %s\n", e.what());
        return 1;
    }
}
