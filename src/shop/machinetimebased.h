// A machine that needs time: the cone machines bake a cone from nothing, the
// scoop machines put scoops on a cone brought to them. A progress bar runs
// while it works; the finished product then waits on the machine.
//
// Product ownership: the machine owns the product from GiveProduct (or, on a
// cone machine, from the start that creates it) until GetProduct hands it to
// the caller; a machine destroyed while holding one deletes it.
#ifndef DUSKLICK_MACHINETIMEBASED_H
#define DUSKLICK_MACHINETIMEBASED_H

#include "actor.h"
#include "machine.h"

class Product;
class Progressbar;
class Sprite;

class MachineTimeBased : public Machine {
  public:
    // (x, y) is the centre of the machine's picture. Types 0 and 1 are cone
    // machines, 2 and 3 scoop machines.
    MachineTimeBased(SDL_Surface* pScreen, int machineType, int x, int y);

    void update() override;
    void show() override;
    ~MachineTimeBased() override;
    // True when one of the offered types may go on product next (null: no product yet).
    bool canProcessProduct(const Product* product) override;

    bool IsBusy() const;
    bool IsEmpty() const;
    // Takes the product the machine is to work on (null for a new cone). A
    // product the machine cannot work on stays with the caller, and so does
    // any product offered while the machine is busy or still holds one.
    void GiveProduct(Product* product);
    // Starts the work: adds type to the product, creating it on a cone machine.
    void startProcessProduct(enIngredientType type);
    // Starts putting both scoops on the double cone just given, the first
    // chosen at the bottom of the list.
    void startProcessTwoIngredients(enIngredientType last, enIngredientType first);
    // Hands the held product to the caller, who owns it from now on; null when
    // the machine holds none or is still working on it.
    Product* GetProduct();

    // The held product, still owned by the machine; null when empty.
    const Product* PeekProduct() const { return pProduct; }
    const Progressbar* GetProgressbar() const { return pProgressbar; }

    // The machine picture, or its highlight, of a machine type; null for a
    // type that has no time-based machine.
    static const char* ImagePath(int machineType, bool highlight);

    // Frames per progress picture: a product takes 8 x 10 + 1 updates.
    static constexpr int PROCESS_INTERVAL = 10;

  private:
    bool busy = false;
    int processInterval = PROCESS_INTERVAL;
    Sprite* pShapes[PRODUCT_SPRITES] = {};  // the held product, bottom-centred; owned
    Product* pProduct = nullptr;            // owned while held
    Progressbar* pProgressbar = nullptr;    // owned
};

#endif
