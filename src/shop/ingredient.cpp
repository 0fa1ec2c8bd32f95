#include "ingredient.h"

namespace {

// Row = type. Normal picture, large picture (covers on a double cone).
const std::string normalImages[INGREDIENT_TABLE_SIZE] = {
    /* INGREDIENT_CONE_1        */ "assets/osd/ingredient_1_1.bmp",
    /* INGREDIENT_CONE_2        */ "assets/osd/ingredient_1_2.bmp",
    /* INGREDIENT_DOUBLE_CONE_1 */ "assets/osd/ingredient_1_3.bmp",
    /* INGREDIENT_DOUBLE_CONE_2 */ "assets/osd/ingredient_1_4.bmp",
    /* INGREDIENT_SCOOP_1       */ "assets/osd/ingredient_2_1.bmp",
    /* INGREDIENT_SCOOP_2       */ "assets/osd/ingredient_2_2.bmp",
    /* INGREDIENT_SCOOP_3       */ "assets/osd/ingredient_2_3.bmp",
    /* INGREDIENT_SCOOP_4       */ "assets/osd/ingredient_2_4.bmp",
    /* INGREDIENT_COVER_1       */ "assets/osd/ingredient_3_1.bmp",
    /* INGREDIENT_COVER_2       */ "assets/osd/ingredient_3_2.bmp",
    /* INGREDIENT_COVER_3       */ "assets/osd/ingredient_3_3.bmp",
    /* INGREDIENT_COVER_4       */ "assets/osd/ingredient_3_4.bmp",
    /* INGREDIENT_TOPPING_1     */ "assets/osd/ingredient_4_1.bmp",
    /* INGREDIENT_TOPPING_2     */ "assets/osd/ingredient_4_2.bmp",
    /* INGREDIENT_TOPPING_3     */ "assets/osd/ingredient_4_3.bmp",
    /* INGREDIENT_TOPPING_4     */ "assets/osd/ingredient_4_4.bmp",
    /* INGREDIENT_EXTRA_1       */ "assets/osd/ingredient_5_1.bmp",
    /* INGREDIENT_EXTRA_2       */ "assets/osd/ingredient_5_1.bmp",
    /* INGREDIENT_EXTRA_3       */ "assets/osd/ingredient_5_1.bmp",
    /* INGREDIENT_EXTRA_4       */ "assets/osd/ingredient_5_1.bmp",
    /* INGREDIENT__COUNT        */ "",
};

const std::string largeImages[INGREDIENT_TABLE_SIZE] = {
    /* INGREDIENT_CONE_1        */ "assets/osd/ingredient_1_1.bmp",
    /* INGREDIENT_CONE_2        */ "assets/osd/ingredient_1_2.bmp",
    /* INGREDIENT_DOUBLE_CONE_1 */ "assets/osd/ingredient_1_3.bmp",
    /* INGREDIENT_DOUBLE_CONE_2 */ "assets/osd/ingredient_1_4.bmp",
    /* INGREDIENT_SCOOP_1       */ "assets/osd/ingredient_2_1.bmp",
    /* INGREDIENT_SCOOP_2       */ "assets/osd/ingredient_2_2.bmp",
    /* INGREDIENT_SCOOP_3       */ "assets/osd/ingredient_2_3.bmp",
    /* INGREDIENT_SCOOP_4       */ "assets/osd/ingredient_2_4.bmp",
    /* INGREDIENT_COVER_1       */ "assets/osd/ingredient_3_1_large.bmp",
    /* INGREDIENT_COVER_2       */ "assets/osd/ingredient_3_2_large.bmp",
    /* INGREDIENT_COVER_3       */ "assets/osd/ingredient_3_3_large.bmp",
    /* INGREDIENT_COVER_4       */ "assets/osd/ingredient_3_4_large.bmp",
    /* INGREDIENT_TOPPING_1     */ "assets/osd/ingredient_4_1.bmp",
    /* INGREDIENT_TOPPING_2     */ "assets/osd/ingredient_4_2.bmp",
    /* INGREDIENT_TOPPING_3     */ "assets/osd/ingredient_4_3.bmp",
    /* INGREDIENT_TOPPING_4     */ "assets/osd/ingredient_4_4.bmp",
    /* INGREDIENT_EXTRA_1       */ "assets/osd/ingredient_5_1.bmp",
    /* INGREDIENT_EXTRA_2       */ "assets/osd/ingredient_5_1.bmp",
    /* INGREDIENT_EXTRA_3       */ "assets/osd/ingredient_5_1.bmp",
    /* INGREDIENT_EXTRA_4       */ "assets/osd/ingredient_5_1.bmp",
    /* INGREDIENT__COUNT        */ "",
};

// In an order bubble each icon stands 13 px after the one before it: the
// twin cone has a narrow picture of its own there. Otherwise the normal ones.
const std::string orderIcons[INGREDIENT_TABLE_SIZE] = {
    /* INGREDIENT_CONE_1        */ "assets/osd/ingredient_1_1.bmp",
    /* INGREDIENT_CONE_2        */ "assets/osd/ingredient_1_2.bmp",
    /* INGREDIENT_DOUBLE_CONE_1 */ "assets/osd/ingredient_1_3_icon.bmp",
    /* INGREDIENT_DOUBLE_CONE_2 */ "assets/osd/ingredient_1_4.bmp",
    /* INGREDIENT_SCOOP_1       */ "assets/osd/ingredient_2_1.bmp",
    /* INGREDIENT_SCOOP_2       */ "assets/osd/ingredient_2_2.bmp",
    /* INGREDIENT_SCOOP_3       */ "assets/osd/ingredient_2_3.bmp",
    /* INGREDIENT_SCOOP_4       */ "assets/osd/ingredient_2_4.bmp",
    /* INGREDIENT_COVER_1       */ "assets/osd/ingredient_3_1.bmp",
    /* INGREDIENT_COVER_2       */ "assets/osd/ingredient_3_2.bmp",
    /* INGREDIENT_COVER_3       */ "assets/osd/ingredient_3_3.bmp",
    /* INGREDIENT_COVER_4       */ "assets/osd/ingredient_3_4.bmp",
    /* INGREDIENT_TOPPING_1     */ "assets/osd/ingredient_4_1.bmp",
    /* INGREDIENT_TOPPING_2     */ "assets/osd/ingredient_4_2.bmp",
    /* INGREDIENT_TOPPING_3     */ "assets/osd/ingredient_4_3.bmp",
    /* INGREDIENT_TOPPING_4     */ "assets/osd/ingredient_4_4.bmp",
    /* INGREDIENT_EXTRA_1       */ "assets/osd/ingredient_5_1.bmp",
    /* INGREDIENT_EXTRA_2       */ "assets/osd/ingredient_5_1.bmp",
    /* INGREDIENT_EXTRA_3       */ "assets/osd/ingredient_5_1.bmp",
    /* INGREDIENT_EXTRA_4       */ "assets/osd/ingredient_5_1.bmp",
    /* INGREDIENT__COUNT        */ "",
};

}  // namespace

const int ingredientStackHeight[INGREDIENT_TABLE_SIZE] = {
    /* cones    0..3  */ 12, 12, 12, 4,
    /* scoops   4..7  */ 5,  5,  5,  5,
    /* covers   8..11 */ 5,  5,  5,  5,
    /* toppings 12..15 */ 2, 2,  2,  2,
    /* extras   16..19 */ 0, 0,  0,  0,
    /* count    20    */ 0,
};

const std::string* GetIngredientImages(bool large) {
    return large ? largeImages : normalImages;
}

const std::string* GetOrderIcons() {
    return orderIcons;
}

int GetScoopCapacity(enIngredientType type) {
    return (type == INGREDIENT_DOUBLE_CONE_1 || type == INGREDIENT_DOUBLE_CONE_2) ? 2 : 1;
}
