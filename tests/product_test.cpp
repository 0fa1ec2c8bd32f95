/*
 * Checks how products are built, matched against an order, priced, extended and laid out as
 * sprites, and what random orders look like on each level. Products are mostly built from plain
 * ingredient numbers through MakeProduct and held against expected results. The random-order tests
 * depend on static state, the seed source and the current level, which the base fixture clears
 * after each test. The drawing tests work in a temporary folder holding pictures of distinct
 * widths, so the width of a sprite's surface gives away its file.
 */
#include "product.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "countingseed.h"
#include "leveldata.h"
#include "randomseed.h"
#include "sprite.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

// The diagnostics are part of the game's output but would drown the test log.
class ProductTest : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::CaptureTrace(); }
    // Ends the capture begun in SetUp and drops its text. Seed source and level data are static,
    // so whatever a test set would otherwise carry over into the next one.
    void TearDown() override {
        testsupport::TakeTrace();
        RandomSeed::SetSource(nullptr);
        Leveldata::Reset();
    }
};

TEST_F(ProductTest, AddAndList) {
    // MakeProduct takes enum values as plain numbers and keeps their order: 2, 4, 5 are the first
    // double cone and the first two scoops.
    auto product = MakeProduct({2, 4, 5});
    const std::vector<enIngredientType> expected = {INGREDIENT_DOUBLE_CONE_1, INGREDIENT_SCOOP_1,
                                                    INGREDIENT_SCOOP_2};
    EXPECT_EQ(product->GetList(), expected);
    EXPECT_TRUE(Product().GetList().empty());
}

// The two sides are not interchangeable: an additional entry is accepted only on the offered one,
// as with {0, 4, 16} for the order {0, 4}.
struct CompareCase {
    std::vector<int> offered;
    std::vector<int> order;
    bool match;
};

TEST_F(ProductTest, Compare) {
    // Numbers run in groups of four: 0 and 1 are single cones, 2 and 3 double cones, 4 to 7
    // scoops, 8 to 11 covers, 12 to 15 toppings, and from 16 on extras.
    const CompareCase cases[] = {
        {{0, 4}, {0, 4}, true},
        {{0, 4, 16}, {0, 4}, true},  // an extra on top is welcome
        {{0, 16}, {0, 4}, false},    // an extra in place of an item never
        {{0, 4, 16}, {0, 4, 8}, false},
        {{2, 5, 4, 8}, {2, 4, 5, 8}, true},  // scoops of a double cone in either order
        {{2, 4, 5, 8}, {2, 4, 5, 8}, true},
        {{2, 5, 4, 8}, {3, 4, 5, 8}, false},
        {{0, 4, 8, 12}, {0, 4, 12, 8}, false},  // on a single cone the order counts
        {{0, 4}, {0, 5}, false},
        {{1, 4}, {0, 4}, false},
        {{0, 4}, {0, 4, 8}, false},       // something missing
        {{0, 4, 8}, {0, 4}, false},       // something more that is not the extra
        {{0, 4, 16, 16}, {0, 4}, false},  // one extra only
        {{2, 4, 5, 16}, {2, 5, 4}, true},
        {{2, 4, 4}, {2, 4, 5}, false},
        {{2, 4}, {2, 4, 5}, false},  // half a double cone
        {{2, 16}, {2, 4}, false},
        {{3, 6, 7, 11, 15}, {3, 7, 6, 11, 15}, true},
        {{3, 6, 7, 11, 15}, {3, 7, 6, 11, 14}, false},
        {{0, 4, 17}, {0, 4}, false},  // only the first extra tips
    };
    for (const CompareCase& c : cases) {
        auto offered = MakeProduct(c.offered);
        auto order = MakeProduct(c.order);
        EXPECT_EQ(offered->Compare(order.get()), c.match)
            << ::testing::PrintToString(offered->GetList()) << " vs "
            << ::testing::PrintToString(order->GetList());
    }
}

TEST_F(ProductTest, ComparePrintsBothSizes) {
    // Capturing restarts after both products exist, so that the text compared below can only come
    // from Compare.
    testsupport::TakeTrace();
    auto offered = MakeProduct({0, 4, 16});
    auto order = MakeProduct({0, 4});
    testsupport::CaptureTrace();
    offered->Compare(order.get());
    // Product1 is the product Compare is called on, and its extra counts towards the size: three
    // entries against two.
    EXPECT_EQ(testsupport::TakeTrace(),
              "Comparing 2 products. Product1 size: 3, Product2 size: 2\n");
    // TearDown takes a trace, so one has to be running again by then.
    testsupport::CaptureTrace();
}

TEST_F(ProductTest, Price) {
    // The expected price is one per ingredient with the extra left out: {2, 4, 5, 8, 12, 16} has
    // six entries and costs 5.
    const std::pair<std::vector<int>, unsigned int> cases[] = {
        {{0, 4}, 2u},     {{0, 4, 16}, 2u}, {{2, 4, 5, 8, 12}, 5u}, {{2, 4, 5, 8, 12, 16}, 5u},
        {{1, 6, 10}, 3u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeProduct(c.first)->CalculatePrice(), c.second);
    }
}

TEST_F(ProductTest, WhatMayBeAddedNext) {
    struct Case {
        std::vector<int> product;
        std::vector<int> accepted;  // of the types 0..20 and NO_INGREDIENT
    };
    const std::vector<int> cones = {0, 1, 2, 3};
    // Cover and topping may be skipped but not added afterwards: {0, 4, 12} has a topping and no
    // cover, and takes only extras. Once an extra is on, nothing more fits.
    const Case cases[] = {
        {{}, cones},
        {{0}, {4, 5, 6, 7}},
        {{3}, {4, 5, 6, 7}},
        {{0, 4}, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {{2, 4, 5}, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {{0, 4, 8}, {12, 13, 14, 15, 16, 17, 18, 19}},
        {{0, 4, 12}, {16, 17, 18, 19}},
        {{0, 4, 16}, {}},
        {{0, 4, 8, 12, 16}, {}},
    };
    for (const Case& c : cases) {
        auto product = MakeProduct(c.product);
        std::vector<int> accepted;
        // The upper bound is included on purpose: the count itself is tried as a type and, being
        // in no accepted list, must be refused.
        for (int type = 0; type <= INGREDIENT__COUNT; ++type) {
            if (Product::canAddIngredient(product.get(), static_cast<enIngredientType>(type))) {
                accepted.push_back(type);
            }
        }
        EXPECT_FALSE(Product::canAddIngredient(product.get(), NO_INGREDIENT));
        EXPECT_EQ(accepted, c.accepted) << ::testing::PrintToString(product->GetList());
    }
    // No product at all is an empty one.
    EXPECT_TRUE(Product::canAddIngredient(nullptr, INGREDIENT_CONE_1));
    EXPECT_TRUE(Product::canAddIngredient(nullptr, INGREDIENT_DOUBLE_CONE_2));
    EXPECT_FALSE(Product::canAddIngredient(nullptr, INGREDIENT_SCOOP_1));
}

// Checks the shape of an order: one cone, one scoop on a single cone or two
// on a double cone, then at most a cover, then at most a topping, no extra.
::testing::AssertionResult WellFormedOrder(const std::vector<enIngredientType>& order) {
    // The smallest order is a cone with one scoop; the largest is a double cone, two scoops, a
    // cover and a topping, which makes 5.
    if (order.size() < 2 || order.size() > 5) {
        return ::testing::AssertionFailure() << "size " << order.size();
    }
    const int cone = order[0];
    if (cone > 3) {
        return ::testing::AssertionFailure() << "no cone first";
    }
    const size_t scoops = GetScoopCapacity(order[0]);
    size_t i = 1;
    // Leaves i on the first entry after the scoops. The size test has to come before order[i] is
    // read, as a double cone may be followed by a single entry.
    for (; i <= scoops; ++i) {
        if (i >= order.size() || order[i] < 4 || order[i] > 7) {
            return ::testing::AssertionFailure() << "missing scoop at " << i;
        }
    }
    if (i < order.size() && order[i] >= 8 && order[i] <= 11) {
        ++i;
    }
    if (i < order.size() && order[i] >= 12 && order[i] <= 15) {
        ++i;
    }
    // Anything left over is a repeat, an extra or an entry out of order. For {0, 4, 12, 8} the
    // cover step finds 12 and passes, the topping step moves i to 3, and the 8 remains.
    if (i != order.size()) {
        return ::testing::AssertionFailure() << "unexpected entry " << order[i];
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ProductTest, RandomOrdersFitTheLevel) {
    // One seed value gives one order, as OrdersInTheSameSecondAreAlike checks, so varied draws
    // need a source that moves on.
    harness::CountSeedsFrom(0);
    for (int row = 0; row < dataLevelInfo.numLevels; ++row) {
        // Has to exist before the static Leveldata queries below, which name no row and answer for
        // the current level.
        Leveldata level(row);
        const LevelDef* def = Leveldata::GetLevel();
        std::set<size_t> sizes;
        for (int draw = 0; draw < 300; ++draw) {
            Product order;
            order.CreateRandom(&level);
            const std::vector<enIngredientType> list = order.GetList();
            ASSERT_TRUE(WellFormedOrder(list)) << "row " << row;
            sizes.insert(list.size());
            ASSERT_LE(static_cast<int>(list.size()), Leveldata::GetMaxIngredients());
            for (enIngredientType type : list) {
                ASSERT_TRUE(Leveldata::IsIngredientAvailable(Leveldata::GetMachineMask(), type))
                    << "row " << row << " type " << type;
            }
        }
        // Every size drawn had a weight (or is the cap of a larger one).
        for (size_t size : sizes) {
            // Entry 0 holds the weight of orders with two ingredients, so sizes 2 to 5 read
            // entries 0 to 3. WellFormedOrder has already ruled out smaller sizes, for which the
            // unsigned subtraction would wrap.
            const bool weighted = def->pOrderDefs[size - 2].freq > 0;
            const bool capped = static_cast<int>(size) == Leveldata::GetMaxIngredients();
            EXPECT_TRUE(weighted || capped) << "row " << row << " size " << size;
        }
    }
}

TEST_F(ProductTest, EarlyLevelsOrderOnlyWhatTheShopHas) {
    harness::CountSeedsFrom(0);
    {
        // Each block ends the life of its level before the next one is created.
        Leveldata level(0);
        for (int draw = 0; draw < 200; ++draw) {
            Product order;
            order.CreateRandom(&level);
            const auto list = order.GetList();
            ASSERT_EQ(list.size(), 2u);
            EXPECT_LE(list[0], 1);
            EXPECT_TRUE(list[1] == 4 || list[1] == 5);
        }
    }
    {
        Leveldata level(4);
        std::set<int> seen;
        for (int draw = 0; draw < 300; ++draw) {
            Product order;
            order.CreateRandom(&level);
            const auto list = order.GetList();
            ASSERT_EQ(list.size(), 3u);
            EXPECT_LE(list[0], 1);
            EXPECT_TRUE(list[1] >= 4 && list[1] <= 6);
            EXPECT_TRUE(list[2] >= 8 && list[2] <= 10) << list[2];
            seen.insert(list.begin(), list.end());
        }
        // Every variant on offer turns up sooner or later.
        EXPECT_EQ(seen, (std::set<int>{0, 1, 4, 5, 6, 8, 9, 10}));
    }
}

TEST_F(ProductTest, OrdersInTheSameSecondAreAlike) {
    // With a constant seed the second order must repeat the first, so CreateRandom may not depend
    // on what an earlier call left behind.
    RandomSeed::SetSource([]() { return 1234u; });
    Leveldata level(15);
    Product first, second;
    first.CreateRandom(&level);
    second.CreateRandom(&level);
    EXPECT_EQ(first.GetList(), second.GetList());
}

// Pictures with sizes that tell which file a sprite loaded.
class ProductShapesTest : public ProductTest {
  protected:
    void SetUp() override {
        // The base part starts the trace capture that the inherited TearDown ends.
        ProductTest::SetUp();
        std::filesystem::create_directories(dir.Path() + "/assets/osd");
        int width = 3;
        for (bool large : {false, true}) {
            const std::string* images = GetIngredientImages(large);
            for (int type = 0; type < INGREDIENT__COUNT; ++type) {
                // Tested with count because operator[] would insert the name. A picture found in
                // both the normal and the large list keeps its first width and is written once.
                if (widths.count(images[type]) == 0) {
                    widths[images[type]] = width;
                    WriteBmp(dir.Path() + "/" + images[type], width, 4,
                             [](int, int) { return 0x336699u; });
                    ++width;
                }
            }
        }
        for (auto& sprite : sprites) {
            sprite = std::make_unique<Sprite>();
            sprite->SetAnchor(ANCHOR_BOTTOM_CENTER);
            // Starting hidden means that a visible sprite was shown by the call under test.
            sprite->Hide();
            // The layout calls take an array of raw pointers; the sprites stay owned by the
            // fixture.
            pointers.push_back(sprite.get());
        }
    }

    // Where each sprite stands and which file it shows.
    void Expect(int i, int x, int y, const std::string& picture, bool visible = true) {
        Sprite* sprite = sprites[i].get();
        EXPECT_EQ(sprite->IsVisible(), visible) << "sprite " << i;
        // Position and picture of a hidden sprite are not checked, so callers pass placeholders
        // for them.
        if (!visible) {
            return;
        }
        EXPECT_EQ(sprite->GetX(), x) << "sprite " << i;
        EXPECT_EQ(sprite->GetY(), y) << "sprite " << i;
        ASSERT_NE(sprite->GetSurface(), nullptr) << "sprite " << i;
        // An unknown path reads as width 0, which no picture has, so a misspelt name fails here.
        EXPECT_EQ(sprite->GetSurface()->w, widths[picture]) << "sprite " << i << " " << picture;
    }

    // Declaration order matters: there is initialised from dir, and destruction in reverse ends
    // the sprites before the screen and the directory change before the folder.
    ScopedScreen screen;
    TempDir dir;
    ScopedChdir there{dir.Path()};
    std::map<std::string, int> widths;
    std::unique_ptr<Sprite> sprites[PRODUCT_SPRITES];
    std::vector<Sprite*> pointers;
};

TEST_F(ProductShapesTest, DoubleConeStack) {
    auto product = MakeProduct({2, 4, 5, 8, 12});
    // Both scoops sit 12 above the cone's foot and 6 to either side. Cover and topping follow in
    // steps of 5, and the double cone gets the large cover.
    product->SetShapes(pointers.data(), 160, 157);
    Expect(0, 160, 157, "assets/osd/ingredient_1_3.bmp");
    Expect(1, 154, 145, "assets/osd/ingredient_2_1.bmp");
    Expect(2, 166, 145, "assets/osd/ingredient_2_2.bmp");
    Expect(3, 160, 140, "assets/osd/ingredient_3_1_large.bmp");
    Expect(4, 160, 135, "assets/osd/ingredient_4_1.bmp");
    Expect(5, 0, 0, "", false);
}

TEST_F(ProductShapesTest, LowDoubleConeAndSingleCone) {
    auto low = MakeProduct({3, 6, 7});
    // On this cone the scoops sit only 4 above the foot, 96 instead of 88.
    low->SetShapes(pointers.data(), 100, 100);
    Expect(0, 100, 100, "assets/osd/ingredient_1_4.bmp");
    Expect(1, 94, 96, "assets/osd/ingredient_2_3.bmp");
    Expect(2, 106, 96, "assets/osd/ingredient_2_4.bmp");
    Expect(3, 0, 0, "", false);

    // Sprites left over from a bigger product are hidden again.
    auto single = MakeProduct({1, 5, 9, 13, 16});
    single->SetShapes(pointers.data(), 185, 132);
    Expect(0, 185, 132, "assets/osd/ingredient_1_2.bmp");
    Expect(1, 185, 120, "assets/osd/ingredient_2_2.bmp");
    Expect(2, 185, 115, "assets/osd/ingredient_3_2.bmp");  // small cover on a single cone
    Expect(3, 185, 110, "assets/osd/ingredient_4_2.bmp");
    Expect(4, 185, 108, "assets/osd/ingredient_5_1.bmp");
    Expect(5, 0, 0, "", false);
}

TEST_F(ProductShapesTest, OrderIconsInACentredRow) {
    auto three = MakeProduct({0, 4, 8});
    // Icons are 13 apart and the row starts at x - count * 13 / 2 in whole numbers: 100 - 19 = 81
    // for three.
    three->SetOrderShapes(pointers.data(), 100, 50);
    Expect(0, 81, 50, "assets/osd/ingredient_1_1.bmp");
    Expect(1, 94, 50, "assets/osd/ingredient_2_1.bmp");
    Expect(2, 107, 50, "assets/osd/ingredient_3_1.bmp");
    Expect(3, 0, 0, "", false);

    auto two = MakeProduct({2, 4, 5, 9});  // icons use the normal pictures even on a double cone
    two->SetOrderShapes(pointers.data(), 100, 50);
    // Four icons start at 100 - 26 = 74, which puts the last at 74 + 39 = 113.
    Expect(3, 113, 50, "assets/osd/ingredient_3_2.bmp");

    auto pair = MakeProduct({1, 7});
    pair->SetOrderShapes(pointers.data(), 100, 50);
    Expect(0, 87, 50, "assets/osd/ingredient_1_2.bmp");
    Expect(1, 100, 50, "assets/osd/ingredient_2_4.bmp");
    Expect(2, 0, 0, "", false);
}

using ProductDeathTest = ProductTest;

// gtest runs suites whose names end in DeathTest ahead of the others, hence the alias. Each
// statement dies in a child process, so order and empty remain usable here.
TEST_F(ProductDeathTest, Invariants) {
    auto order = MakeProduct({0, 4});
    Product empty;
    EXPECT_DEATH(empty.Compare(order.get()), "");
    EXPECT_DEATH(order->Compare(nullptr), "pOrder");
    // A lone cone is one ingredient, just below the lower bound.
    EXPECT_DEATH(MakeProduct({0})->CalculatePrice(), "numIngredients >= 2 && numIngredients <= 5");
}

}  // namespace
