// Must not compile: the platform knows nothing of the program around the shop.
#include "settings.h"
