/*
 * Turns one row of constant tuning tables into the state of the level being played. Constructing a
 * Leveldata picks the row, expands its customer and order weights into two 1000-slot lookup
 * tables, and gathers machines and upgrades from row 0 up to that row. The static getters then
 * read this file-scope state without an object, so a level must be constructed before anything is
 * drawn from it. The draw getters take the caller's random number and reduce it to a slot, which
 * keeps the randomness outside.
 */
#include "leveldata.h"

#include <cassert>
#include <cstdio>

#include "trace.h"

// The extern declarations in the header give these const arrays external linkage; without that
// include they would be private to this unit.
const int patience45[3] = {45, 45, 45};
const int patience40[3] = {40, 40, 40};
const int patience35[3] = {35, 35, 35};
const int patience30[3] = {30, 30, 30};
const int patience25[3] = {25, 25, 25};

namespace {

// Rows 0 to 19 are the played levels and row 20 is the stand-alone one. The three sizes also reach
// callers through dataLevelInfo.
const int NUM_LEVELS = 21;
const int NUM_ORDER_DEFS = 4;
const int NUM_CUSTOMER_DEFS = 5;

// Order-size weights per row, for orders of 2, 3, 4 and 5 ingredients.
// clang-format off
const OrderDef orderDefs[NUM_LEVELS][NUM_ORDER_DEFS] = {
    /* row  0 */ {{100, 2}, {  0, 3}, {  0, 4}, {  0, 5}},
    /* row  1 */ {{100, 2}, {  0, 3}, {  0, 4}, {  0, 5}},
    /* row  2 */ {{ 40, 2}, { 60, 3}, {  0, 4}, {  0, 5}},
    /* row  3 */ {{ 30, 2}, { 70, 3}, {  0, 4}, {  0, 5}},
    /* row  4 */ {{  0, 2}, {100, 3}, {  0, 4}, {  0, 5}},
    /* row  5 */ {{  5, 2}, { 95, 3}, {  0, 4}, {  0, 5}},
    /* row  6 */ {{  5, 2}, { 35, 3}, { 60, 4}, {  0, 5}},
    /* row  7 */ {{  5, 2}, { 25, 3}, { 70, 4}, {  0, 5}},
    /* row  8 */ {{  5, 2}, { 15, 3}, { 80, 4}, {  0, 5}},
    /* row  9 */ {{  0, 2}, { 15, 3}, { 85, 4}, {  0, 5}},
    /* row 10 */ {{  0, 2}, { 20, 3}, { 50, 4}, { 30, 5}},
    /* row 11 */ {{  0, 2}, { 30, 3}, { 40, 4}, { 30, 5}},
    /* row 12 */ {{  0, 2}, { 30, 3}, { 30, 4}, { 40, 5}},
    /* row 13 */ {{  0, 2}, { 30, 3}, { 20, 4}, { 50, 5}},
    /* row 14 */ {{  0, 2}, { 10, 3}, { 40, 4}, { 50, 5}},
    /* row 15 */ {{ 20, 2}, { 20, 3}, { 30, 4}, { 30, 5}},
    /* row 16 */ {{ 15, 2}, { 15, 3}, { 35, 4}, { 35, 5}},
    /* row 17 */ {{ 10, 2}, { 10, 3}, { 20, 4}, { 60, 5}},
    /* row 18 */ {{ 10, 2}, { 10, 3}, { 20, 4}, { 60, 5}},
    /* row 19 */ {{  0, 2}, {  0, 3}, { 30, 4}, { 70, 5}},
    /* row 20 */ {{100, 0}, {  0, 0}, {  0, 0}, {  0, 0}},
};

// Customer weights per row for kinds 0..4, each with its patience.
#define KINDS(w0, p0, w1, p1, w2, p2, w3, p3, w4, p4) \
    {{w0, CUSTOMER_TYPE_1, p0}, {w1, CUSTOMER_TYPE_2, p1}, {w2, CUSTOMER_TYPE_3, p2}, \
     {w3, CUSTOMER_TYPE_4, p3}, {w4, CUSTOMER_TYPE_5, p4}}
// The weights of a row must add up to 100, as the constructor asserts; row 5 has 20 + 20 + 20 + 40
// + 0. A draw yields the position in the row, so the entries must stay in kind order for the index
// to match the customer type.
const CustomerDef customerDefs[NUM_LEVELS][NUM_CUSTOMER_DEFS] = {
    /*             kind 0           kind 1           kind 2           kind 3           kind 4         */
    /* row  0 */ KINDS(50, patience45, 50, patience45,  0, patience45,  0, patience45,  0, patience45),
    /* row  1 */ KINDS(50, patience45, 50, patience45,  0, patience45,  0, patience45,  0, patience45),
    /* row  2 */ KINDS(33, patience45, 33, patience45, 34, patience45,  0, patience45,  0, patience45),
    /* row  3 */ KINDS(33, patience45, 33, patience45, 34, patience45,  0, patience45,  0, patience45),
    /* row  4 */ KINDS(33, patience40, 33, patience40, 34, patience40,  0, patience45,  0, patience45),
    /* row  5 */ KINDS(20, patience40, 20, patience40, 20, patience40, 40, patience40,  0, patience40),
    /* row  6 */ KINDS(25, patience40, 25, patience40, 25, patience40, 25, patience40,  0, patience40),
    /* row  7 */ KINDS(25, patience40, 25, patience40, 25, patience40, 25, patience40,  0, patience40),
    /* row  8 */ KINDS(25, patience40, 25, patience40, 20, patience40, 20, patience40, 10, patience40),
    /* row  9 */ KINDS(25, patience35, 25, patience35, 20, patience35, 20, patience35, 10, patience35),
    /* row 10 */ KINDS(25, patience35, 20, patience35, 20, patience35, 20, patience35, 15, patience35),
    /* row 11 */ KINDS(25, patience35, 20, patience35, 20, patience35, 20, patience35, 15, patience35),
    /* row 12 */ KINDS(25, patience30, 20, patience30, 20, patience30, 20, patience30, 15, patience30),
    /* row 13 */ KINDS(25, patience30, 20, patience30, 20, patience30, 20, patience30, 15, patience30),
    /* row 14 */ KINDS(20, patience30, 20, patience30, 20, patience30, 20, patience30, 20, patience30),
    /* row 15 */ KINDS(20, patience30, 20, patience30, 20, patience30, 20, patience30, 20, patience30),
    /* row 16 */ KINDS(20, patience30, 20, patience30, 20, patience30, 20, patience30, 20, patience30),
    /* row 17 */ KINDS(20, patience30, 20, patience30, 20, patience30, 20, patience30, 20, patience30),
    /* row 18 */ KINDS(20, patience30, 20, patience30, 20, patience30, 20, patience30, 20, patience30),
    /* row 19 */ KINDS(20, patience25, 20, patience25, 20, patience25, 20, patience25, 20, patience25),
    /* row 20 */ KINDS(50, patience45, 50, patience45,  0, patience45,  0, patience45,  0, patience45),
};
#undef KINDS

// Fills the first two fields of a LevelDef, each array row decaying to a pointer to its first
// entry. The number must match the row's own position, or the level would use another level's
// weights.
#define ROW(n) orderDefs[n], customerDefs[n]
// The machine columns are MachineBit sets: 0x8A is 0x80 + 0x08 + 0x02, the trash can, the second
// scoop machine and the second cone machine. The new and upgrade columns list just what changes at
// that row. Clock times and duration are separate: row 0 runs from 480 to 600, 08:00 to 10:00, in
// 120 seconds, while row 5 covers the same span in 170.
const LevelDef levels[NUM_LEVELS] = {
    /*        orders,    new    upgr   timed  maxC  min  max  extra  dur  start   end  goal */
    /* row  0 */ {ROW(0),  0x8A,  0x00,  0x00,   1,    6,   8,   2,   120,  480,   600,    6},
    /* row  1 */ {ROW(1),  0x00,  0x00,  0x00,   2,    6,   8,   2,   120,  600,   720,    8},
    /* row  2 */ {ROW(2),  0x10,  0x08,  0x00,   2,    6,   8,   2,   120,  720,   840,   12},
    /* row  3 */ {ROW(3),  0x00,  0x10,  0x00,   2,    6,   8,   2,   120,  840,   960,   16},
    /* row  4 */ {ROW(4),  0x40,  0x00,  0x00,   2,    6,   8,   2,   120,  960,  1080,   20},
    /* row  5 */ {ROW(5),  0x04,  0x04,  0x00,   3,    5,   7,   1,   170,  480,   600,   30},
    /* row  6 */ {ROW(6),  0x20,  0x00,  0x00,   3,    5,   7,   1,   160,  600,   720,   32},
    /* row  7 */ {ROW(7),  0x01,  0x00,  0x00,   3,    5,   7,   1,   170,  720,   840,   34},
    /* row  8 */ {ROW(8),  0x00,  0x20,  0x00,   3,    4,   6,   1,   160,  840,   960,   36},
    /* row  9 */ {ROW(9),  0x00,  0x00,  0x00,   3,    4,   6,   1,   160,  960,  1080,   40},
    /* row 10 */ {ROW(10), 0x00,  0x03,  0x00,   4,    4,   6,   1,   220,  480,   600,   50},
    /* row 11 */ {ROW(11), 0x00,  0x00,  0x0C,   4,    3,   5,   1,   210,  600,   720,   55},
    /* row 12 */ {ROW(12), 0x00,  0x0C,  0x00,   4,    3,   5,   1,   210,  720,   840,   60},
    /* row 13 */ {ROW(13), 0x00,  0x00,  0x03,   4,    3,   5,   1,   240,  840,  1020,   70},
    /* row 14 */ {ROW(14), 0x00,  0x03,  0x00,   4,    2,   4,   1,   240, 1020,  1200,   72},
    /* row 15 */ {ROW(15), 0x00,  0x10,  0x00,   4,    2,   4,   1,   240,  480,   600,   72},
    /* row 16 */ {ROW(16), 0x00,  0x20,  0x00,   4,    2,   4,   1,   240,  600,   720,   78},
    /* row 17 */ {ROW(17), 0x00,  0x00,  0x00,   4,    1,   3,   1,   240,  720,   840,   80},
    /* row 18 */ {ROW(18), 0x00,  0x00,  0x00,   4,    1,   3,   1,   280,  840,  1020,   90},
    /* row 19 */ {ROW(19), 0x00,  0x00,  0x00,   4,    1,   3,   0,   280, 1020,  1200,  100},
    /* row 20 */ {ROW(20), 0x8A,  0x00,  0x00,   1,    6,   8,   2,   120,  480,   600,    0},
};
#undef ROW
// clang-format on

// The current level, shared by every Leveldata: there is one level at a time.
int currentLevel = -1;
// Both tables hold small values, so a byte per slot is enough: order sizes 2 to 5 here, customer
// positions 0 to 4 below.
unsigned char orderSizeTable[DRAW_SLOTS];
unsigned char customerTable[DRAW_SLOTS];
unsigned int machineMask = 0;
unsigned int currentNewMachines = 0;
// Indexed by bit number, not by mask. 0 means the machine is absent, 1 that it is there without
// upgrades.
int upgradeCount[NUM_MACHINE_BITS];
int maxIngredients = 2;

bool has(unsigned int mask, unsigned int bit) {
    return (mask & bit) != 0;
}

// The upgrade count of one machine, named by its bit.
int upgradesOf(MachineBit bit) {
    // The count of trailing zero bits turns the mask into an index, so MACHINE_COVER, 0x10, reads
    // entry 4. The trash can's bit 7 has no entry and must not be passed.
    return upgradeCount[__builtin_ctz(bit)];
}

}  // namespace

const LevelInfo dataLevelInfo = {NUM_LEVELS, NUM_ORDER_DEFS, NUM_CUSTOMER_DEFS, 5, 3, levels};

Leveldata::Leveldata(int level) {
    assert(level >= 0 && level < dataLevelInfo.numLevels);
    currentLevel = level;
    const LevelDef& row = dataLevelInfo.pLevels[level];

    // Weighted draws become one lookup: an entry of weight w owns 10 * w
    // consecutive slots, in entry order.
    int ndx = 0;
    // In row 8 the weights 25, 25, 20, 20, 10 give kind 0 the slots 0 to 249, kind 1 250 to 499,
    // kind 2 500 to 699, kind 3 700 to 899 and kind 4 900 to 999. A weight of 0 owns no slot and
    // is never drawn.
    for (int k = 0; k < dataLevelInfo.numCustomerDefs; ++k) {
        const int freq = row.pCustomerDefs[k].freq * 10;
        assert((ndx + freq) <= 1000);
        for (int i = 0; i < freq; ++i) {
            customerTable[ndx + i] = static_cast<unsigned char>(k);
        }
        ndx += freq;
    }
    // The table must be filled exactly: with a smaller sum the last slots would keep what an
    // earlier level left there.
    assert(ndx == 1000);

    ndx = 0;
    for (int i = 0; i < dataLevelInfo.numOrderDefs; ++i) {
        const int freq = row.pOrderDefs[i].freq * 10;
        assert((ndx + freq) <= 1000);
        for (int j = 0; j < freq; ++j) {
            // The entry's position is the order size; its numIngredients is not trusted.
            orderSizeTable[ndx + j] = static_cast<unsigned char>(i + 2);
        }
        ndx += freq;
    }
    assert(ndx == 1000);

    // Row 20 stands alone; every other row builds on the ones before it.
    const int first = level == 20 ? 20 : 0;
    machineMask = 0;
    // Level 2 gives 0x8A from row 0 and 0x10 from row 2, so 0x9A.
    for (int r = first; r <= level; ++r) {
        machineMask |= dataLevelInfo.pLevels[r].newMachines;
    }
    currentNewMachines = row.newMachines;

    for (int k = 0; k < NUM_MACHINE_BITS; ++k) {
        const unsigned int bit = 1u << k;
        if (!has(machineMask, bit)) {
            upgradeCount[k] = 0;
            continue;
        }
        // An upgrade listed before the machine's own row still counts once it exists.
        upgradeCount[k] = 1;
        // The first cone machine arrives in row 7 and is upgraded in rows 10 and 14, so its count
        // is 1 at level 7, 2 at level 10 and 3 at level 14.
        for (int r = first; r <= level; ++r) {
            if (has(dataLevelInfo.pLevels[r].upgrades, bit)) {
                ++upgradeCount[k];
            }
        }
    }

    // Topping is tested first because a shop with a topping machine normally has the cover machine
    // too, and the larger limit must win. The extra machine does not count: level 4 adds it and
    // the limit stays 3.
    if (has(machineMask, MACHINE_TOPPING)) {
        maxIngredients = 4;
    } else if (has(machineMask, MACHINE_COVER)) {
        maxIngredients = 3;
    } else {
        maxIngredients = 2;
    }
    // The first cone machine's double cone makes room for a second scoop.
    if (upgradesOf(MACHINE_CONE_1) > 1) {
        ++maxIngredients;
    }
}

// Destroying the object leaves its level current; Reset is what clears it.
Leveldata::~Leveldata() = default;

void Leveldata::Reset() {
    // With -1 the getters that need a level assert. The draw tables, upgrade counts and ingredient
    // limit keep their values until the next construction overwrites them.
    currentLevel = -1;
    machineMask = 0;
    currentNewMachines = 0;
}

// The result points into the constant table, so it stays valid after a level change and is not to
// be freed.
const LevelDef* Leveldata::GetLevel() {
    assert(currentLevel != -1);
    return &dataLevelInfo.pLevels[currentLevel];
}

// Returns the order size itself, not a position. At level 6 the slots 0 to 49 give 2, 50 to 399
// give 3 and the rest 4, so 1399 falls on slot 399 and gives 3. A negative number would leave a
// negative remainder and index before the table.
int Leveldata::GetOrderDifficultyIndex(int random) {
    assert(currentLevel != -1);
    assert(random >= 0);
    return orderSizeTable[random % DRAW_SLOTS];
}

int Leveldata::GetCustomerIndex(int random) {
    assert(currentLevel != -1);
    assert(random >= 0);
    const int temp = random % DRAW_SLOTS;
    Trace::Format("random: %d ; temp: %d\n", random, temp);
    return customerTable[temp];
}

// Takes the result of GetCustomerIndex and looks it up in the current row, so both calls belong to
// the same level.
const CustomerDef* Leveldata::GetCustomerFromIndex(int index) {
    assert(currentLevel != -1);
    assert(index >= 0 && index < dataLevelInfo.numCustomerDefs);
    return &dataLevelInfo.pLevels[currentLevel].pCustomerDefs[index];
}

// The set gathered over the rows so far, trash can bit included, whereas GetNewMachines gives the
// current row's additions alone.
unsigned int Leveldata::GetMachineMask() {
    return machineMask;
}

unsigned int Leveldata::GetNewMachines() {
    return currentNewMachines;
}

int Leveldata::GetMaxIngredients() {
    return maxIngredients;
}

// Expects a bit number such as 4 for the cover machine, not its mask 0x10.
int Leveldata::GetUpgradeCount(int machineBit) {
    assert(machineBit >= 0 && machineBit < NUM_MACHINE_BITS);
    return upgradeCount[machineBit];
}

// The mask comes from the caller but the upgrade counts from the current level, so a machine in
// the mask that the level lacks has count 0. Where two machines make the same family, either one
// is enough.
bool Leveldata::IsIngredientAvailable(unsigned int mask, enIngredientType type) {
    // Each machine offers its first two variants as soon as it exists, the
    // third after one upgrade and the fourth after two.
    auto offers = [mask](MachineBit bit, int needed) {
        // The count includes the machine itself, so needed is the number of upgrades required. At
        // level 3 the cover machine's count is 2: cover 3 is on offer, while cover 4 waits for the
        // second upgrade in row 15.
        return has(mask, bit) && upgradesOf(bit) > needed;
    };
    switch (type) {
        case INGREDIENT_CONE_1:
        case INGREDIENT_CONE_2:
            return has(mask, MACHINE_CONE_1) || has(mask, MACHINE_CONE_2);
        case INGREDIENT_DOUBLE_CONE_1:
            return offers(MACHINE_CONE_1, 1) || offers(MACHINE_CONE_2, 1);
        case INGREDIENT_DOUBLE_CONE_2:
            return offers(MACHINE_CONE_1, 2) || offers(MACHINE_CONE_2, 2);
        case INGREDIENT_SCOOP_1:
        case INGREDIENT_SCOOP_2:
            return has(mask, MACHINE_SCOOP_1) || has(mask, MACHINE_SCOOP_2);
        case INGREDIENT_SCOOP_3:
            return offers(MACHINE_SCOOP_1, 1) || offers(MACHINE_SCOOP_2, 1);
        case INGREDIENT_SCOOP_4:
            return offers(MACHINE_SCOOP_1, 2) || offers(MACHINE_SCOOP_2, 2);
        case INGREDIENT_COVER_1:
        case INGREDIENT_COVER_2:
            return has(mask, MACHINE_COVER);
        case INGREDIENT_COVER_3:
            return offers(MACHINE_COVER, 1);
        case INGREDIENT_COVER_4:
            return offers(MACHINE_COVER, 2);
        case INGREDIENT_TOPPING_1:
        case INGREDIENT_TOPPING_2:
            return has(mask, MACHINE_TOPPING);
        case INGREDIENT_TOPPING_3:
            return offers(MACHINE_TOPPING, 1);
        case INGREDIENT_TOPPING_4:
            return offers(MACHINE_TOPPING, 2);
        case INGREDIENT_EXTRA_1:
            return offers(MACHINE_EXTRA, 0);
        // The other extras and NO_INGREDIENT end here, so no machine set ever offers them.
        default:
            return false;
    }
}
