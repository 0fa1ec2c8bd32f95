/*
 * Checks the level table against written-out expectations, then checks the static queries that
 * answer from the currently selected row. Constructing a Leveldata selects a row for the whole
 * program, so the tests build a local object and afterwards ask the class, not the object. The
 * table tests read dataLevelInfo directly. The later ones compare accumulated machines and
 * upgrades, the ingredients these open up, and the mapping of random numbers to weighted entries.
 */
#include "leveldata.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "testsupport.h"

namespace {

class LeveldataTest : public ::testing::Test {
  protected:
    // The selected row is static state and outlives the local objects, so without this reset one
    // test's level would still be selected in the next.
    void TearDown() override { Leveldata::Reset(); }
};

TEST_F(LeveldataTest, EveryRowsWeightsAddUpAndNameTheirEntries) {
    // These are ASSERTs because the loops below take their bounds from the counts and the row 20
    // exception depends on there being 21 rows.
    ASSERT_EQ(dataLevelInfo.numLevels, 21);
    ASSERT_EQ(dataLevelInfo.numOrderDefs, 4);
    ASSERT_EQ(dataLevelInfo.numCustomerDefs, 5);
    for (int row = 0; row < dataLevelInfo.numLevels; ++row) {
        const LevelDef& level = dataLevelInfo.pLevels[row];
        int orders = 0, customers = 0;
        for (int i = 0; i < dataLevelInfo.numOrderDefs; ++i) {
            orders += level.pOrderDefs[i].freq;
            // An entry's position fixes its order size: entry 0 is for two ingredients and entry 3
            // for five. Row 20 is the exception and holds 0 in all four entries.
            EXPECT_EQ(level.pOrderDefs[i].numIngredients, row == 20 ? 0 : i + 2) << row;
        }
        for (int k = 0; k < dataLevelInfo.numCustomerDefs; ++k) {
            customers += level.pCustomerDefs[k].freq;
            EXPECT_EQ(level.pCustomerDefs[k].customerType, k) << row;
            EXPECT_NE(level.pCustomerDefs[k].pPatience, nullptr) << row;
        }
        // The weights are percentages. The draw turns them into slots out of 1000, so a sum other
        // than 100 would leave slots without an entry or entries without their full share.
        EXPECT_EQ(orders, 100) << "row " << row;
        EXPECT_EQ(customers, 100) << "row " << row;
        EXPECT_EQ(level.spawnDelayMax - level.spawnDelayMin, 2) << "row " << row;
        // Two hours of clock per level, three in rows 13, 14, 18 and 19.
        const bool longDay = row == 13 || row == 14 || row == 18 || row == 19;
        EXPECT_EQ(level.endTime - level.startTime, longDay ? 180 : 120) << "row " << row;
        // Times are minutes of the clock, from 480 to 1200. Row 0 starts exactly on the lower
        // limit and row 19 ends exactly on the upper one.
        EXPECT_GE(level.startTime, 8 * 60);
        EXPECT_LE(level.endTime, 20 * 60);
    }
}

TEST_F(LeveldataTest, RowsReadAsTheTuningSays) {
    // A few rows spelled out in full, against transcription slips in the table.
    struct Row {
        int row;
        unsigned int newMachines, upgrades, timedUpgrades;
        int maxCustomers, min, max, extra, duration, start, end, goal;
        // Patience tables are compared by address, so a row pointing at a different array with
        // equal numbers would still fail. Only the first and last customer entries are sampled.
        const int* patience0;
        const int* patience4;
    };
    const Row rows[] = {
        {0, 0x8A, 0, 0, 1, 6, 8, 2, 120, 480, 600, 6, patience45, patience45},
        {4, 0x40, 0, 0, 2, 6, 8, 2, 120, 960, 1080, 20, patience40, patience45},
        {11, 0, 0, 0x0C, 4, 3, 5, 1, 210, 600, 720, 55, patience35, patience35},
        {13, 0, 0, 0x03, 4, 3, 5, 1, 240, 840, 1020, 70, patience30, patience30},
        {19, 0, 0, 0, 4, 1, 3, 0, 280, 1020, 1200, 100, patience25, patience25},
        {20, 0x8A, 0, 0, 1, 6, 8, 2, 120, 480, 600, 0, patience45, patience45},
    };
    for (const Row& r : rows) {
        const LevelDef& l = dataLevelInfo.pLevels[r.row];
        EXPECT_EQ(l.newMachines, r.newMachines) << r.row;
        EXPECT_EQ(l.upgrades, r.upgrades) << r.row;
        EXPECT_EQ(l.timedUpgrades, r.timedUpgrades) << r.row;
        EXPECT_EQ(l.maxCustomers, r.maxCustomers) << r.row;
        EXPECT_EQ(l.spawnDelayMin, r.min) << r.row;
        EXPECT_EQ(l.spawnDelayMax, r.max) << r.row;
        EXPECT_EQ(l.spawnDelayExtra, r.extra) << r.row;
        EXPECT_EQ(l.duration, r.duration) << r.row;
        EXPECT_EQ(l.startTime, r.start) << r.row;
        EXPECT_EQ(l.endTime, r.end) << r.row;
        EXPECT_EQ(l.moneyGoal, r.goal) << r.row;
        EXPECT_EQ(l.pCustomerDefs[0].pPatience, r.patience0) << r.row;
        EXPECT_EQ(l.pCustomerDefs[4].pPatience, r.patience4) << r.row;
    }
    // The rows above prove which table is used but not what it holds, so two values are read here.
    EXPECT_EQ(patience25[0], 25);
    EXPECT_EQ(patience45[2], 45);
}

// One expectation shared by all the rows listed in it. upgradeCounts is indexed by machine bit
// without a bounds check, so it needs at least NUM_MACHINE_BITS numbers.
struct Derived {
    std::vector<int> rows;
    unsigned int mask;
    std::vector<int> upgradeCounts;
    int maxIngredients;
    std::vector<int> available;
};

TEST_F(LeveldataTest, DerivedValuesOfEveryRow) {
    const std::vector<int> row4 = {0, 1, 4, 5, 6, 8, 9, 10, 16};
    const std::vector<int> row6 = {0, 1, 4, 5, 6, 8, 9, 10, 12, 13, 16};
    const std::vector<int> row10 = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16};
    // Machines accumulate over the rows: row 3 has 0x9A, row 4 brings 0x40, and the mask becomes
    // 0xDA. Row 20 does not inherit from row 19; it starts again with its own 0x8A.
    const Derived table[] = {
        {{0, 1}, 0x8A, {0, 1, 0, 1, 0, 0, 0}, 2, {0, 1, 4, 5}},
        {{2}, 0x9A, {0, 1, 0, 2, 1, 0, 0}, 3, {0, 1, 4, 5, 6, 8, 9}},
        {{3}, 0x9A, {0, 1, 0, 2, 2, 0, 0}, 3, {0, 1, 4, 5, 6, 8, 9, 10}},
        {{4}, 0xDA, {0, 1, 0, 2, 2, 0, 1}, 3, row4},
        {{5}, 0xDE, {0, 1, 2, 2, 2, 0, 1}, 3, row4},
        {{6}, 0xFE, {0, 1, 2, 2, 2, 1, 1}, 4, row6},
        {{7}, 0xFF, {1, 1, 2, 2, 2, 1, 1}, 4, row6},
        {{8, 9}, 0xFF, {1, 1, 2, 2, 2, 2, 1}, 4, {0, 1, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16}},
        {{10, 11}, 0xFF, {2, 2, 2, 2, 2, 2, 1}, 5, row10},
        {{12, 13}, 0xFF, {2, 2, 3, 3, 2, 2, 1}, 5, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 16}},
        {{14}, 0xFF, {3, 3, 3, 3, 2, 2, 1}, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 16}},
        {{15},
         0xFF,
         {3, 3, 3, 3, 3, 2, 1},
         5,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16}},
        {{16, 17, 18, 19},
         0xFF,
         {3, 3, 3, 3, 3, 3, 1},
         5,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {{20}, 0x8A, {0, 1, 0, 1, 0, 0, 0}, 2, {0, 1, 4, 5}},
    };
    std::set<int> covered;
    for (const Derived& d : table) {
        for (int row : d.rows) {
            covered.insert(row);
            Leveldata level(row);
            EXPECT_EQ(Leveldata::GetMachineMask(), d.mask) << "row " << row;
            EXPECT_EQ(Leveldata::GetNewMachines(), dataLevelInfo.pLevels[row].newMachines);
            for (int k = 0; k < NUM_MACHINE_BITS; ++k) {
                // A timed upgrade counts from the following row on. Row 11 has timed upgrades
                // 0x0C, bits 2 and 3, yet both counts are still 2 there and become 3 in row 12.
                // Row 13's 0x03 shows up in row 14 in the same way.
                EXPECT_EQ(Leveldata::GetUpgradeCount(k), d.upgradeCounts[k])
                    << "row " << row << ", machine bit " << k;
            }
            EXPECT_EQ(Leveldata::GetMaxIngredients(), d.maxIngredients) << "row " << row;
            std::vector<int> available;
            // The bound is inclusive on purpose: INGREDIENT__COUNT itself is no ingredient and
            // must be refused, and no expected list contains it.
            for (int type = 0; type <= INGREDIENT__COUNT; ++type) {
                if (Leveldata::IsIngredientAvailable(Leveldata::GetMachineMask(),
                                                     static_cast<enIngredientType>(type))) {
                    available.push_back(type);
                }
            }
            EXPECT_EQ(available, d.available) << "row " << row;
            EXPECT_FALSE(Leveldata::IsIngredientAvailable(0xFF, NO_INGREDIENT));
        }
    }
    // The set drops duplicates, so a row listed twice cannot hide one that was left out.
    EXPECT_EQ(covered.size(), 21u);
}

TEST_F(LeveldataTest, OneMachinesOwnOffer) {
    struct Case {
        int row;
        unsigned int machine;
        std::vector<int> offered;
    };
    // Past the first upgrade, each further one adds a variant. Bit 4 has count 2 in row 3, where
    // covers 8 to 10 are offered, and count 3 in row 15, where 11 joins them.
    const Case cases[] = {
        {0, MACHINE_CONE_2, {0, 1}},
        {10, MACHINE_CONE_2, {0, 1, 2}},
        {14, MACHINE_CONE_2, {0, 1, 2, 3}},
        {7, MACHINE_CONE_1, {0, 1}},
        {0, MACHINE_SCOOP_2, {4, 5}},
        {2, MACHINE_SCOOP_2, {4, 5, 6}},
        {5, MACHINE_SCOOP_1, {4, 5, 6}},  // its upgrade came with it
        {15, MACHINE_COVER, {8, 9, 10, 11}},
        {16, MACHINE_TOPPING, {12, 13, 14, 15}},
        {19, MACHINE_EXTRA, {16}},
        {19, MACHINE_TRASHCAN, {}},
        // The mask is the caller's: the first two variants need no upgrade.
        {0, MACHINE_COVER, {8, 9}},
        {3, MACHINE_COVER, {8, 9, 10}},
    };
    for (const Case& c : cases) {
        Leveldata level(c.row);
        std::vector<int> offered;
        for (int type = 0; type < INGREDIENT__COUNT; ++type) {
            if (Leveldata::IsIngredientAvailable(c.machine, static_cast<enIngredientType>(type))) {
                offered.push_back(type);
            }
        }
        EXPECT_EQ(offered, c.offered) << "row " << c.row << ", machine 0x" << std::hex << c.machine;
    }
}

TEST_F(LeveldataTest, DrawsFollowTheSlotsOfTheWeights) {
    Leveldata level(2);  // orders 40 / 60, customers 33 / 33 / 34
    // Pairs of random number and expected order size. Weight 40 fills slots 0 to 399 and weight 60
    // the rest. Larger numbers wrap at 1000, so 1399 lands in slot 399 and gives size 2.
    const int orderCases[][2] = {{0, 2}, {399, 2}, {400, 3}, {999, 3}, {1000, 2}, {1399, 2}};
    for (const auto& c : orderCases) {
        EXPECT_EQ(Leveldata::GetOrderDifficultyIndex(c[0]), c[1]) << "random " << c[0];
    }
    testsupport::CaptureTrace();
    // The slots split at 330 and 660. The largest int leaves 647 after the wrap, which belongs to
    // entry 1.
    const int customerCases[][2] = {{0, 0},   {329, 0}, {330, 1},  {659, 1},
                                    {660, 2}, {999, 2}, {2330, 1}, {2147483647, 1}};
    for (const auto& c : customerCases) {
        EXPECT_EQ(Leveldata::GetCustomerIndex(c[0]), c[1]) << "random " << c[0];
    }
    const std::string out = testsupport::TakeTrace();
    EXPECT_NE(out.find("random: 2330 ; temp: 330\n"), std::string::npos) << out;

    Leveldata row4(4);  // only orders of three
    for (int random = 0; random < 1000; ++random) {
        ASSERT_EQ(Leveldata::GetOrderDifficultyIndex(random), 3);
    }
}

TEST_F(LeveldataTest, EntriesOfWeightZeroAreNeverDrawn) {
    testsupport::CaptureTrace();
    for (int row = 0; row < dataLevelInfo.numLevels; ++row) {
        Leveldata level(row);
        const LevelDef* def = Leveldata::GetLevel();
        // Draws repeat after DRAW_SLOTS numbers, so one pass covers every possible outcome of a
        // row.
        for (int random = 0; random < DRAW_SLOTS; ++random) {
            const int size = Leveldata::GetOrderDifficultyIndex(random);
            // The result is a size, not an index. Both limits are asserted first because size - 2
            // indexes the four order entries below. Row 20 passes too, although its numIngredients
            // are 0, so the size follows from the position.
            ASSERT_GE(size, 2);
            ASSERT_LE(size, 5);
            ASSERT_GT(def->pOrderDefs[size - 2].freq, 0) << "row " << row;
            const int kind = Leveldata::GetCustomerIndex(random);
            ASSERT_GT(Leveldata::GetCustomerFromIndex(kind)->freq, 0) << "row " << row;
        }
    }
    // The customer draw prints a line per call; the collected text is dropped here.
    testsupport::TakeTrace();
}

TEST_F(LeveldataTest, ResetForgetsTheLevelButNotTheTables) {
    Leveldata level(7);
    EXPECT_EQ(Leveldata::GetLevel(), &dataLevelInfo.pLevels[7]);
    Leveldata::Reset();
    EXPECT_EQ(Leveldata::GetMachineMask(), 0u);
    EXPECT_EQ(Leveldata::GetNewMachines(), 0u);
    Leveldata again(3);  // a new level replaces whatever was there
    EXPECT_EQ(Leveldata::GetLevel(), &dataLevelInfo.pLevels[3]);
}

using LeveldataDeathTest = LeveldataTest;

TEST_F(LeveldataDeathTest, InvariantsStopTheProgram) {
    // The statement runs in a child process, so the parent's selected level stays as it was. 21 is
    // the first row past the end.
    EXPECT_DEATH(Leveldata(21), "level >= 0 && level < dataLevelInfo.numLevels");
    EXPECT_DEATH(Leveldata(-1), "level >= 0 && level < dataLevelInfo.numLevels");
    // Guarantees that no level is selected, which is the state the next two checks need.
    Leveldata::Reset();
    EXPECT_DEATH(Leveldata::GetLevel(), "currentLevel != -1");
    EXPECT_DEATH(Leveldata::GetOrderDifficultyIndex(5), "currentLevel != -1");
    Leveldata level(0);
    EXPECT_DEATH(Leveldata::GetOrderDifficultyIndex(-1), "random >= 0");
    EXPECT_DEATH(Leveldata::GetCustomerIndex(-5), "random >= 0");
    // Customer entries run from 0 to 4, so 5 is the first index out of range. The pattern matches
    // only the beginning of the asserted condition.
    EXPECT_DEATH(Leveldata::GetCustomerFromIndex(5), "index >= 0");
}

}  // namespace
