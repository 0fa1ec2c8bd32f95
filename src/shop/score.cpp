/*
 * Keeps one running total for the whole program, starting at zero.
 */
#include "score.h"

static int levelMoney = 0;

void addMoney(int amount) {
    levelMoney += amount;
}

int getMoney() {
    return levelMoney;
}

void resetMoney() {
    levelMoney = 0;
}
