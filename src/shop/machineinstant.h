// A machine that adds its ingredient at once to the product in the player's
// hands: the cover, topping and extra machines. It never holds a product.
#ifndef DUSKLICK_MACHINEINSTANT_H
#define DUSKLICK_MACHINEINSTANT_H

#include "actor.h"
#include "machine.h"

class MachineInstant : public Machine {
  public:
    // (x, y) is the centre of the machine's picture. Types 4 (cover), 5
    // (topping) and 6 (extra); any other type has no pictures.
    MachineInstant(SDL_Surface* pScreen, int machineType, int x, int y);

    void update() override;
    ~MachineInstant() override;
    // True when one of the offered types may go on product next.
    bool canProcessProduct(const Product* product) override;

    // The extra machine adds its first option without opening the selector.
    bool AddsAtOnce() const { return addsAtOnce; }

    // The machine picture, or its highlight, of a machine type; null for a
    // type that has no instant machine.
    static const char* ImagePath(int machineType, bool highlight);

  private:
    bool addsAtOnce;
};

#endif
