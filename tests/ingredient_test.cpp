/*
 * Pins the ingredient lookups, indexed by ingredient type, to fixed values: scoops per type, the
 * two picture tables and the stack heights.
 */
#include "ingredient.h"

#include <gtest/gtest.h>

namespace {

TEST(Ingredient, ScoopCapacity) {
    // 65535 lies beyond the listed types and must still give 1, so the lookup needs a default for
    // unknown values.
    const int ones[] = {0, 1, 4, 7, 8, 12, 16, 19, 20, 65535};
    for (int type : ones) {
        EXPECT_EQ(GetScoopCapacity(static_cast<enIngredientType>(type)), 1) << type;
    }
    EXPECT_EQ(GetScoopCapacity(INGREDIENT_DOUBLE_CONE_1), 2);
    EXPECT_EQ(GetScoopCapacity(INGREDIENT_DOUBLE_CONE_2), 2);
}

TEST(Ingredient, PictureTablesDifferOnlyInTheCovers) {
    const std::string* normal = GetIngredientImages(false);
    const std::string* large = GetIngredientImages(true);
    for (int type = 0; type < INGREDIENT_TABLE_SIZE; ++type) {
        const bool cover = type >= INGREDIENT_COVER_1 && type <= INGREDIENT_COVER_4;
        // Fails both ways: for a cover without a picture of its own in the large table, and for
        // another type whose two pictures differ.
        EXPECT_EQ(normal[type] != large[type], cover) << type;
    }
    EXPECT_EQ(normal[10], "assets/osd/ingredient_3_3.bmp");
    EXPECT_EQ(large[10], "assets/osd/ingredient_3_3_large.bmp");
    EXPECT_EQ(normal[0], "assets/osd/ingredient_1_1.bmp");
    EXPECT_EQ(normal[7], "assets/osd/ingredient_2_4.bmp");
    EXPECT_EQ(normal[12], large[12]);
    EXPECT_EQ(normal[15], "assets/osd/ingredient_4_4.bmp");
    for (int extra = INGREDIENT_EXTRA_1; extra <= INGREDIENT_EXTRA_4; ++extra) {
        EXPECT_EQ(normal[extra], "assets/osd/ingredient_5_1.bmp");
        EXPECT_EQ(large[extra], "assets/osd/ingredient_5_1.bmp");
    }
    EXPECT_EQ(normal[INGREDIENT__COUNT], "");
    EXPECT_EQ(large[INGREDIENT__COUNT], "");
}

TEST(Ingredient, StackHeights) {
    // Entries are in type order. If the table grows, types not listed here are expected to be 0.
    const int expected[INGREDIENT_TABLE_SIZE] = {12, 12, 12, 4, 5, 5, 5, 5, 5, 5, 5,
                                                 5,  2,  2,  2, 2, 0, 0, 0, 0, 0};
    for (int type = 0; type < INGREDIENT_TABLE_SIZE; ++type) {
        EXPECT_EQ(ingredientStackHeight[type], expected[type]) << type;
    }
}

}  // namespace
