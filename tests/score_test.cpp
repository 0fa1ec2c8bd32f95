#include "score.h"

#include <gtest/gtest.h>

namespace {

TEST(Score, CountsPaymentsUntilReset) {
    resetMoney();
    EXPECT_EQ(getMoney(), 0);
    addMoney(3 + 1);  // a price of three and a tip
    addMoney(2);
    EXPECT_EQ(getMoney(), 6);
    resetMoney();  // a new level, or a lost one, starts from nothing
    EXPECT_EQ(getMoney(), 0);
    addMoney(5);
    EXPECT_EQ(getMoney(), 5);
}

}  // namespace
