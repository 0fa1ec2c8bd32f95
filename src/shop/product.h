// An ice cream as a list of ingredients, bottom (the cone) first: both a
// customer's order and what the player builds.
//
// Who owns a product: exactly one holder at a time keeps its pointer and is
// the one to delete it.
// - A customer owns its order from Customer::TakeOrder until the customer is
//   destroyed. The product offered to a customer stays with the caller.
// - A cone machine creates the product the player builds and owns it while
//   baking and holding it; MachineTimeBased::GetProduct hands it to the caller.
// - The player owns the product in its hands; Player::TakeProduct hands it to
//   the caller, who gives it to a scoop machine (which then owns it), keeps it
//   for the player again, or deletes it (accepted by a customer, thrown away).
// - Instant machines never own a product: their ingredient is added to the
//   product in the player's hands.
// - The selector only shows a product; it never deletes one.
#ifndef DUSKLICK_PRODUCT_H
#define DUSKLICK_PRODUCT_H

#include <vector>

#include "ingredient.h"

class Leveldata;
class Sprite;

// Products are drawn with this many sprites: five ingredients and the extra.
const int PRODUCT_SPRITES = 6;

class Product {
  public:
    Product();
    virtual ~Product();

    // Appends an ingredient without checking; ask canAddIngredient first.
    void AddIngredient(enIngredientType type);
    std::vector<enIngredientType> GetList() const;
    // Appends a random order that the level's machines can make.
    void CreateRandom(Leveldata* pLeveldata);
    // The price: one unit per ingredient other than the extra.
    unsigned int CalculatePrice() const;
    // Whether this product, offered to a customer, is what pOrder asks for.
    bool Compare(const Product* pOrder) const;
    // Whether type may be added on top of product (null: an empty product).
    static bool canAddIngredient(const Product* product, enIngredientType type);

    // Lays the product out as one stacked ice cream whose cone's bottom centre
    // is (x, y); the caller's six sprites are anchored bottom-centre.
    void SetShapes(Sprite** pSprites, int x, int y) const;
    // Lays the product out as a centred row of icons, 13 pixels apart.
    void SetOrderShapes(Sprite** pSprites, int x, int y) const;

  private:
    std::vector<enIngredientType> ingredients;
};

#endif
