/*
 * Builds a JSON snapshot of the game by plain string concatenation, for the page's JavaScript to
 * read. dusklick_test_state passes the shell and phase stored by Watch to Json, which adds fields
 * as the phase and screen allow. Only on the playing screen does it call level(), which reads the
 * scene and takes its arrays from customers() and machines(). Each helper returns a fragment, so
 * the commas between fragments are placed by hand.
 */
#include "testprobe.h"

#include <emscripten.h>

#include <vector>

#include "customer.h"
#include "gamescene.h"
#include "machinetimebased.h"
#include "player.h"
#include "popup.h"
#include "product.h"
#include "score.h"
#include "selector.h"
#include "shell.h"

namespace {

// Both are borrowed. The phase is read through its pointer at each request, so the page's later
// changes show without another Watch.
const Shell* watchedShell = nullptr;
const PagePhase* watchedPhase = nullptr;

// Writes the enum values as numbers: values 3 and 5 give "[3,5]", and an empty list gives "[]".
std::string list(const std::vector<enIngredientType>& types) {
    std::string out = "[";
    for (size_t i = 0; i < types.size(); ++i) {
        out += (i ? "," : "") + std::to_string(static_cast<int>(types[i]));
    }
    return out + "]";
}

// The customers at their places: whether each ordered, is leaving, and what.
std::string customers() {
    std::string json = "[";
    // Places can be skipped, so this flag and not the place number decides whether a comma is due.
    bool first = true;
    for (int place : customerPlaces) {
        // The cast gives null both for a place without an actor and for one holding another kind,
        // so either is passed over.
        const auto* customer = dynamic_cast<const Customer*>(scene::GetPlace(place)->pActor);
        if (!customer) {
            continue;
        }
        const Product* order = customer->GetOrder();
        json += std::string(first ? "" : ",") + "{\"place\":" + std::to_string(place) +
                ",\"ordered\":" + (customer->HasOrdered() ? "true" : "false") +
                ",\"leaving\":" + (customer->IsLeaving() ? "true" : "false") +
                ",\"order\":" + list(order ? order->GetList() : std::vector<enIngredientType>()) +
                "}";
        first = false;
    }
    return json + "]";
}

// The time-based machines at their places: busy, empty.
std::string machines() {
    std::string json = "[";
    bool first = true;
    for (int place = 0; place < placesCount; ++place) {
        const auto* machine = dynamic_cast<const MachineTimeBased*>(scene::GetPlace(place)->pActor);
        if (!machine) {
            continue;
        }
        json += std::string(first ? "" : ",") + "{\"place\":" + std::to_string(place) +
                ",\"busy\":" + (machine->IsBusy() ? "true" : "false") +
                ",\"empty\":" + (machine->IsEmpty() ? "true" : "false") + "}";
        first = false;
    }
    return json + "]";
}

// The level's fields, after the screen's.
std::string level(const Player& player) {
    // Stays -1 when no place is the current one.
    int cursor = -1;
    for (int i = 0; i < placesCount; ++i) {
        cursor = scene::GetPlace(i) == scene::GetCurrentPlace() ? i : cursor;
    }
    // Starts with a comma because Json has already written the phase and screen into the open
    // object.
    std::string json = ",\"frame\":" + std::to_string(scene::GetFrameCounter());
    json += ",\"cursor\":" + std::to_string(cursor);
    json += ",\"money\":" + std::to_string(getMoney());
    json += std::string(",\"selector\":") + (scene::IsSelectorVisible() ? "true" : "false");
    std::vector<enIngredientType> options;
    for (int slot = 0; slot < SELECTOR_SLOT_COUNT; ++slot) {
        options.push_back(scene::GetSelector()->GetOption(slot));
    }
    json += ",\"options\":" + list(options);
    const Product* held = player.GetProduct();
    json += ",\"held\":" + list(held ? held->GetList() : std::vector<enIngredientType>());
    json += ",\"customers\":" + customers();
    json += ",\"machines\":" + machines();
    return json;
}

}  // namespace

void TestProbe::Watch(const Shell* shell, const PagePhase* phase) {
    watchedShell = shell;
    watchedPhase = phase;
}

std::string TestProbe::Json(const Shell* shell, PagePhase phase) {
    // Indexed by the enum's value, so the names must keep the order of PagePhase.
    static const char* const phases[] = {"splash", "black", "playing", "ended"};
    std::string json = std::string("{\"phase\":\"") + phases[static_cast<int>(phase)] + "\"";
    if (phase == PagePhase::PLAYING || phase == PagePhase::ENDED) {
        json += ",\"screen\":" + std::to_string(static_cast<int>(shell->GetScreenState()));
    }
    // In the other phases the scene isn't asked for a player, and without one the level's fields
    // are left out.
    const Player* player = phase == PagePhase::PLAYING ? scene::GetPlayer() : nullptr;
    if (player && shell->GetScreenState() == SCREEN_PLAYING) {
        json += level(*player);
    }
    if (phase == PagePhase::PLAYING) {
        // The device the game thinks is in hand, what a popup asks of it,
        // and whether the first-time card is up.
        static const char* const devices[] = {"pad", "keyboard", "mouse", "touch"};
        // The device's value is the index, so the names must follow its numbering.
        json += std::string(",\"device\":\"") + devices[shell->GetInput().Device()] + "\"";
        json += std::string(",\"pointer\":") + (shell->GetPointer().Visible() ? "true" : "false");
        json += std::string(",\"howToPlay\":") + (shell->HowToPlayUp() ? "true" : "false");
        if (shell->GetScreenState() == SCREEN_POPUP) {
            json += std::string(",\"prompt\":\"") + Popup::GetText(POPUP_TEXT_MESSAGE) + "\"";
        }
    }
    return json + "}";
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* dusklick_test_state() {
    // Static so that the returned pointer outlives the call; the next call overwrites the text.
    static std::string json;
    // Before Watch the shell is null too, which is fine because Json doesn't touch it for the
    // splash.
    json = TestProbe::Json(watchedShell, watchedPhase ? *watchedPhase : PagePhase::SPLASH);
    return json.c_str();
}
