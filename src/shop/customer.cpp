/*
 * Carries one customer from arrival to departure as a state machine that update advances by one
 * step per frame. The walk-in ends in waiting, where a frame counter drains through the happy,
 * normal and angry stages; TakeOrder creates the order and fills the bubble, and GiveProduct
 * compares an offered product with it. A match or the end of the angry stage turns the customer
 * away, after which update sets leaving and finally finished, the signal for the engine to delete
 * it. Mood only selects among pictures loaded in the constructor.
 */
#include "customer.h"

#include <cassert>
#include <climits>
#include <cstdio>

#include "soundplayer.h"
#include "tablerows.h"
#include "trace.h"

namespace {

// Row = CustomerType, column = CustomerMood.
const char* const customerImageNames[CUSTOMER_TYPE_COUNT][MOOD__COUNT] = {
    // CUSTOMER_TYPE_1
    {"assets/osd/customer1_happy.bmp", "assets/osd/customer1_normal.bmp",
     "assets/osd/customer1_angry.bmp"},
    // CUSTOMER_TYPE_2
    {"assets/osd/customer2_happy.bmp", "assets/osd/customer2_normal.bmp",
     "assets/osd/customer2_angry.bmp"},
    // CUSTOMER_TYPE_3
    {"assets/osd/customer3_happy.bmp", "assets/osd/customer3_normal.bmp",
     "assets/osd/customer3_angry.bmp"},
    // CUSTOMER_TYPE_4
    {"assets/osd/customer4_happy.bmp", "assets/osd/customer4_normal.bmp",
     "assets/osd/customer4_angry.bmp"},
    // CUSTOMER_TYPE_5
    {"assets/osd/customer5_happy.bmp", "assets/osd/customer5_normal.bmp",
     "assets/osd/customer5_angry.bmp"},
};

// Row = CustomerType.
const char* const customerHighlightImageNames[CUSTOMER_TYPE_COUNT] = {
    /* CUSTOMER_TYPE_1 */ "assets/osd/customer1_highlight.bmp",
    /* CUSTOMER_TYPE_2 */ "assets/osd/customer2_highlight.bmp",
    /* CUSTOMER_TYPE_3 */ "assets/osd/customer3_highlight.bmp",
    /* CUSTOMER_TYPE_4 */ "assets/osd/customer4_highlight.bmp",
    /* CUSTOMER_TYPE_5 */ "assets/osd/customer5_highlight.bmp",
};

// The bubble leans towards the middle of the counter so that it stays on
// screen at the outer places. Row = bubbleSide.
struct BubblePlacement {
    int bubbleSide;
    // Rows must ascend in this value, because BubbleSideFor keeps the last row whose limit x has
    // reached.
    int lowestX;  // the first x that sits on this side
    int offset;   // of the bubble and the icons from the customer's x
    const char* picture;
};

// INT_MIN in the first row makes it match every x, so a side is always found.
constexpr BubblePlacement bubblePlacements[BUBBLE_SIDE_COUNT] = {
    {0, INT_MIN, -22, "assets/osd/speech_bubble_left_1.bmp"},
    {1, 96, -8, "assets/osd/speech_bubble_left_1.bmp"},
    {2, 160, +8, "assets/osd/speech_bubble_right_1.bmp"},
    {3, 201, +22, "assets/osd/speech_bubble_right_1.bmp"},
};

// The side number doubles as the index into the table in the constructor, BubbleOffset and
// BubbleImagePath, so a row out of place would pair a side with another side's offset and picture.
static_assert(RowsInOrder(bubblePlacements, &BubblePlacement::bubbleSide),
              "bubble rows must follow bubbleSide");

// The longest order has five entries; the sixth icon is never needed.
const int ORDER_ICONS_DRAWN = 5;

}  // namespace

Customer::Customer(CustomerType customerType, SDL_Surface* pScreen, Soundplayer* pSoundplayer,
                   int x, int y, int patience, int patienceCount)
    : Actor(pScreen, x, y, ACTOR_CUSTOMER),
      customerType(customerType),
      mood(MOOD_HAPPY),
      state(CUSTOMER_WALKING_IN),
      patienceLeft(0),
      pSprite(nullptr),
      pBubbleSprite(nullptr),
      pHighlightSprite(nullptr),
      walkCounter(WALK_START),
      bubbleSide(0),
      ordered(false),
      pOrder(nullptr),
      pSoundplayer(pSoundplayer) {
    assert(customerType >= 0 && customerType < CUSTOMER_TYPE_COUNT);
    assert(patienceCount == 3);
    // The parameter patience hides the member array of the same name, hence this->. The seconds
    // become frames here, and all three stages get the same length.
    for (int& stage : this->patience) {
        stage = patience * FRAMES_PER_SECOND;
    }
    patienceLeft = this->patience[MOOD_HAPPY];

    // The side is fixed for the customer's whole stay. At x 237 it is 3, so the bubble is centred
    // at 237 + 22 = 259; at x 70 it is 0 and the centre is 48.
    bubbleSide = BubbleSideFor(x);
    pBubbleSprite = new Sprite(bubblePlacements[bubbleSide].picture, ANCHOR_BOTTOM_CENTER,
                               x + BubbleOffset(bubbleSide), y - BUBBLE_RAISE);

    for (int m = 0; m < MOOD__COUNT; ++m) {
        pMoodSprites[m] =
            new Sprite(customerImageNames[customerType][m], ANCHOR_BOTTOM_CENTER, x, y);
    }
    // Only an alias into pMoodSprites, so it can be set only after the loop has filled that array.
    pSprite = pMoodSprites[MOOD_HAPPY];
    pHighlightSprite =
        new Sprite(customerHighlightImageNames[customerType], ANCHOR_BOTTOM_CENTER, x, y);

    // The icons exist from the start but stay empty and hidden until TakeOrder hands them to the
    // order, so show can draw them without checking for null.
    for (Sprite*& shape : pShapes) {
        shape = new Sprite();
        shape->SetAnchor(ANCHOR_MIDDLE_LEFT);
        shape->Hide();
    }
    pBubbleSprite->Hide();
    pHighlightSprite->Hide();
}

// pSprite is not deleted because it points at one of the mood sprites freed in the loop. pOrder
// may still be null if no order was taken, which delete accepts.
Customer::~Customer() {
    for (Sprite* picture : pMoodSprites) {
        delete picture;
    }
    delete pBubbleSprite;
    delete pHighlightSprite;
    for (Sprite* shape : pShapes) {
        delete shape;
    }
    delete pOrder;
}

void Customer::update() {
    assert(this);
    switch (state) {
        case CUSTOMER_WALKING_IN:
            // From 45 in steps of 4, eleven frames reach 1 and the twelfth would give -3, so the
            // counter is clamped to 0.
            walkCounter -= WALK_STEP;
            if (walkCounter <= 0) {
                walkCounter = 0;
                state = CUSTOMER_WAITING_TO_ORDER;
            }
            break;
        case CUSTOMER_WAITING_TO_ORDER:
        case CUSTOMER_WAITING_FOR_PRODUCT:
            // An order taken during the walk-in leaves the walk to finish here.
            if (walkCounter > 0) {
                walkCounter -= WALK_STEP;
                if (walkCounter < 0) {
                    walkCounter = 0;
                }
            }
            // Runs in both waiting states, so having ordered does not stop the clock. The frame
            // that brings the counter to 0 also changes the mood and loads the next full stage.
            --patienceLeft;
            if (patienceLeft > 0) {
                break;
            }
            switch (mood) {
                case MOOD_HAPPY:
                    SetMood(MOOD_NORMAL);
                    patienceLeft = patience[MOOD_NORMAL];
                    break;
                case MOOD_NORMAL:
                    SetMood(MOOD_ANGRY);
                    patienceLeft = patience[MOOD_ANGRY];
                    break;
                default:  // MOOD_ANGRY: out of patience, and nothing is charged
                    state = CUSTOMER_TURNING_AWAY;
                    PlaySound(SFX_CUSTOMER_LEAVES);
                    break;
            }
            break;
        // Lasts a single update. The engine's cursor skips actors with leaving set, so from here
        // on the customer can no longer be selected.
        case CUSTOMER_TURNING_AWAY:
            leaving = true;
            state = CUSTOMER_WALKING_AWAY;
            break;
        // A customer served before the walk-in was over starts from a higher counter and is gone
        // sooner: from 21, six steps reach 45 and the seventh frame finishes.
        case CUSTOMER_WALKING_AWAY:
            // The walk away is as long as the walk in: 13 frames from 0.
            if (walkCounter >= WALK_START) {
                finished = true;
            } else {
                walkCounter += WALK_STEP;
            }
            break;
        default:
            break;
    }
}

// Works only once per customer: after it the state never returns to waiting to order, so pOrder is
// allocated a single time and cannot be overwritten. A call while walking in counts as arrival.
void Customer::TakeOrder(Leveldata* pLeveldata) {
    Trace::Line("in customer take order func...");
    assert(this);
    if (state == CUSTOMER_WALKING_IN) {
        state = CUSTOMER_WAITING_TO_ORDER;
    }
    if (state != CUSTOMER_WAITING_TO_ORDER) {
        return;  // already ordered, or leaving
    }
    pOrder = new Product();
    ordered = true;
    // The order needs its ingredients before SetOrderShapes can set up the icons for them.
    pOrder->CreateRandom(pLeveldata);
    pOrder->SetOrderShapes(pShapes, x + BubbleOffset(bubbleSide), y - ICONS_RAISE);

    // Being asked cheers the customer up by one mood; a happy one gets a
    // whole happy stage more instead.
    switch (mood) {
        case MOOD_NORMAL:
            SetMood(MOOD_HAPPY);
            break;
        case MOOD_ANGRY:
            SetMood(MOOD_NORMAL);
            break;
        default:
            patienceLeft += patience[MOOD_HAPPY];
            break;
    }
    pBubbleSprite->Show();
    state = CUSTOMER_WAITING_FOR_PRODUCT;
    PlaySound(SFX_TAKE_ORDER_SHORTER);
}

bool Customer::HasOrdered() const {
    assert(this);
    return ordered;
}

// A mismatch, or an offer before any order exists, leaves state and patience as they are, so the
// player can try again. The caller recognises the refusal by the negative payment and keeps the
// product; after a match it deletes the product, which the customer does not hold on to.
void Customer::GiveProduct(Product* pProduct, int* pPayment, int* pTips) {
    assert(this);
    assert(pProduct);
    assert(pPayment);
    assert(pTips);
    if (pOrder && pProduct->Compare(pOrder)) {
        state = CUSTOMER_TURNING_AWAY;
        PlaySound(SFX_SERVED_CORRECTLY);
        *pPayment = static_cast<int>(pProduct->CalculatePrice());
        *pTips = pProduct->GetList().back() == INGREDIENT_EXTRA_1 ? 1 : 0;
    } else {
        PlaySound(SFX_SERVED_WRONG);
        *pPayment = -1;
    }
}

// Later pictures cover earlier ones, so the highlight must come first and the icons after the
// bubble they sit in. Hidden sprites are passed to Draw as well, which leaves visibility to the
// sprite itself.
void Customer::show() {
    assert(this);
    pHighlightSprite->Draw(pScreen);
    pSprite->Draw(pScreen);
    pBubbleSprite->Draw(pScreen);
    for (int i = 0; i < ORDER_ICONS_DRAWN; ++i) {
        pShapes[i]->Draw(pScreen);
    }
}

void Customer::highlight() {
    assert(this);
    pHighlightSprite->Show();
}

void Customer::dehighlight() {
    assert(this);
    pHighlightSprite->Hide();
}

// The result is in frames, not in the seconds given to the constructor.
int Customer::GetPatience(int stage) const {
    assert(stage >= 0 && stage < MOOD__COUNT);
    return patience[stage];
}

Sprite* Customer::GetShape(int i) const {
    assert(i >= 0 && i < PRODUCT_SPRITES);
    return pShapes[i];
}

// Reads the same table as the constructor, so the engine's preloading fetches exactly the files
// that a customer will ask for.
const char* Customer::ImagePath(int customerType, int mood) {
    assert(customerType >= 0 && customerType < CUSTOMER_TYPE_COUNT);
    assert(mood >= 0 && mood < MOOD__COUNT);
    return customerImageNames[customerType][mood];
}

const char* Customer::HighlightImagePath(int customerType) {
    assert(customerType >= 0 && customerType < CUSTOMER_TYPE_COUNT);
    return customerHighlightImageNames[customerType];
}

const char* Customer::BubbleImagePath(int bubbleSide) {
    assert(bubbleSide >= 0 && bubbleSide < BUBBLE_SIDE_COUNT);
    return bubblePlacements[bubbleSide].picture;
}

// Walks all rows and lets later matches replace earlier ones: x 180 passes the limits INT_MIN, 96
// and 160 but not 201, which gives side 2. A limit itself belongs to its own row, so 96 is already
// side 1.
int Customer::BubbleSideFor(int x) {
    int side = 0;
    for (const BubblePlacement& placement : bubblePlacements) {
        if (x >= placement.lowestX) {
            side = placement.bubbleSide;
        }
    }
    return side;
}

int Customer::BubbleOffset(int bubbleSide) {
    assert(bubbleSide >= 0 && bubbleSide < BUBBLE_SIDE_COUNT);
    return bubblePlacements[bubbleSide].offset;
}

// Keeps mood and picture in step, so mood changes should go through here. Patience is left to the
// caller, because update starts a new stage and TakeOrder does not.
void Customer::SetMood(int newMood) {
    mood = newMood;
    pSprite = pMoodSprites[newMood];
}

void Customer::PlaySound(int id) {
    // Without a sound player the customer still works, silently.
    if (pSoundplayer) {
        pSoundplayer->PlaySound(id);
    }
}
