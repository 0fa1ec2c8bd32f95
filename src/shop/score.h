// The money earned in the current level, in whole "bloody palms".
#ifndef DUSKLICK_SCORE_H
#define DUSKLICK_SCORE_H

void addMoney(int amount);
int getMoney();
void resetMoney();

#endif
