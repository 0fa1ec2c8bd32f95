/*
 * Hands out seeds through a replaceable function pointer that starts as, and falls back to, the
 * clock.
 */
#include "randomseed.h"

#include <ctime>

namespace {

unsigned int timeInSeconds() {
    return static_cast<unsigned int>(time(nullptr));
}

RandomSeed::Source source = timeInSeconds;

}  // namespace

unsigned int RandomSeed::Now() {
    return source();
}

void RandomSeed::SetSource(Source newSource) {
    source = newSource ? newSource : timeInSeconds;
}
