// What the two kinds of machine share: their two pictures and how they are
// drawn and highlighted, the ingredient types they offer and their machine type.
#ifndef DUSKLICK_MACHINE_H
#define DUSKLICK_MACHINE_H

#include <vector>

#include "actor.h"
#include "ingredient.h"
#include "product.h"
#include "sprite.h"

// The machine constructors' type argument. 1 is treated like 0 and 3 like 2.
enum MachineType {
    MACHINE_TYPE_CONE = 0,
    MACHINE_TYPE_SCOOP = 2,
    MACHINE_TYPE_COVER = 4,
    MACHINE_TYPE_TOPPING = 5,
    MACHINE_TYPE_EXTRA = 6,
};

// The time-based kinds each answer to two type numbers.
inline bool isConeMachine(int machineType) {
    return machineType == MACHINE_TYPE_CONE || machineType == MACHINE_TYPE_CONE + 1;
}
inline bool isScoopMachine(int machineType) {
    return machineType == MACHINE_TYPE_SCOOP || machineType == MACHINE_TYPE_SCOOP + 1;
}

class Machine : public Actor {
  public:
    Machine(SDL_Surface* pScreen, int x, int y, ActorType actorType, int machineType)
        : Actor(pScreen, x, y, actorType), machineType(machineType) {}

    // The machine's picture, and over it the highlight while the cursor is
    // on the machine; a time-based machine draws its work on top.
    void show() override;
    void highlight() override;
    void dehighlight() override;
    // A copy of the offered types, in the order they were added.
    virtual std::vector<enIngredientType> getOptions() const { return options; }
    // Whether the machine can do anything with product (null: no product yet).
    // Each machine answers with anyOptionFits after its own diagnostic.
    virtual bool canProcessProduct(const Product* product) {
        (void)product;
        return false;
    }
    virtual void addOption(enIngredientType type) { options.push_back(type); }
    ~Machine() override {
        delete pSprite;
        delete pHighlightSprite;
    }

    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    int GetMachineType() const { return machineType; }
    bool IsHighlighted() const { return highlighted; }

  protected:
    // True when at least one offered type may go on the product next.
    bool anyOptionFits(const Product* product) const {
        for (enIngredientType type : options) {
            if (Product::canAddIngredient(product, type)) {
                return true;
            }
        }
        return false;
    }

    // Both made by the machine class's constructor, freed here.
    Sprite* pSprite = nullptr;           // ANCHOR_CENTER at the place
    Sprite* pHighlightSprite = nullptr;  // laid over the machine while the cursor is on it
    std::vector<enIngredientType> options;
    bool highlighted = false;
    int machineType;
};

#endif
