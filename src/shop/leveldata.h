// The twenty levels' tuning tables and the current level drawn from them.
#ifndef DUSKLICK_LEVELDATA_H
#define DUSKLICK_LEVELDATA_H

#include "ingredient.h"

// The five kinds of customer; they differ only in their pictures.
enum CustomerType {
    CUSTOMER_TYPE_1 = 0,
    CUSTOMER_TYPE_2 = 1,
    CUSTOMER_TYPE_3 = 2,
    CUSTOMER_TYPE_4 = 3,
    CUSTOMER_TYPE_5 = 4,
};

// One bit per machine of the shop, shared by the machine sets and the upgrades.
enum MachineBit : unsigned int {
    MACHINE_CONE_1 = 0x01,    // time-based, place 11
    MACHINE_CONE_2 = 0x02,    // time-based, place 10
    MACHINE_SCOOP_1 = 0x04,   // time-based, place 4
    MACHINE_SCOOP_2 = 0x08,   // time-based, place 5
    MACHINE_COVER = 0x10,     // instant, place 9
    MACHINE_TOPPING = 0x20,   // instant, place 6
    MACHINE_EXTRA = 0x40,     // instant, place 8
    MACHINE_TRASHCAN = 0x80,  // place 7
};

// How likely an order of numIngredients items is, in percent.
struct OrderDef {
    int freq;
    int numIngredients;
};

// How likely a customer kind is, in percent, and how patient it is (seconds).
struct CustomerDef {
    int freq;
    CustomerType customerType;
    const int* pPatience;
};

struct LevelDef {
    const OrderDef* pOrderDefs;        // numOrderDefs entries: 2, 3, 4, 5 ingredients
    const CustomerDef* pCustomerDefs;  // numCustomerDefs entries: kinds 0..4
    unsigned int newMachines;          // MachineBit set appearing from this level on
    unsigned int upgrades;             // MachineBit set upgraded from this level on
    unsigned int timedUpgrades;        // kept with the tables; nothing depends on it
    int maxCustomers;                  // most customers at the counter at once
    int spawnDelayMin;                 // seconds
    int spawnDelayMax;                 // seconds; the random part is rand() % (max - min)
    int spawnDelayExtra;               // seconds added to every spawn delay
    int duration;                      // seconds of play
    int startTime;                     // minutes after 00:00 on the clock at the start
    int endTime;                       // minutes after 00:00 on the clock at the end
    int moneyGoal;                     // money needed by the end
};

struct LevelInfo {
    int numLevels;
    int numOrderDefs;
    int numCustomerDefs;
    int numCustomerTypes;
    int numPatienceValues;
    const LevelDef* pLevels;
};

extern const LevelInfo dataLevelInfo;

// The shared patience arrays (seconds), one value per mood.
extern const int patience45[3];
extern const int patience40[3];
extern const int patience35[3];
extern const int patience30[3];
extern const int patience25[3];

// Row 19 is the last level the game plays; row 20 is a stand-alone copy of
// row 0's set-up with no money goal.
const int LAST_LEVEL = 19;
const int NUM_MACHINE_BITS = 7;  // machines that offer ingredients: bits 0..6
const int DRAW_SLOTS = 1000;

// Makes one row of the tables the current level. There is one current level
// at a time: its draw tables and machine set are shared by the whole class,
// so constructing a Leveldata replaces the previous level's.
class Leveldata {
  public:
    explicit Leveldata(int level);
    virtual ~Leveldata();

    // Forgets the current level; needs no object.
    static void Reset();

    static const LevelDef* GetLevel();
    // Order size 2..5 for a non-negative random number (callers pass rand()).
    static int GetOrderDifficultyIndex(int random);
    // Index 0..4 of the row's CustomerDef for a non-negative random number.
    static int GetCustomerIndex(int random);
    static const CustomerDef* GetCustomerFromIndex(int index);
    static unsigned int GetMachineMask();
    static unsigned int GetNewMachines();
    static int GetMaxIngredients();
    // Whether a type can be had from the machines in mask at the current upgrade counts.
    static bool IsIngredientAvailable(unsigned int mask, enIngredientType type);
    // 0 for an absent machine, else 1 + its upgrades so far (bit 0..6).
    static int GetUpgradeCount(int machineBit);
};

#endif
