// The gold payment text against what lies behind it, on the real scene: a
// customer is served and every frame of the text's rise is measured.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "autoplayer.h"
#include "countingseed.h"
#include "drawlog.h"
#include "floattext.h"
#include "gamescene.h"
#include "graphics.h"
#include "shopfloor.h"
#include "testsupport.h"
#include "textsprite.h"

namespace {

double channel(double c) {
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(SDL_Color c) {
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The contrast ratio of two colours, 1 to 21.
double contrast(double a, double b) {
    return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05);
}

// The floating texts are the game's only gold texts.
bool isGoldText(const DrawCall& call) {
    return !call.pSource && call.red == Textsprite::RED && call.green == Textsprite::GREEN &&
           call.blue == Textsprite::BLUE;
}

// Draws the recorded calls again, all but the gold texts: the frame as it
// would be without the payment text.
void replayWithoutTexts(const std::vector<DrawCall>& calls) {
    for (const DrawCall& call : calls) {
        if (call.pSource || !isGoldText(call)) {
            replayDrawCall(call);
        }
    }
}

class PaymentTextTest : public testsupport::GameDevicesTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameDevicesTest::SetUp());
        initFont();
    }
    void TearDown() override {
        closeFont();
        GameDevicesTest::TearDown();
    }
};

// Around the gold letters lies the text's own ink ring where it once lay the
// counter top: the pixels the text changes, other than its gold, must stand
// at least 3:1 from the gold in every frame of its path.
TEST_F(PaymentTextTest, TheGoldPaymentStandsOutFromWhatLiesBehindItAllTheWayUp) {
    harness::CountSeedsFrom(40);
    harness::ShopFloor floor(screen, harness::ShopFloor::Drawing::NONE);
    Gameengine* engine = floor.Engine();
    engine->CreateLevel(0);
    Autoplayer player(AUTOPLAYER_INPUT_MIXED);
    player.StartLevel();
    const SDL_Color gold = {Textsprite::RED, Textsprite::GREEN, Textsprite::BLUE, 0};
    const Uint32 goldPixel = SDL_MapRGB(screen->format, gold.r, gold.g, gold.b);
    SDL_Color shownGold;
    SDL_GetRGB(goldPixel, screen->format, &shownGold.r, &shownGold.g, &shownGold.b);
    const double goldLuminance = luminance(shownGold);

    int measured = 0;
    double worst = 21;
    int worstFrame = -1;
    for (int frame = 0; frame < 6000 && measured < 40; ++frame) {
        const AutoplayerMove move = player.Decide(Autoplayer::ALL_READY);
        engine->Update(move.key, move.touchX, move.touchY);
        std::vector<DrawCall> calls;
        setDrawLog(&calls);
        engine->Show();
        setDrawLog(nullptr);
        bool hasText = false;
        for (const DrawCall& call : calls) {
            hasText = hasText || isGoldText(call);
        }
        if (!hasText) {
            continue;
        }
        SDL_Surface* withText = testsupport::Snapshot(screen);
        replayWithoutTexts(calls);
        // The ring: every pixel the text changed that is not its gold.
        double sum = 0;
        int ring = 0, golden = 0;
        SDL_LockSurface(screen);
        for (int y = 0; y < screen->h; ++y) {
            for (int x = 0; x < screen->w; ++x) {
                const Uint16 shown =
                    static_cast<const Uint16*>(withText->pixels)[y * withText->pitch / 2 + x];
                const Uint16 behind =
                    static_cast<const Uint16*>(screen->pixels)[y * screen->pitch / 2 + x];
                if (shown == behind) {
                    continue;
                }
                if (shown == goldPixel) {
                    ++golden;
                    continue;
                }
                SDL_Color c;
                SDL_GetRGB(shown, screen->format, &c.r, &c.g, &c.b);
                sum += luminance(c);
                ++ring;
            }
        }
        SDL_UnlockSurface(screen);
        SDL_FreeSurface(withText);
        if (golden == 0 || ring == 0) {
            continue;  // the text is off screen or hidden behind nothing
        }
        ++measured;
        const double ratio = contrast(goldLuminance, sum / ring);
        if (ratio < worst) {
            worst = ratio;
            worstFrame = frame;
        }
    }
    ASSERT_GE(measured, 20) << "the payment text was not seen rising";
    EXPECT_GE(worst, 3.0) << "at frame " << worstFrame << " over " << measured << " frames";
    printf("payment text: %d frames measured, lowest contrast %.1f:1\n", measured, worst);
}

}  // namespace
