/*
 * Builds, judges and draws ice creams held as a bottom-first ingredient list. CreateRandom fills
 * an order by drawing whole recipes until one suits the level, canAddIngredient looks at the top
 * ingredient to decide what may follow, and Compare matches a finished product against an order.
 * The two layout methods load and place sprites that the caller owns. Most rules rest on the list
 * order: the cone is at index 0, and a double cone's scoops are at 1 and 2.
 */
#include "product.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "leveldata.h"
#include "randomseed.h"
#include "sprite.h"
#include "trace.h"

namespace {

const int ORDER_ICON_SPACING = 13;
const int DOUBLE_CONE_SCOOP_OFFSET = 6;

enIngredientType singleCone() {
    return static_cast<enIngredientType>(rand() % 2);
}
enIngredientType doubleCone() {
    return static_cast<enIngredientType>(INGREDIENT_DOUBLE_CONE_1 + rand() % 2);
}
// The remainder gives offsets 0 to 3, so this relies on four scoop values following one another
// from INGREDIENT_SCOOP_1; the cover and topping draws rely on the same layout.
enIngredientType scoop() {
    return static_cast<enIngredientType>(INGREDIENT_SCOOP_1 + rand() % 4);
}
enIngredientType cover() {
    return static_cast<enIngredientType>(INGREDIENT_COVER_1 + rand() % 4);
}
enIngredientType topping() {
    return static_cast<enIngredientType>(INGREDIENT_TOPPING_1 + rand() % 4);
}

// One candidate order of n ingredients. The draws happen in the order
// written: the variant first, then the entries left to right, so that a
// given seed always gives the same order.
std::vector<enIngredientType> drawRecipe(int n) {
    switch (n) {
        case 2: {
            const enIngredientType c = singleCone();
            return {c, scoop()};
        }
        case 3: {
            const int variant = rand() % 3;
            if (variant == 0) {
                const enIngredientType c = singleCone();
                const enIngredientType s = scoop();
                return {c, s, cover()};
            }
            if (variant == 1) {
                const enIngredientType c = singleCone();
                const enIngredientType s = scoop();
                return {c, s, topping()};
            }
            const enIngredientType c = doubleCone();
            const enIngredientType s1 = scoop();
            return {c, s1, scoop()};
        }
        case 4: {
            const int variant = rand() % 3;
            if (variant == 0) {
                const enIngredientType c = singleCone();
                const enIngredientType s = scoop();
                const enIngredientType r = cover();
                return {c, s, r, topping()};
            }
            const enIngredientType c = doubleCone();
            const enIngredientType s1 = scoop();
            const enIngredientType s2 = scoop();
            // Only the chosen branch calls rand(), so either variant uses the same number of
            // draws.
            return {c, s1, s2, variant == 1 ? cover() : topping()};
        }
        // Any size other than 2, 3 or 4 gets the full five-part order.
        default: {
            const enIngredientType c = doubleCone();
            const enIngredientType s1 = scoop();
            const enIngredientType s2 = scoop();
            const enIngredientType r = cover();
            return {c, s1, s2, r, topping()};
        }
    }
}

}  // namespace

Product::Product() = default;

Product::~Product() = default;

void Product::AddIngredient(enIngredientType type) {
    Trace::Format("adding ingredient of type:%d\n", static_cast<int>(type));
    Trace::Format("number of ingredients currently in product: %d\n",
                  static_cast<int>(ingredients.size()));
    ingredients.push_back(type);
    Trace::Line("added ingredient");
}

std::vector<enIngredientType> Product::GetList() const {
    assert(this);
    return ingredients;
}

void Product::CreateRandom(Leveldata* pLeveldata) {
    assert(pLeveldata);
    // Restarts the sequence that the size and every recipe draw below take from, so the same seed
    // and level data lead to the same order.
    srand(RandomSeed::Now());
    const unsigned int mask = pLeveldata->GetMachineMask();
    int numIngredients = pLeveldata->GetOrderDifficultyIndex(rand());
    assert(numIngredients >= 2 && numIngredients <= 5);
    // A drawn size of 5 on a level that allows 3 becomes 3, and drawRecipe then picks among the
    // three-part variants.
    if (numIngredients > pLeveldata->GetMaxIngredients()) {
        numIngredients = pLeveldata->GetMaxIngredients();
    }
    // The level tables always leave a recipe the machines can make once the
    // size is capped, so the loop ends; the bound only guards a broken table.
    const int MAX_TRIES = 100000;
    for (int tries = 0; tries < MAX_TRIES; ++tries) {
        // One unavailable ingredient rejects the whole candidate; the next try draws a new recipe
        // of the same size instead of replacing a single part.
        const std::vector<enIngredientType> candidate = drawRecipe(numIngredients);
        bool available = true;
        for (enIngredientType type : candidate) {
            if (!pLeveldata->IsIngredientAvailable(mask, type)) {
                available = false;
                break;
            }
        }
        if (available) {
            ingredients.insert(ingredients.end(), candidate.begin(), candidate.end());
            return;
        }
    }
    assert(!"no order can be made with this level's machines");
}

// Cone, scoop, cover and extra cost 3, the same as without the extra.
unsigned int Product::CalculatePrice() const {
    assert(this);
    int numIngredients = 0;
    for (enIngredientType type : ingredients) {
        if (type != INGREDIENT_EXTRA_1) {
            ++numIngredients;
        }
    }
    assert(numIngredients >= 2 && numIngredients <= 5);
    return static_cast<unsigned int>(numIngredients);
}

bool Product::Compare(const Product* pOrder) const {
    assert(this);
    assert(pOrder);
    const std::vector<enIngredientType>& p = ingredients;
    const std::vector<enIngredientType>& o = pOrder->ingredients;
    assert(!p.empty());
    Trace::Format("Comparing 2 products. Product1 size: %d, Product2 size: %d\n",
                  static_cast<int>(p.size()), static_cast<int>(o.size()));

    const bool extraOnTop = p.back() == INGREDIENT_EXTRA_1;
    // Differing sizes pass this point only with an extra on top; the last line of the method then
    // settles whether the difference is exactly one.
    if (p.size() != o.size() && !extraOnTop) {
        return false;
    }
    size_t start = 0;
    if (GetScoopCapacity(p[0]) == 2) {
        // The size checks come first because the scoop comparison below reads indexes 1 and 2 of
        // both lists.
        if (p.size() < 3 || o.size() < 3 || p[0] != o[0]) {
            return false;
        }
        // The two scoops of a double cone may come in either order.
        const bool same = p[1] == o[1] && p[2] == o[2];
        const bool swapped = p[1] == o[2] && p[2] == o[1];
        if (!same && !swapped) {
            return false;
        }
        start = 3;
    }
    // A product of 4 offered for an order of 3 is compared over the first 3 entries, leaving its
    // top extra to the final test. With equal sizes, an extra must match the order like anything
    // else.
    const size_t common = p.size() < o.size() ? p.size() : o.size();
    for (size_t i = start; i < common; ++i) {
        if (p[i] != o[i]) {
            return false;
        }
    }
    // One extra on top of an exact product is welcome; nothing else is.
    return p.size() == o.size() || (p.size() == o.size() + 1 && extraOnTop);
}

// Only the top ingredient counts, so the permitted types shrink as the stack grows: cone, scoop,
// cover, topping, extra. Cover and topping may be skipped, but nothing goes back a step, and an
// extra ends the product.
bool Product::canAddIngredient(const Product* product, enIngredientType type) {
    Trace::Line("product->canAddIngredient... Checking...");
    const unsigned int t = static_cast<unsigned int>(type);
    if (!product || product->ingredients.empty()) {
        return isCone(t);
    }
    const unsigned int last = static_cast<unsigned int>(product->ingredients.back());
    if (isCone(last)) {
        return isScoop(t);
    }
    // The second scoop of a double cone comes with the first, never after it.
    if (isScoop(last)) {
        // This holds for a double cone too: MachineTimeBased::startProcessTwoIngredients appends
        // both scoops directly, without asking here in between.
        return isCover(t) || isTopping(t) || isExtra(t);
    }
    if (isCover(last)) {
        return isTopping(t) || isExtra(t);
    }
    if (isTopping(last)) {
        return isExtra(t);
    }
    return false;
}

void Product::SetShapes(Sprite** pSprites, int x, int y) const {
    Trace::Line("going to set product shapes in Product::SetShapes()...");
    assert(this);
    assert(pSprites);
    const int count = static_cast<int>(ingredients.size());
    assert(count <= PRODUCT_SPRITES);
    Trace::Format("asserted, number of ingredients: %d\n", count);

    // Tracks which scoop of a double cone is expected next. With a single cone it stays NONE, so
    // its scoop is centred and raises the stack at once.
    enum Pending { NONE, FIRST_SCOOP, SECOND_SCOOP };
    Pending pending = NONE;
    bool useLarge = false;
    int dy = 0;
    for (int i = 0; i < count; ++i) {
        Trace::Line("in the for loop...");
        const enIngredientType type = ingredients[i];
        int dx = 0;
        if (isDoubleCone(type)) {
            pending = FIRST_SCOOP;
        } else if (pending == FIRST_SCOOP && isScoop(type)) {
            // The first scoop of a double cone sits left and does not raise the stack...
            dx = -DOUBLE_CONE_SCOOP_OFFSET;
            pending = SECOND_SCOOP;
        } else if (pending == SECOND_SCOOP && isScoop(type)) {
            // ...the second sits right at the same height; what follows is drawn wide.
            dx = DOUBLE_CONE_SCOOP_OFFSET;
            // Set before the image is loaded below, so the second scoop itself already comes from
            // the large set.
            useLarge = true;
            pending = NONE;
        }
        Trace::Line("setting product shape position...");
        pSprites[i]->SetPosition(x + dx, y + dy);
        Trace::Line("setting shape resource...");
        const unsigned int index = static_cast<unsigned int>(type);
        assert(index < INGREDIENT_TABLE_SIZE);
        pSprites[i]->LoadImage(GetIngredientImages(useLarge)[index]);
        // Screen y grows downwards, so dy falls as the stack rises. If a double cone is 20 high
        // and its second scoop 10, both scoops sit at -20 and the next ingredient at -30.
        if (pending != SECOND_SCOOP) {
            dy -= ingredientStackHeight[index];
        }
        pSprites[i]->Show();
    }
    Trace::Line("after first for loop...");
    // The same sprites are reused between calls, so a shorter product must hide what a taller one
    // left showing.
    for (int i = count; i < PRODUCT_SPRITES; ++i) {
        pSprites[i]->Hide();
    }
    Trace::Line("end of Product::setShapes()");
}

void Product::SetOrderShapes(Sprite** pSprites, int x, int y) const {
    assert(this);
    assert(pSprites);
    const int count = static_cast<int>(ingredients.size());
    assert(count <= PRODUCT_SPRITES);
    const std::string* images = GetOrderIcons();
    for (int i = 0; i < count; ++i) {
        const unsigned int index = static_cast<unsigned int>(ingredients[i]);
        assert(index < INGREDIENT_TABLE_SIZE);
        pSprites[i]->LoadImage(images[index]);
    }
    // Multiplying before dividing loses at most half a pixel. For 3 icons around x = 100, 39 / 2
    // gives 19, so they stand at 81, 94 and 107.
    const int left = x - ORDER_ICON_SPACING * count / 2;
    for (int i = 0; i < count; ++i) {
        pSprites[i]->SetPosition(left + ORDER_ICON_SPACING * i, y);
        pSprites[i]->Show();
    }
    for (int i = count; i < PRODUCT_SPRITES; ++i) {
        pSprites[i]->Hide();
    }
}
