/*
 * Draws the overlay screens and turns input on them into the next screen. Kind, texts, arrow row,
 * device and pictures are shared at file scope, so a Popup object holds only the surface it draws
 * on. The constructor loads the pictures and Release frees them. SetKind picks the layout and the
 * rules for input, and a Setup method or ClearTexts then has to replace the texts of the kind
 * before; after that Draw and HandleInput work from the shared state each frame.
 */
#include "popup.h"

#include <cassert>
#include <cstdio>

#include "graphics.h"
#include "sprite.h"

const char* const Popup::BACKGROUND_PATH = "./assets/osd/popup.bmp";
const char* const Popup::CREDITS_PATH = "./assets/bg/credits.bmp";
const char* const Popup::ARROW_PATH = "./assets/osd/popup_arrowright.bmp";

namespace {

// Compared by address in Draw and GetText, so a text meant to be absent must be set to this
// pointer and not to another empty literal.
const char* const EMPTY = "";

const char* title = EMPTY;
// The lines are formatted into these buffers, while title and message only point at literals, so
// there is nothing to free.
char lines[3][Popup::LINE_SIZE] = {};
const char* message = EMPTY;
SDL_Surface* background = nullptr;
SDL_Surface* credits = nullptr;
SDL_Surface* creditsButtons[INPUT_DEVICE_COUNT] = {};
Sprite* arrow = nullptr;
int arrowIndex = 0;
InputDevice device = INPUT_DEVICE_PAD;
// The one popup's kind, kept here with its texts for their static reader.
PopupKind kind = POPUP_LEVEL_COMPLETE;

// What each popup asks of a player who holds no pad. The pause menu's
// choices are clicked or tapped themselves.
// clang-format off
const char* const prompts[POPUP__COUNT][INPUT_DEVICE_COUNT] = {
    //                  pad (set up)  keyboard                        mouse                 touch
    /* LEVEL_COMPLETE */ {nullptr, "Press ENTER to continue.",     "Click to continue.", "Tap to continue."},
    /* LEVEL_FAILED   */ {nullptr, "Press ENTER to retry.",        "Click to retry.",    "Tap to retry."},
    /* GAME_COMPLETE  */ {nullptr, "Press ENTER to continue.",     "Click to continue.", "Tap to continue."},
    /* PAUSE          */ {nullptr, "Use ARROW keys and ENTER", "Click a choice.",    "Tap a choice."},
    /* CREDITS        */ {nullptr, nullptr,                        nullptr,              nullptr},
};
// The first entry has no path because the constructor's loop starts at the keyboard; for a pad the
// credits picture keeps its own button.
const char* const creditsButtonPaths[INPUT_DEVICE_COUNT] = {
    nullptr, "./assets/osd/credits_key.bmp", "./assets/osd/credits_click.bmp",
    "./assets/osd/credits_tap.bmp",
};
// clang-format on

// Where each kind draws its texts (x, y); -1 where it draws none.
struct Layout {
    int line1[2], line2[2], line3[2], title[2], message[2];
    bool usesBackground;
    bool showsArrow;
};
// clang-format off
const Layout layouts[POPUP__COUNT] = {
    //                         line 1     line 2     line 3       title       message
    /* LEVEL_COMPLETE */ {{95, 80},  {95, 110}, {-1, -1},  {127, 20}, {90, 200},  true,  false},
    /* LEVEL_FAILED   */ {{78, 80},  {44, 110}, {-1, -1},  {124, 20}, {103, 200}, true,  false},
    /* GAME_COMPLETE  */ {{20, 80},  {20, 110}, {-1, -1},  {80, 20},  {65, 200},  true,  false},
    /* PAUSE          */ {{90, 80},  {90, 110}, {90, 140}, {60, 20},  {60, 200},  true,  true},
    /* CREDITS        */ {{-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},  {-1, -1},   false, false},
};
// clang-format on

// The touch area: right of the left edge, left of the right edge, three rows.
const int TOUCH_LEFT_EDGE = Popup::menuX - 10;    // x must exceed this
const int TOUCH_RIGHT_EDGE = Popup::menuX + 120;  // x must stay below this
// (140 - 80) / 2 = 30. HandleInput divides by this to find a row, which holds only while the three
// rows are evenly spaced.
const int ROW_HEIGHT = (Popup::menuRowY[2] - Popup::menuRowY[0]) / 2;
const int ARROW_OFFSET_X = -30;
const int ARROW_OFFSET_Y = 10;

void drawLine(SDL_Surface* screen, const char* text, const int at[2]) {
    if (at[0] >= 0) {
        drawText(screen, text, at[0], at[1], Popup::RED, Popup::GREEN, Popup::BLUE);
    }
}

void drawWhole(SDL_Surface* picture, SDL_Surface* screen) {
    if (picture) {
        blitSurface(picture, screen, 0, 0, 0, 0, picture->w, picture->h);
    }
}

}  // namespace

// Before C++17 a static constexpr member needs a definition outside its class once it is used as
// an object, as menuRowY is when indexed by a variable.
constexpr int Popup::menuRowY[3];
constexpr SDL_Rect Popup::PROMPT_BOX;
constexpr SDL_Rect Popup::CREDITS_BUTTON;

// Loads only what is still null, so a second popup shares the pictures of the first, and one made
// after Release gets fresh ones.
Popup::Popup(SDL_Surface* pScreen) : pScreen(pScreen) {
    if (!background) {
        background = loadImage(BACKGROUND_PATH);
    }
    if (!credits) {
        credits = loadImage(CREDITS_PATH);
    }
    if (!arrow) {
        arrow = new Sprite(ARROW_PATH, ANCHOR_CENTER, menuX, menuRowY[0]);
    }
    for (int d = INPUT_DEVICE_KEYBOARD; d < INPUT_DEVICE_COUNT; ++d) {
        if (!creditsButtons[d]) {
            creditsButtons[d] = loadImage(creditsButtonPaths[d]);
        }
    }
}

// Frees no picture, as they are shared; LevelFlow::End deletes the popup and then calls Release.
Popup::~Popup() = default;

// Each pointer is reset to null after it is freed, so a second call does nothing and drawing
// afterwards skips the pictures.
void Popup::Release() {
    if (background) {
        SDL_FreeSurface(background);
        background = nullptr;
    }
    if (credits) {
        SDL_FreeSurface(credits);
        credits = nullptr;
    }
    delete arrow;
    arrow = nullptr;
    for (SDL_Surface*& button : creditsButtons) {
        if (button) {
            SDL_FreeSurface(button);
            button = nullptr;
        }
    }
}

PopupKind Popup::GetKind() const {
    return kind;
}

void Popup::DrawBackground(SDL_Surface* screen) {
    drawWhole(background, screen);
}

void Popup::SetDevice(InputDevice newDevice) {
    device = newDevice;
}

InputDevice Popup::GetDevice() {
    return device;
}

const char* Popup::CreditsButtonPath(InputDevice which) {
    return creditsButtonPaths[which];
}

// The parameter hides the kind at file scope, so the prompt of a kind that is not showing can be
// asked for. A null table entry comes back as EMPTY, never as null.
const char* Popup::Prompt(PopupKind kind, InputDevice which) {
    const char* prompt = prompts[kind][which];
    return prompt ? prompt : EMPTY;
}

void Popup::SetKind(PopupKind newKind) {
    assert(this);
    kind = newKind;
    arrowIndex = 0;  // the pause menu always opens on "Return to Game"
}

void Popup::ClearTexts() {
    assert(this);
    title = EMPTY;
    message = EMPTY;
    for (char* line : lines) {
        line[0] = '\0';
    }
}

void Popup::SetupLevelComplete(int n) {
    assert(this);
    title = "Survived!";
    // The layout has a place for the first line, so a text left from an earlier popup would show
    // if it were not emptied. The third line may keep an old text, as this layout does not draw
    // it.
    lines[0][0] = '\0';
    snprintf(lines[1], LINE_SIZE, "Level  %d Complete!", n);
    // Shown as it stands only for a pad. For other devices it matters just that it is not EMPTY,
    // which makes Draw look up their prompt.
    message = "Press B to continue.";
}

void Popup::SetupLevelFailed(int level) {
    assert(this);
    title = "Bad Luck!";
    snprintf(lines[0], LINE_SIZE, "%s", "You did not make enough");
    // The index counts from 0, so losing level 0 reads "level 1".
    snprintf(lines[1], LINE_SIZE, "bloody palms to complete level %d.", level + 1);
    message = "Press B to retry.";
}

void Popup::SetupGameComplete() {
    assert(this);
    title = "Congratulations!";
    snprintf(lines[0], LINE_SIZE, "%s", "You survived until dawn.");
    snprintf(lines[1], LINE_SIZE, "%s", "GOD knows what will happen tomorrow ...");
    message = "Press B to continue.";
}

void Popup::SetupPauseMenu() {
    assert(this);
    title = "Game Paused";
    // The order of these three lines must match the rows table in HandleInput, which maps the
    // arrow's row to a screen.
    snprintf(lines[0], LINE_SIZE, "%s", "Return to Game");
    snprintf(lines[1], LINE_SIZE, "%s", "Restart Level");
    snprintf(lines[2], LINE_SIZE, "%s", "Exit Game");
    message = "Use ARROWS and select with B";
}

void Popup::Draw() {
    assert(this);
    const Layout& layout = layouts[kind];
    // The screen is not cleared: where the background is magenta, the
    // level's last frame shows through.
    drawWhole(layout.usesBackground ? background : credits, pScreen);
    if (layout.showsArrow && arrow) {
        // On the middle row the arrow goes to x = 90 - 30 = 60 and y = 110 + 10 = 120.
        arrow->SetPosition(menuX + ARROW_OFFSET_X, menuRowY[arrowIndex] + ARROW_OFFSET_Y);
        arrow->Draw(pScreen);
    }
    drawLine(pScreen, lines[0], layout.line1);
    drawLine(pScreen, lines[1], layout.line2);
    drawLine(pScreen, lines[2], layout.line3);
    drawLine(pScreen, title, layout.title);
    if (device == INPUT_DEVICE_PAD || message == EMPTY) {
        drawLine(pScreen, message, layout.message);
    } else {
        const char* prompt = Prompt(kind, device);
        // A prompt 100 pixels wide starts at 48 + (224 - 100) / 2 = 110. Only x is worked out from
        // the box; the height is the one the kind's message has.
        const int at[2] = {PROMPT_BOX.x + (PROMPT_BOX.w - textWidth(prompt)) / 2,
                           layout.message[1]};
        drawLine(pScreen, prompt, at);
    }
    // Drawn after the credits picture so that it covers the button painted there.
    if (kind == POPUP_CREDITS && creditsButtons[device]) {
        blitPicture(creditsButtons[device], pScreen, CREDITS_BUTTON.x, CREDITS_BUTTON.y);
    }
}

// Only the arrow's row changes here; the caller acts on the screen returned, and SCREEN_POPUP
// means stay. A touch is looked at before the keys, and one outside the rows ends the call, so a
// key of the same frame is dropped. With both touch flags false, x and y are not read, which is
// why callers can pass -1.
ScreenState Popup::HandleInput(GameKey key, int x, int y, bool touching, bool released) {
    assert(this);
    bool select = key == GAMEKEY_SELECT;
    if (touching || released) {
        if (x <= TOUCH_LEFT_EDGE) {
            return SCREEN_POPUP;
        }
        // Truncated toward zero, so the first row reaches 29 pixels above its y.
        const int row = (y - menuRowY[0]) / ROW_HEIGHT;
        // With rows 30 pixels high from y = 80, y = 139 gives 59 / 30 = 1, y = 50 gives -1 and y =
        // 170 gives 3; the last two are refused.
        if (x >= TOUCH_RIGHT_EDGE || row < 0 || row > 2) {
            return SCREEN_POPUP;
        }
        arrowIndex = row;
        // A finger that is down only moves the arrow, so it can slide between rows; lifting it
        // makes the choice.
        if (released) {
            select = true;
        }
    }
    if (!select) {
        switch (key) {
            case GAMEKEY_UP:
                if (arrowIndex > 0) {
                    // The arrow stops at the first and last row and does not wrap, which keeps it
                    // a valid index for menuRowY and the rows table.
                    --arrowIndex;
                }
                return SCREEN_POPUP;
            case GAMEKEY_DOWN:
                if (arrowIndex < 2) {
                    ++arrowIndex;
                }
                return SCREEN_POPUP;
            case GAMEKEY_MENU:
                if (kind == POPUP_GAME_COMPLETE) {
                    return SCREEN_INTRO;
                }
                // SCREEN_RESUME goes on with the level as it was, while SCREEN_PLAYING makes
                // LevelFlow build it anew. On the credits this key also gives SCREEN_PLAYING, but
                // CreditsFrame reacts only to SCREEN_QUIT.
                return kind == POPUP_PAUSE ? SCREEN_RESUME : SCREEN_PLAYING;
            default:
                return SCREEN_POPUP;
        }
    }
    switch (kind) {
        case POPUP_PAUSE: {
            static const ScreenState rows[3] = {SCREEN_RESUME, SCREEN_PLAYING, SCREEN_INTRO};
            return rows[arrowIndex];
        }
        case POPUP_CREDITS:
            return SCREEN_QUIT;
        case POPUP_GAME_COMPLETE:
            return SCREEN_INTRO;
        default:
            // Serves both retry and continue: LevelFlow builds its selected level, which it has
            // already moved on by one after a win.
            return SCREEN_PLAYING;
    }
}

int Popup::GetArrowIndex() {
    return arrowIndex;
}

const char* Popup::GetText(PopupText which) {
    switch (which) {
        case POPUP_TEXT_LINE1:
        case POPUP_TEXT_LINE2:
        case POPUP_TEXT_LINE3:
            // The first three enumerators, 0 to 2, double as indexes into lines. The pointer leads
            // to the shared buffer, so its text changes with the next Setup call.
            return lines[which];
        case POPUP_TEXT_TITLE:
            return title;
        default:
            return device == INPUT_DEVICE_PAD || message == EMPTY ? message
                                                                  : Popup::Prompt(kind, device);
    }
}

SDL_Rect Popup::TextPosition(PopupKind kind, PopupText which) {
    const Layout& layout = layouts[kind];
    const int* at = which == POPUP_TEXT_LINE1   ? layout.line1
                    : which == POPUP_TEXT_LINE2 ? layout.line2
                    : which == POPUP_TEXT_LINE3 ? layout.line3
                    : which == POPUP_TEXT_TITLE ? layout.title
                                                : layout.message;
    // Only x and y carry meaning; width and height are left at 0.
    return SDL_Rect{static_cast<Sint16>(at[0]), static_cast<Sint16>(at[1]), 0, 0};
}
