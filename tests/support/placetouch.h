// Where a finger taps each place of the shop floor, as a player would: a
// point inside the place's touch box and clear of every other box. The
// scene tests, the art review, the frame benchmarks and the automated
// player all tap here.
#ifndef DUSKLICK_PLACETOUCH_H
#define DUSKLICK_PLACETOUCH_H

#include "gamescene.h"

namespace harness {

// x, y by place index.
inline constexpr int placeTouch[placesCount][2] = {
    {70, 60},   {125, 60},  {180, 60}, {238, 60}, {267, 95}, {267, 130},
    {267, 170}, {212, 195}, {90, 185}, {44, 180}, {44, 136}, {44, 100},
};

}  // namespace harness

#endif
