#include "floattext.h"

#include <cassert>
#include <climits>
#include <cstdio>

#include "errorlog.h"
#include "screensize.h"
#include "textsprite.h"

namespace {

// True while a Floattext exists: there is only ever one.
bool initialized = false;

// The sway of FLOAT_TEXT_RISE_WAVE repeats every 12 pixels of height; above
// this remainder the text moves right, otherwise left.
const int WAVE_PERIOD = 12;
const int WAVE_RIGHT_ABOVE = 6;

// Stored on the text sprite as the bottom-centre anchor; text is still
// drawn from its top-left corner.
const int TEXT_ANCHOR = 3;

}  // namespace

Floattext::Floattext(SDL_Surface* pScreen)
    : type(FLOAT_TEXT_RISE_WAVE),
      duration(0),
      elapsed(0),
      x(0),
      y(0),
      pTextsprite(nullptr),
      pScreen(pScreen) {
    assert(!initialized);
    // Visible but empty: nothing is drawn until the first Spawn.
    pTextsprite = new Textsprite();
    initialized = true;
}

Floattext::~Floattext() {
    assert(initialized);
    initialized = false;
    delete pTextsprite;
}

void Floattext::Spawn(const std::string& text, FloatTextType type, int x, int y, int duration, int,
                      int) {
    assert(this);
    assert(initialized);
    assert(type < FLOAT_TEXT__COUNT);
    assert(x <= SCREEN_WIDTH && x >= 0);
    assert(y <= SCREEN_HEIGHT && y >= 0);
    assert(duration > 0);
    this->duration = duration;
    elapsed = 0;
    this->type = type;
    this->x = x;
    this->y = y;
    pTextsprite->SetAnchor(TEXT_ANCHOR);
    pTextsprite->SetText(text);
    pTextsprite->SetPosition(x, y);
    pTextsprite->Show();
}

void Floattext::Update(int timestep) {
    assert(this);
    assert(initialized);
    assert(timestep > 0);
    // The engine keeps updating a text long after it is hidden; stopping the
    // count at its top keeps a long session from overflowing it.
    elapsed = timestep > INT_MAX - elapsed ? INT_MAX : elapsed + timestep;
    if (elapsed > duration) {
        pTextsprite->Hide();
        return;
    }
    switch (type) {
        case FLOAT_TEXT_STILL:
            break;
        case FLOAT_TEXT_RISE:
            y -= timestep;
            pTextsprite->SetPosition(x, y);
            break;
        case FLOAT_TEXT_RISE_WAVE:
            y -= timestep;
            // The remainder keeps the sign of y, so above the screen's top
            // edge the text only drifts left.
            if (y % WAVE_PERIOD > WAVE_RIGHT_ABOVE) {
                x += timestep;
            } else {
                x -= timestep;
            }
            pTextsprite->SetPosition(x, y);
            break;
        default:
            ErrorLog::Line("FloatText struct corrupt, type unknown! %d", static_cast<int>(type));
            break;
    }
}

void Floattext::Show() {
    assert(this);
    assert(initialized);
    pTextsprite->Draw(pScreen);
}

void Floattext::Clear() {
    assert(this);
    assert(initialized);
    pTextsprite->Hide();
}

const std::string& Floattext::GetText() const {
    assert(this);
    return pTextsprite->GetText();
}

bool Floattext::IsVisible() const {
    assert(this);
    return pTextsprite->IsVisible();
}
