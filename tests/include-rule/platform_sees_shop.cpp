// Must not compile: the platform knows nothing of the shop.
#include "gamescene.h"
