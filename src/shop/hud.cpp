#include "hud.h"

#include <cassert>
#include <cstdio>

#include "graphics.h"
#include "tablerows.h"

namespace {

char hudTexts[HUD_TEXT_COUNT][Hud::TEXT_SIZE];
int moneyBlink = 0;
int clockBlink = 0;

struct TextPlace {
    HudText which;
    int x;
    int y;
    Uint8 red;
    Uint8 green;
    Uint8 blue;
    // The counter that makes the text blink; null for a text that never does.
    int* pBlink;
};

// Row i must describe text i; the static_assert below holds the table to it.
// The clock is dark on the bar's light plate; the end time a softer grey.
constexpr TextPlace textPlaces[HUD_TEXT_COUNT] = {
    {HUD_TEXT_MONEY, 68, 213, 240, 240, 240, &moneyBlink},
    {HUD_TEXT_CLOCK, 142, 188, 62, 49, 40, &clockBlink},
    {HUD_TEXT_END_TIME, 146, 215, 105, 97, 97, nullptr},
    {HUD_TEXT_GOAL, 255, 213, 240, 240, 240, nullptr},
};

static_assert(RowsInOrder(textPlaces, &TextPlace::which), "text rows must follow the texts");

void formatNumber(HudText which, int value) {
    snprintf(hudTexts[which], Hud::TEXT_SIZE, "%d", value);
}

void formatTime(HudText which, int hour, int minute) {
    snprintf(hudTexts[which], Hud::TEXT_SIZE, "%02d:%02d", hour, minute);
}

void countDown(int& counter) {
    if (counter > 0) {
        --counter;
    }
}

}  // namespace

Hud::Hud(SDL_Surface* pScreen) : pScreen(pScreen) {
    Reset();
}

Hud::~Hud() = default;

void Hud::Reset() {
    assert(this);
    moneyBlink = 0;
    clockBlink = 0;
    formatNumber(HUD_TEXT_MONEY, 0);
    formatNumber(HUD_TEXT_GOAL, 0);
    formatTime(HUD_TEXT_CLOCK, 0, 0);
    formatTime(HUD_TEXT_END_TIME, 0, 0);
}

void Hud::SetMoney(int money) {
    assert(this);
    formatNumber(HUD_TEXT_MONEY, money);
}

void Hud::SetMoneyGoal(int goal) {
    assert(this);
    formatNumber(HUD_TEXT_GOAL, goal);
}

void Hud::SetTime(int hour, int minute) {
    assert(this);
    assert(hour >= 0 && hour < 24);
    assert(minute >= 0 && minute < 60);
    formatTime(HUD_TEXT_CLOCK, hour, minute);
}

void Hud::SetTimeEnd(int hour, int minute) {
    assert(this);
    assert(hour >= 0 && hour < 24);
    assert(minute >= 0 && minute < 60);
    formatTime(HUD_TEXT_END_TIME, hour, minute);
}

void Hud::BlinkMoney(int duration) {
    assert(this);
    assert(duration > 0);
    moneyBlink = duration;
}

void Hud::BlinkTimer(int duration) {
    assert(this);
    assert(duration > 0);
    clockBlink = duration;
}

void Hud::Update() {
    assert(this);
    countDown(moneyBlink);
    countDown(clockBlink);
}

void Hud::Draw() {
    assert(this);
    for (const TextPlace& place : textPlaces) {
        if (IsTextShown(place.which)) {
            drawText(pScreen, hudTexts[place.which], place.x, place.y, place.red, place.green,
                     place.blue);
        }
    }
}

const char* Hud::GetText(int which) {
    assert(which >= 0 && which < HUD_TEXT_COUNT);
    return hudTexts[which];
}

int Hud::TextX(int which) {
    assert(which >= 0 && which < HUD_TEXT_COUNT);
    return textPlaces[which].x;
}

int Hud::TextY(int which) {
    assert(which >= 0 && which < HUD_TEXT_COUNT);
    return textPlaces[which].y;
}

SDL_Color Hud::TextColour(int which) {
    assert(which >= 0 && which < HUD_TEXT_COUNT);
    const TextPlace& place = textPlaces[which];
    return SDL_Color{place.red, place.green, place.blue, 0};
}

int Hud::GetMoneyBlink() {
    return moneyBlink;
}

int Hud::GetTimerBlink() {
    return clockBlink;
}

bool Hud::IsTextShown(int which) {
    assert(which >= 0 && which < HUD_TEXT_COUNT);
    const int* pBlink = textPlaces[which].pBlink;
    if (!pBlink || *pBlink == 0) {
        return true;
    }
    // Counted from the end, so every blink starts and finishes with the text
    // off and lands on "on" exactly when the counter runs out: off for the
    // counts 1..3, on for 4..7, off for 8..11, and so on upwards.
    return (*pBlink / BLINK_PHASE_FRAMES) % 2 == 1;
}
