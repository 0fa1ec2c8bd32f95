/*
 * Gives RandomSeed a function that returns a shared counter and steps it; NextCountedSeed reads
 * that counter without stepping.
 */
#include "countingseed.h"

#include "randomseed.h"

namespace harness {

namespace {

unsigned int next = 0;

unsigned int countedSeed() {
    return next++;
}

}  // namespace

void CountSeedsFrom(unsigned int first) {
    next = first;
    RandomSeed::SetSource(countedSeed);
}

unsigned int NextCountedSeed() {
    return next;
}

}  // namespace harness
