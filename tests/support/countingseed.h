// Every reseed of the game's random generator takes the next number of a
// counter instead of the clock's second, so that a run replays exactly:
// the same customers at the same places, the same orders.
#ifndef DUSKLICK_COUNTINGSEED_H
#define DUSKLICK_COUNTINGSEED_H

namespace harness {

// The next reseed takes first, the one after it first + 1, and so on, until
// RandomSeed::SetSource(nullptr) brings back the clock.
void CountSeedsFrom(unsigned int first);
// The number the next reseed will take.
unsigned int NextCountedSeed();

}  // namespace harness

#endif
