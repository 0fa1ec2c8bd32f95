// Where the game's reseeds of the random generator take their seed from: the
// time in seconds, so that orders drawn and customers let in within the same
// second are alike. Tests and tools put a counter here to replay a game.
#ifndef DUSKLICK_RANDOMSEED_H
#define DUSKLICK_RANDOMSEED_H

class RandomSeed {
  public:
    using Source = unsigned int (*)();

    // The seed for srand: the current source's reading.
    static unsigned int Now();
    // Null brings back the clock.
    static void SetSource(Source source);
};

#endif
