// Must not compile: the rules of play know nothing of the program around them.
#include "shell.h"
