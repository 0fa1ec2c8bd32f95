// The lines --show-controls prints for a pad's events, without a pad.
#include "controlsreport.h"

#include <gtest/gtest.h>

#include <string>

#include "input.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

// SDL_Event is a union whose members all begin with the type, so type and jbutton.type name the
// same bytes. Starting from {} leaves the fields not set here at zero.
SDL_Event Button(Uint8 which, Uint8 button, Uint8 type = SDL_JOYBUTTONDOWN) {
    SDL_Event event = {};
    event.type = type;
    event.jbutton.type = type;
    event.jbutton.which = which;
    event.jbutton.button = button;
    return event;
}

SDL_Event Hat(Uint8 which, Uint8 hat, Uint8 value) {
    SDL_Event event = {};
    event.type = SDL_JOYHATMOTION;
    event.jhat.type = SDL_JOYHATMOTION;
    event.jhat.which = which;
    event.jhat.hat = hat;
    event.jhat.value = value;
    return event;
}

// The value comes in as an int so that a test can write sums such as -Input::AXIS_FIRE - 1. It has
// to fit -32768..32767, because the cast to Sint16 would otherwise change it.
SDL_Event Axis(Uint8 which, Uint8 axis, int value) {
    SDL_Event event = {};
    event.type = SDL_JOYAXISMOTION;
    event.jaxis.type = SDL_JOYAXISMOTION;
    event.jaxis.which = which;
    event.jaxis.axis = axis;
    event.jaxis.value = static_cast<Sint16>(value);
    return event;
}

// What the report prints for the event.
std::string Said(ControlsReport& report, const SDL_Event& event) {
    // The capture starts afresh for each event, so the returned text belongs to this event alone
    // and an empty string means it printed nothing.
    CaptureTrace();
    EXPECT_TRUE(report.Report(event));
    return TakeTrace();
}

TEST(ControlsReport, ButtonsAndHatsSayWhichAndWhere) {
    ControlsReport report;
    EXPECT_EQ(Said(report, Button(0, 3)), "joystick 0: button 3\n");
    EXPECT_EQ(Said(report, Button(1, 11)), "joystick 1: button 11\n");
    EXPECT_EQ(Said(report, Button(0, 3, SDL_JOYBUTTONUP)), "");  // only presses
    EXPECT_EQ(Said(report, Hat(0, 0, SDL_HAT_UP)), "joystick 0: hat 0: up\n");
    EXPECT_EQ(Said(report, Hat(2, 1, SDL_HAT_DOWN | SDL_HAT_RIGHT)),
              "joystick 2: hat 1: down right\n");
    EXPECT_EQ(Said(report, Hat(0, 0, SDL_HAT_LEFTUP)), "joystick 0: hat 0: up left\n");
    EXPECT_EQ(Said(report, Hat(0, 0, SDL_HAT_CENTERED)), "");  // letting go says nothing
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    EXPECT_EQ(Said(report, key), "");
}

// One report sees the whole sequence, so each expectation depends on the side the lines before it
// left the axis on. Reordering them changes the answers.
TEST(ControlsReport, AnAxisIsReportedOncePerPushToASide) {
    ControlsReport report;
    EXPECT_EQ(Said(report, Axis(0, 1, 1000)), "");
    EXPECT_EQ(Said(report, Axis(0, 1, Input::AXIS_FIRE)), "");  // not past the point yet
    EXPECT_EQ(Said(report, Axis(0, 1, Input::AXIS_FIRE + 1)),
              "joystick 0: axis 1 + (right or down)\n");
    EXPECT_EQ(Said(report, Axis(0, 1, 32767)), "");  // the same push, further
    // Straight across to the other side is a new push.
    EXPECT_EQ(Said(report, Axis(0, 1, -32768)), "joystick 0: axis 1 - (left or up)\n");
    // One step past the point on the negative side still belongs to the push just reported, so it
    // stays silent.
    EXPECT_EQ(Said(report, Axis(0, 1, -Input::AXIS_FIRE - 1)), "");
    // Back within the point counts as let go: the same side again is reported.
    EXPECT_EQ(Said(report, Axis(0, 1, -Input::AXIS_FIRE)), "");
    EXPECT_EQ(Said(report, Axis(0, 1, -32768)), "joystick 0: axis 1 - (left or up)\n");
}

// The last two events repeat pushes made before other axes moved. They stay silent only if every
// joystick and axis pair keeps a side of its own.
TEST(ControlsReport, EachAxisOfEachJoystickIsFollowedApart) {
    ControlsReport report;
    EXPECT_EQ(Said(report, Axis(0, 0, 32767)), "joystick 0: axis 0 + (right or down)\n");
    EXPECT_EQ(Said(report, Axis(0, 1, 32767)), "joystick 0: axis 1 + (right or down)\n");
    EXPECT_EQ(Said(report, Axis(1, 0, 32767)), "joystick 1: axis 0 + (right or down)\n");
    EXPECT_EQ(Said(report, Axis(0, 0, 32767)), "");
    EXPECT_EQ(Said(report, Axis(1, 0, 32767)), "");
}

// The other tests get true from Report through Said. The quit event is the one that answers false,
// and it prints nothing.
TEST(ControlsReport, TheWindowsCloseRequestEndsTheReport) {
    ControlsReport report;
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    CaptureTrace();
    EXPECT_FALSE(report.Report(quit));
    EXPECT_EQ(TakeTrace(), "");
}

}  // namespace
