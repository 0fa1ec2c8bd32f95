// Dusklick as a web page. The browser owns the loop and a page must never
// block, so the shell is driven from a main-loop callback instead of
// Shell::Run: the splash and the black screen after it stay up for their
// times, then each callback runs a frame once the shell's 40 ms deadline has
// come, exactly as the native loop would after its sleep.
#include <emscripten.h>

#include <string>
#include <vector>

#include "SDL.h"
#include "customer.h"
#include "gamescene.h"
#include "machinetimebased.h"
#include "player.h"
#include "product.h"
#include "score.h"
#include "selector.h"
#include "shell.h"

namespace {

enum class Phase { SPLASH, BLACK, PLAYING, ENDED };

Shell* shell = nullptr;
Phase phase = Phase::SPLASH;
Uint32 phaseEnds = 0;

// Time's up for the screen on show, wrap-safe like the frame pacer.
bool reached(Uint32 now, Uint32 when) {
    return static_cast<Sint32>(now - when) >= 0;
}

void end(int status) {
    phase = Phase::ENDED;
    shell->Teardown();
    emscripten_cancel_main_loop();
    EM_ASM(
        {
            if (Module.onGameEnded)
                Module.onGameEnded($0);
        },
        status);
}

std::string list(const std::vector<enIngredientType>& types) {
    std::string out = "[";
    for (size_t i = 0; i < types.size(); ++i) {
        out += (i ? "," : "") + std::to_string(static_cast<int>(types[i]));
    }
    return out + "]";
}

void callback() {
    const Uint32 now = SDL_GetTicks();
    switch (phase) {
        case Phase::SPLASH:
            if (reached(now, phaseEnds)) {
                shell->EndSplash();
                phase = Phase::BLACK;
                phaseEnds = now + shell->GetTiming().blackMs;
            }
            return;
        case Phase::BLACK:
            if (reached(now, phaseEnds)) {
                const int status = shell->StartupAfterSplash();
                if (status != 0) {
                    end(status);
                    return;
                }
                phase = Phase::PLAYING;
            }
            return;
        case Phase::PLAYING:
            if (!shell->NextFrameDue()) {
                return;
            }
            shell->StepFrame();
            shell->EndFrame();
            if (shell->QuitRequested()) {
                end(0);
            }
            return;
        case Phase::ENDED:
            return;
    }
}

}  // namespace

// What the page's end-to-end test reads instead of guessing from pixels: the
// phase, the screen and, in a level, the cursor, the selector, the hands,
// the customers and the time-based machines, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dusklick_test_state() {
    static std::string json;
    static const char* const phases[] = {"splash", "black", "playing", "ended"};
    json = std::string("{\"phase\":\"") + phases[static_cast<int>(phase)] + "\"";
    if (phase == Phase::PLAYING || phase == Phase::ENDED) {
        json += ",\"screen\":" + std::to_string(static_cast<int>(shell->GetScreenState()));
    }
    const Player* player = phase == Phase::PLAYING ? scene::GetPlayer() : nullptr;
    if (player && shell->GetScreenState() == SCREEN_PLAYING) {
        int cursor = -1;
        for (int i = 0; i < placesCount; ++i) {
            cursor = scene::GetPlace(i) == scene::GetCurrentPlace() ? i : cursor;
        }
        json += ",\"frame\":" + std::to_string(scene::GetFrameCounter());
        json += ",\"cursor\":" + std::to_string(cursor);
        json += ",\"money\":" + std::to_string(getMoney());
        json += std::string(",\"selector\":") + (scene::IsSelectorVisible() ? "true" : "false");
        std::vector<enIngredientType> options;
        for (int slot = 0; slot < SELECTOR_SLOT_COUNT; ++slot) {
            options.push_back(scene::GetSelector()->GetOption(slot));
        }
        json += ",\"options\":" + list(options);
        const Product* held = player->GetProduct();
        json += ",\"held\":" + list(held ? held->GetList() : std::vector<enIngredientType>());
        json += ",\"customers\":[";
        bool first = true;
        for (int place : customerPlaces) {
            const auto* customer = dynamic_cast<const Customer*>(scene::GetPlace(place)->pActor);
            if (!customer) {
                continue;
            }
            const Product* order = customer->GetOrder();
            json += std::string(first ? "" : ",") + "{\"place\":" + std::to_string(place) +
                    ",\"ordered\":" + (customer->HasOrdered() ? "true" : "false") +
                    ",\"leaving\":" + (customer->IsLeaving() ? "true" : "false") + ",\"order\":" +
                    list(order ? order->GetList() : std::vector<enIngredientType>()) + "}";
            first = false;
        }
        json += "],\"machines\":[";
        first = true;
        for (int place = 0; place < placesCount; ++place) {
            const auto* machine =
                dynamic_cast<const MachineTimeBased*>(scene::GetPlace(place)->pActor);
            if (!machine) {
                continue;
            }
            json += std::string(first ? "" : ",") + "{\"place\":" + std::to_string(place) +
                    ",\"busy\":" + (machine->IsBusy() ? "true" : "false") +
                    ",\"empty\":" + (machine->IsEmpty() ? "true" : "false") + "}";
            first = false;
        }
        json += "]";
    }
    json += "}";
    return json.c_str();
}

int main() {
    shell = new Shell();
    shell->SetKeepProgress(true);
    const int status = shell->StartupToSplash();
    if (status != 0) {
        shell->Teardown();
        return status;
    }
    phaseEnds = SDL_GetTicks() + shell->GetTiming().splashMs;
    // The browser calls back at its own rate; the shell's deadline decides
    // which calls run a frame.
    emscripten_set_main_loop(callback, 0, 0);
    return 0;
}
