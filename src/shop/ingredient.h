// The ingredient types every product is made of, their pictures and stack
// heights, and how many scoops a cone holds.
#ifndef DUSKLICK_INGREDIENT_H
#define DUSKLICK_INGREDIENT_H

#include <string>

// Families in stacking order: cones, scoops, covers, toppings, the extra.
enum enIngredientType {
    INGREDIENT_CONE_1 = 0,
    INGREDIENT_CONE_2 = 1,
    INGREDIENT_DOUBLE_CONE_1 = 2,
    INGREDIENT_DOUBLE_CONE_2 = 3,
    INGREDIENT_SCOOP_1 = 4,
    INGREDIENT_SCOOP_2 = 5,
    INGREDIENT_SCOOP_3 = 6,
    INGREDIENT_SCOOP_4 = 7,
    INGREDIENT_COVER_1 = 8,
    INGREDIENT_COVER_2 = 9,
    INGREDIENT_COVER_3 = 10,
    INGREDIENT_COVER_4 = 11,
    INGREDIENT_TOPPING_1 = 12,
    INGREDIENT_TOPPING_2 = 13,
    INGREDIENT_TOPPING_3 = 14,
    INGREDIENT_TOPPING_4 = 15,
    INGREDIENT_EXTRA_1 = 16,
    INGREDIENT_EXTRA_2 = 17,
    INGREDIENT_EXTRA_3 = 18,
    INGREDIENT_EXTRA_4 = 19,
    INGREDIENT__COUNT = 20,
    // "No ingredient" in option slots and selections; never a table index.
    NO_INGREDIENT = 0xFFFF,
};

// The families by type value, for the product's stacking rules and anyone
// reasoning about orders; NO_INGREDIENT and anything past the table belong to
// none.
inline bool isCone(unsigned int t) {
    return t <= INGREDIENT_DOUBLE_CONE_2;
}
inline bool isDoubleCone(unsigned int t) {
    return t == INGREDIENT_DOUBLE_CONE_1 || t == INGREDIENT_DOUBLE_CONE_2;
}
inline bool isScoop(unsigned int t) {
    return t >= INGREDIENT_SCOOP_1 && t <= INGREDIENT_SCOOP_4;
}
inline bool isCover(unsigned int t) {
    return t >= INGREDIENT_COVER_1 && t <= INGREDIENT_COVER_4;
}
inline bool isTopping(unsigned int t) {
    return t >= INGREDIENT_TOPPING_1 && t <= INGREDIENT_TOPPING_4;
}
inline bool isExtra(unsigned int t) {
    return t >= INGREDIENT_EXTRA_1 && t <= INGREDIENT_EXTRA_4;
}

// Entries in each picture table and in the stack heights: one per type 0..20.
const int INGREDIENT_TABLE_SIZE = INGREDIENT__COUNT + 1;

// The 21 picture names, indexed by type. The large table differs only for
// the covers, which are drawn wide over the two scoops of a double cone.
const std::string* GetIngredientImages(bool large);
// The pictures of an order's icons in a bubble, indexed by type: the normal
// ones, but for a narrower twin cone that its neighbour does not hide.
const std::string* GetOrderIcons();

// How many pixels an ingredient raises the stack of a product picture.
extern const int ingredientStackHeight[INGREDIENT_TABLE_SIZE];

// 2 for the double cones, 1 for every other value (NO_INGREDIENT included).
int GetScoopCapacity(enIngredientType type);

#endif
