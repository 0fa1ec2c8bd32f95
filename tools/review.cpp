// Builds typical moments of the game with the real engine, off screen, and
// saves each frame as a BMP so the art can be looked at where it is used:
//
//   dusklick_review BUILD_DIR OUT_DIR
//
// BUILD_DIR holds the generated assets/; OUT_DIR receives one <scene>.bmp per
// scene. tools/review.sh runs it and turns the frames into enlarged PNGs.
// The random generator is fed from a counter, so every run shows the same.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SDL.h"
#include "SDL_mixer.h"
#include "countingseed.h"
#include "customer.h"
#include "gamescene.h"
#include "graphics.h"
#include "hud.h"
#include "leveldata.h"
#include "machinetimebased.h"
#include "player.h"
#include "popup.h"
#include "product.h"
#include "randomseed.h"
#include "score.h"
#include "selector.h"
#include "shell.h"
#include "shopfloor.h"
#include "soundplayer.h"
#include "sprite.h"
#include "trace.h"

namespace {

class Review {
  public:
    Review(SDL_Surface* screen, const std::string& outDir)
        : screen(screen),
          floor(screen),
          backdrop(loadImage(Shell::PicturePath(SHELL_PICTURE_BACKDROP))),
          outDir(outDir) {
        if (!backdrop) {
            Problem("no backdrop picture");
        }
    }
    ~Review() { SDL_FreeSurface(backdrop); }
    Review(const Review&) = delete;
    Review& operator=(const Review&) = delete;

    Soundplayer* Sounds() const { return floor.Sounds(); }

    // Each level starts from seeds of its own, so that adding a scene to one
    // level leaves the others as they were.
    void Start(int level) {
        harness::CountSeedsFrom(1000 * static_cast<unsigned int>(level) + 1);
        floor.Start(level);
    }
    void Frame(GameKey key = GAMEKEY_NONE, int x = -1, int y = -1) { floor.Frame(key, x, y); }
    void Frames(int n) { floor.Frames(n); }
    void Touch(int place) { floor.Touch(place); }

    // Picks the offered ingredient of the given type in the open selector.
    bool Choose(enIngredientType type) {
        if (!scene::IsSelectorVisible()) {
            return Problem("no selector open to choose " + std::to_string(type) + " in");
        }
        return floor.Choose(type) ||
               Problem("ingredient " + std::to_string(type) + " is not offered");
    }
    // Lets the machine on place finish its work.
    bool WaitFor(int place) {
        return floor.WaitFor(place) ||
               Problem("the machine at place " + std::to_string(place) + " is still busy");
    }
    // Asks every customer at the counter for an order, as a tap on each would.
    void TakeAllOrders() {
        for (int place : customerPlaces) {
            auto* customer = static_cast<Customer*>(scene::GetPlace(place)->pActor);
            if (customer && !customer->HasOrdered() && !customer->IsLeaving()) {
                processMouseInput(harness::placeTouch[place][0], harness::placeTouch[place][1]);
                Mix_HaltChannel(-1);
            }
        }
    }
    // Walks the cursor to place with the direction keys, the way the keys allow.
    bool CursorTo(int target) {
        static const GameKey keys[] = {GAMEKEY_UP, GAMEKEY_DOWN, GAMEKEY_LEFT, GAMEKEY_RIGHT};
        std::vector<int> from(placesCount, -2);
        std::vector<GameKey> how(placesCount, GAMEKEY_NONE);
        std::vector<int> queue = {harness::ShopFloor::PlaceIndex(scene::GetCurrentPlace())};
        from[queue[0]] = -1;
        for (size_t head = 0; head < queue.size(); ++head) {
            for (GameKey key : keys) {
                const int next =
                    harness::ShopFloor::PlaceIndex(moveCursor(key, scene::GetPlace(queue[head])));
                if (next >= 0 && from[next] == -2) {
                    from[next] = queue[head];
                    how[next] = key;
                    queue.push_back(next);
                }
            }
        }
        if (from[target] == -2) {
            return Problem("the cursor cannot reach place " + std::to_string(target));
        }
        std::vector<GameKey> path;
        for (int at = target; from[at] >= 0; at = from[at]) {
            path.insert(path.begin(), how[at]);
        }
        for (GameKey key : path) {
            dispatchKey(key);
        }
        return true;
    }
    // Puts the player on the place's serving spot, as selecting it would.
    void PlayerTo(int place) {
        const Place* p = scene::GetPlace(place);
        scene::staging::GetPlayer()->Move(p->playerX, p->playerY, p->playerFacing);
    }

    // A frame of play as the shell draws it: the backdrop, then the scene.
    void Draw() {
        if (backdrop) {
            blitSurface(backdrop, screen, 0, 0, 0, 0, backdrop->w, backdrop->h);
        }
        floor.Engine()->Show();
    }
    void Save(const std::string& name) {
        Draw();
        SaveScreen(name);
    }
    void SaveScreen(const std::string& name) {
        const std::string path = outDir + "/" + name + ".bmp";
        if (SDL_SaveBMP(screen, path.c_str()) != 0) {
            Problem("cannot write " + path + ": " + SDL_GetError());
            return;
        }
        fprintf(stderr, "review: %s\n", path.c_str());
    }

    bool Problem(const std::string& what) {
        fprintf(stderr, "review: PROBLEM: %s\n", what.c_str());
        ++problems;
        return false;
    }
    int Problems() const { return problems; }

  private:
    // Faster than real time the effects would use up every mixing channel:
    // each frame cuts them short.
    class Floor : public harness::ShopFloor {
      public:
        explicit Floor(SDL_Surface* screen) : ShopFloor(screen, Drawing::NONE) {}
        GameState Frame(GameKey key, int x, int y) override {
            const GameState state = ShopFloor::Frame(key, x, y);
            Mix_HaltChannel(-1);
            return state;
        }
    };

    SDL_Surface* screen;
    Floor floor;
    SDL_Surface* backdrop;
    std::string outDir;
    int problems = 0;
};

// The menu as the shell draws it, with each entry highlighted in turn.
void IntroScenes(Review& review, SDL_Surface* screen) {
    SDL_Surface* intro = loadImage(Shell::PicturePath(SHELL_PICTURE_INTRO));
    if (!intro) {
        review.Problem("no intro picture");
        return;
    }
    const char* names[] = {"intro_play", "intro_quit"};
    for (int i = 0; i < 2; ++i) {
        const IntroButton& button = introButtons[i];
        blitSurface(intro, screen, 0, 0, 0, 0, intro->w, intro->h);
        Sprite highlight(Shell::PicturePath(button.highlight), ANCHOR_TOP_LEFT, button.highlightX,
                         button.highlightY);
        highlight.Draw(screen);
        review.SaveScreen(names[i]);
    }
    SDL_FreeSurface(intro);
}

// The first night: the opening frame, the first order, a served customer.
void LevelZeroScenes(Review& review) {
    review.Start(0);
    review.Frame();
    review.Save("level00_start");
    review.Frames(14);
    review.TakeAllOrders();
    review.Frame();
    review.Save("level00_order");

    const int place = harness::ShopFloor::CustomerPlace();
    if (place < 0) {
        review.Problem("no customer on level 0");
        return;
    }
    const std::vector<enIngredientType> order =
        static_cast<Customer*>(scene::GetPlace(place)->pActor)->GetOrder()->GetList();
    review.Touch(10);
    review.Choose(order[0]);
    review.Frames(30);
    review.Save("level00_cone_baking");
    review.WaitFor(10);
    review.Touch(10);
    review.Touch(5);
    review.Choose(order[1]);
    review.Frames(20);
    review.Save("level00_scoop_working");
    review.WaitFor(5);
    review.Touch(5);
    review.Save("level00_holding");
    review.Touch(place);
    review.Frames(8);
    review.Save("level00_served");
}

// The opening frame of each later night's dressing, customers walking in.
void NightScenes(Review& review) {
    for (int level : {5, 10, 15}) {
        review.Start(level);
        review.Frames(8);
        char name[32];
        snprintf(name, sizeof name, "level%02d_start", level);
        review.Save(name);
    }
}

// A full shop at full speed: four customers with orders, the cone machines
// baking, a scoop machine at work and a finished ice cream in the hands.
void BusyScenes(Review& review) {
    review.Start(16);
    for (int i = 0; i < 600 && scene::GetCustomerCount() < 4; ++i) {
        review.Frame();
        review.TakeAllOrders();
    }
    // Two cones at once, one of them into the second scoop machine.
    review.Touch(10);
    review.Choose(INGREDIENT_CONE_1);
    review.Touch(11);
    review.Choose(INGREDIENT_CONE_2);
    review.WaitFor(10);
    review.WaitFor(11);
    review.Touch(10);
    review.Touch(5);
    review.Choose(INGREDIENT_SCOOP_3);
    review.Touch(11);
    review.WaitFor(5);
    // Swap: the finished scoop to the hands, the second cone in for another.
    review.Touch(5);
    review.Choose(INGREDIENT_SCOOP_4);
    review.Touch(9);
    review.Save("level16_selector_cover");
    review.Choose(INGREDIENT_COVER_2);
    review.Touch(6);
    review.Choose(INGREDIENT_TOPPING_3);
    review.Touch(8);
    review.Touch(10);
    review.Choose(INGREDIENT_CONE_2);
    review.Touch(11);
    review.Choose(INGREDIENT_CONE_1);
    review.Frames(25);
    review.TakeAllOrders();
    if (scene::GetCustomerCount() < 4) {
        review.Problem("only " + std::to_string(scene::GetCustomerCount()) +
                       " customers on level 16");
    }
    if (!scene::GetPlayer()->GetProduct() ||
        scene::GetPlayer()->GetProduct()->GetList().size() != 5) {
        review.Problem("the player should hold a five-part ice cream");
    }
    review.Save("level16_busy");

    // The widest values the status bar can show, each on its plate.
    Hud* hud = scene::staging::GetHud();
    hud->SetMoney(9999);
    hud->SetMoneyGoal(9999);
    hud->SetTime(23, 59);
    hud->SetTimeEnd(23, 59);
    review.Save("hud_widest");
    hud->SetMoney(getMoney());
    hud->SetMoneyGoal(Leveldata::GetLevel()->moneyGoal);

    // The cursor on each place in turn, the player on its serving spot.
    for (int place = 0; place < placesCount; ++place) {
        const Actor* actor = scene::GetPlace(place)->pActor;
        if (!actor || actor->IsLeaving() || !review.CursorTo(place)) {
            continue;
        }
        review.PlayerTo(place);
        char name[32];
        snprintf(name, sizeof name, "level16_place%02d", place);
        review.Save(name);
    }
}

// Double cones: the selector previewing the first scoop, the machine at work
// and done, then the finished ice cream with a wide cover in the hands; once
// with the twin waffle cone, once with the goblet.
void DoubleConeScenes(Review& review) {
    struct Build {
        const char* name;
        enIngredientType cone, first, second, cover, topping;
    };
    const Build builds[] = {
        {"double", INGREDIENT_DOUBLE_CONE_1, INGREDIENT_SCOOP_2, INGREDIENT_SCOOP_3,
         INGREDIENT_COVER_1, INGREDIENT_TOPPING_1},
        {"goblet", INGREDIENT_DOUBLE_CONE_2, INGREDIENT_SCOOP_1, INGREDIENT_SCOOP_4,
         INGREDIENT_COVER_4, INGREDIENT_TOPPING_2},
    };
    for (const Build& build : builds) {
        const std::string prefix = std::string("level16_") + build.name;
        review.Start(16);
        review.Touch(10);
        review.Save(prefix + "_selector_cone");
        review.Choose(build.cone);
        review.WaitFor(10);
        review.Touch(10);
        review.Touch(5);
        review.Choose(build.first);
        review.Save(prefix + "_selector_preview");
        review.Choose(build.second);
        review.Frames(30);
        review.Save(prefix + "_working");
        review.WaitFor(5);
        review.Frame();
        review.Save(prefix + "_done");
        review.Touch(5);
        review.Touch(9);
        review.Choose(build.cover);
        review.Touch(6);
        review.Choose(build.topping);
        review.Touch(8);
        review.Frame();
        review.Save(prefix + "_holding");
        if (!scene::GetPlayer()->GetProduct() ||
            scene::GetPlayer()->GetProduct()->GetList().size() != 6) {
            review.Problem(prefix + ": the player should hold a six-part double ice cream");
        }
    }
}

// Every kind of customer in every mood, each with an order, on the last level
// where the orders are longest. Built by hand: the engine's own customers
// come and go at random.
void CustomerScenes(Review& review, SDL_Surface* screen) {
    struct Lineup {
        const char* name;
        CustomerType types[CUSTOMER_PLACE_COUNT];
        int moods[CUSTOMER_PLACE_COUNT];
    };
    const Lineup lineups[] = {
        {"customers_happy",
         {CUSTOMER_TYPE_1, CUSTOMER_TYPE_2, CUSTOMER_TYPE_3, CUSTOMER_TYPE_4},
         {MOOD_HAPPY, MOOD_HAPPY, MOOD_HAPPY, MOOD_HAPPY}},
        {"customers_normal",
         {CUSTOMER_TYPE_2, CUSTOMER_TYPE_3, CUSTOMER_TYPE_4, CUSTOMER_TYPE_5},
         {MOOD_NORMAL, MOOD_NORMAL, MOOD_NORMAL, MOOD_NORMAL}},
        {"customers_angry",
         {CUSTOMER_TYPE_3, CUSTOMER_TYPE_4, CUSTOMER_TYPE_5, CUSTOMER_TYPE_1},
         {MOOD_ANGRY, MOOD_ANGRY, MOOD_ANGRY, MOOD_ANGRY}},
        {"customers_mixed",
         {CUSTOMER_TYPE_5, CUSTOMER_TYPE_1, CUSTOMER_TYPE_2, CUSTOMER_TYPE_5},
         {MOOD_HAPPY, MOOD_ANGRY, MOOD_NORMAL, MOOD_ANGRY}},
    };
    // With one second of patience per mood, after the order the happy stage
    // lasts 50 updates, the normal one 25 more.
    const int updatesFor[MOOD__COUNT] = {13, 60, 85};
    for (const Lineup& lineup : lineups) {
        review.Start(LAST_LEVEL);
        for (int i = 0; i < CUSTOMER_PLACE_COUNT; ++i) {
            // A lineup no game would bring in this order: staged on the places.
            Place* place = const_cast<Place*>(scene::GetPlace(customerPlaces[i]));
            place->pActor =
                new Customer(lineup.types[i], screen, review.Sounds(), place->x, place->y, 1, 3);
        }
        review.TakeAllOrders();
        for (int i = 0; i < CUSTOMER_PLACE_COUNT; ++i) {
            Actor* customer = scene::GetPlace(customerPlaces[i])->pActor;
            for (int n = 0; n < updatesFor[lineup.moods[i]]; ++n) {
                customer->update();
            }
        }
        review.CursorTo(customerPlaces[1]);
        // No engine frame has run: the clock still needs its start time.
        const int start = Leveldata::GetLevel()->startTime;
        scene::staging::GetHud()->SetTime(start / 60, start % 60);
        review.Save(lineup.name);
    }
}

// The ingredients that share a shape, where a player has to tell them apart:
// as an icon in an order bubble, stacked on an ice cream (a double cone's for
// the wide sauces) and as the options of the selector. tools/review.sh shows
// these frames again as the three common colour-vision deficiencies see them.
void IngredientScenes(Review& review, SDL_Surface* screen) {
    const enIngredientType scoops[] = {INGREDIENT_SCOOP_1, INGREDIENT_SCOOP_2, INGREDIENT_SCOOP_3,
                                       INGREDIENT_SCOOP_4};
    const enIngredientType sauces[] = {INGREDIENT_COVER_1, INGREDIENT_COVER_2, INGREDIENT_COVER_3,
                                       INGREDIENT_COVER_4};
    const auto fill = [screen](int x, int y, int w, int h, Uint32 rgb) {
        SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                      static_cast<Uint16>(h)};
        SDL_FillRect(screen, &r,
                     SDL_MapRGB(screen->format, rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff));
    };
    const auto drawProduct = [screen](const std::vector<enIngredientType>& list, bool order, int x,
                                      int y) {
        Product product;
        for (enIngredientType type : list) {
            product.AddIngredient(type);
        }
        Sprite* sprites[PRODUCT_SPRITES];
        for (Sprite*& sprite : sprites) {
            sprite = new Sprite();
            sprite->SetAnchor(order ? ANCHOR_MIDDLE_LEFT : ANCHOR_BOTTOM_CENTER);
            sprite->Hide();
        }
        if (order) {
            product.SetOrderShapes(sprites, x, y);
        } else {
            product.SetShapes(sprites, x, y);
        }
        for (Sprite* sprite : sprites) {
            sprite->Draw(screen);
            delete sprite;
        }
    };

    // Top: each alone in an order bubble as a customer shows it (bubble's
    // foot BUBBLE_RAISE, icons ICONS_RAISE above the customer's feet), the
    // scoops in the first row, the sauces in the second, on the night sky.
    // Below, on the counter top, each stacked on a cone and on a double cone.
    review.Start(LAST_LEVEL);
    review.Draw();
    fill(0, 0, SCREEN_WIDTH, 130, 0x2a2159);
    fill(0, 130, SCREEN_WIDTH, 110, 0xe8c48f);
    Sprite bubble(Customer::BubbleImagePath(0), ANCHOR_BOTTOM_CENTER, 0, 0);
    const int raise = Customer::ICONS_RAISE - Customer::BUBBLE_RAISE;
    for (int column = 0; column < 8; ++column) {
        const bool scoop = column < 4;
        const enIngredientType type = scoop ? scoops[column] : sauces[column - 4];
        const int bubbleX = 42 + (column % 4) * 78;
        const int bubbleFoot = scoop ? 55 : 115;
        bubble.SetPosition(bubbleX, bubbleFoot);
        bubble.Draw(screen);
        drawProduct({type}, true, bubbleX, bubbleFoot - raise);
        const int x = 22 + column * 39;
        if (scoop) {
            drawProduct({INGREDIENT_CONE_1, type}, false, x, 190);
            drawProduct({INGREDIENT_DOUBLE_CONE_1, type, type}, false, x, 232);
        } else {
            drawProduct({INGREDIENT_CONE_1, INGREDIENT_SCOOP_1, type}, false, x, 190);
            drawProduct({INGREDIENT_DOUBLE_CONE_1, INGREDIENT_SCOOP_1, INGREDIENT_SCOOP_1, type},
                        false, x, 232);
        }
    }
    review.SaveScreen("ingredients_icons_and_stacks");

    // The selector offering each family, on the level it opens over.
    const struct {
        const char* name;
        const enIngredientType* types;
    } families[] = {{"ingredients_selector_scoops", scoops},
                    {"ingredients_selector_sauces", sauces}};
    for (const auto& family : families) {
        review.Start(LAST_LEVEL);
        review.Draw();
        Selector selector(screen);
        selector.SetOptions(std::vector<enIngredientType>(family.types, family.types + 4));
        selector.Show();
        selector.SetDirection(0);
        selector.Update();
        selector.Draw();
        review.SaveScreen(family.name);
    }
}

// The popups over the level they interrupt, as the shell shows them.
void PopupScenes(Review& review, SDL_Surface* screen) {
    struct Shown {
        const char* name;
        PopupKind kind;
        int arrowDown;  // key presses moving the pause menu's arrow
    };
    const Shown shown[] = {
        {"popup_level_complete", POPUP_LEVEL_COMPLETE, 0},
        {"popup_level_failed", POPUP_LEVEL_FAILED, 0},
        {"popup_game_complete", POPUP_GAME_COMPLETE, 0},
        {"popup_pause", POPUP_PAUSE, 0},
        {"popup_pause_exit", POPUP_PAUSE, 2},
        {"credits", POPUP_CREDITS, 0},
    };
    review.Start(16);
    review.Frames(120);
    Popup* popup = new Popup(screen);
    for (const Shown& s : shown) {
        review.Draw();
        popup->SetKind(s.kind);
        popup->ClearTexts();
        switch (s.kind) {
            case POPUP_LEVEL_COMPLETE:
                popup->SetupLevelComplete(20);
                break;
            case POPUP_LEVEL_FAILED:
                popup->SetupLevelFailed(19);
                break;
            case POPUP_GAME_COMPLETE:
                popup->SetupGameComplete();
                break;
            case POPUP_PAUSE:
                popup->SetupPauseMenu();
                break;
            default:
                break;
        }
        for (int i = 0; i < s.arrowDown; ++i) {
            popup->HandleInput(GAMEKEY_DOWN, -1, -1, false, false);
        }
        popup->Draw();
        review.SaveScreen(s.name);
    }
    delete popup;
    Popup::Release();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s BUILD_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string outDir = argv[2];
    if (chdir(argv[1]) != 0) {
        fprintf(stderr, "review: cannot enter %s\n", argv[1]);
        return 1;
    }
    // A tool, not the game: it never opens a window or plays a sound.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "review: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, 0);
    if (!screen || Soundplayer::OpenAudio() != 0) {
        fprintf(stderr, "review: no screen or audio: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    initFont();
    harness::CountSeedsFrom(1);

    int problems = 0;
    {
        Trace::Quieted quiet;  // the review keeps its own lines on stderr
        Review review(screen, outDir);
        IntroScenes(review, screen);
        LevelZeroScenes(review);
        NightScenes(review);
        BusyScenes(review);
        DoubleConeScenes(review);
        CustomerScenes(review, screen);
        IngredientScenes(review, screen);
        PopupScenes(review, screen);
        problems = review.Problems();
    }

    RandomSeed::SetSource(nullptr);
    closeFont();
    Mix_CloseAudio();
    SDL_Quit();
    return problems == 0 ? 0 : 1;
}
