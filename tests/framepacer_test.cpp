#include "framepacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FramePacer, OnTimeFramesFollowTheRunningDeadline) {
    FramePacer pacer;
    pacer.Start(1000);
    EXPECT_EQ(pacer.EndFrame(1012), 1040u);
    EXPECT_TRUE(pacer.ShouldWait(1039));
    EXPECT_FALSE(pacer.ShouldWait(1040));
    // The deadline runs on from itself, not from when the wait ended, so
    // a late wake-up does not make the game drift.
    EXPECT_EQ(pacer.EndFrame(1043), 1080u);
}

TEST(FramePacer, ASlowFrameIsFollowedByANormalOneNotABurst) {
    FramePacer pacer;
    pacer.Start(1000);
    // The first frame takes 100 ms: no waiting, and the deadline restarts there.
    EXPECT_EQ(pacer.EndFrame(1100), 1100u);
    EXPECT_FALSE(pacer.ShouldWait(1100));
    // The next frame is a normal 40 ms one.
    EXPECT_EQ(pacer.EndFrame(1105), 1140u);
    EXPECT_TRUE(pacer.ShouldWait(1105));
}

TEST(FramePacer, FinishingExactlyOnTheDeadlineIsNotLate) {
    FramePacer pacer;
    pacer.Start(0);
    EXPECT_EQ(pacer.EndFrame(40), 40u);
    EXPECT_EQ(pacer.EndFrame(80), 80u);
    EXPECT_EQ(pacer.EndFrame(121), 121u);  // one millisecond late restarts the deadline
}

TEST(FramePacer, SurvivesTheTickCounterWrap) {
    FramePacer pacer;
    pacer.Start(0xFFFFFFF0u);
    const Uint32 deadline = pacer.EndFrame(0xFFFFFFF8u);
    EXPECT_EQ(deadline, 0x18u);  // wrapped past zero
    EXPECT_TRUE(pacer.ShouldWait(0xFFFFFFFFu));
    EXPECT_TRUE(pacer.ShouldWait(0x10u));
    EXPECT_FALSE(pacer.ShouldWait(0x18u));
    // A frame that ends after the wrap and late is still seen as late.
    EXPECT_EQ(pacer.EndFrame(0x100u), 0x100u);
}

// A wait loop as the shell runs it, on a clock that can be set back: the
// number of readings it takes until the next frame may begin.
int WaitSteps(FramePacer& pacer, const std::vector<Uint32>& readings) {
    int steps = 0;
    for (Uint32 now : readings) {
        ++steps;
        if (!pacer.ShouldWait(now)) {
            return steps;
        }
    }
    return -1;  // still waiting when the readings ran out
}

TEST(FramePacer, AClockSetBackIsAnOverrunNotAFreeze) {
    struct Case {
        const char* what;
        Uint32 endOfFrame;  // the reading when the frame's work is done
        std::vector<Uint32> whileWaiting;
        int readings;  // how many of them the wait takes
        Uint32 deadlineAfter;
    };
    const Case cases[] = {
        // Set back an hour between two frames: the frame goes on at once, and
        // the deadline is anchored to the new time.
        {"back an hour before the wait", 5000, {5000}, 1, 5000},
        {"back 10 s before the wait", 100000, {100000}, 1, 100000},
        // Set back 10 s in the middle of the wait: the wait ends at once.
        {"back 10 s during the wait", 120030, {120031, 110031, 110032}, 2, 110031},
        // Back across the counter's wrap.
        {"back across the wrap", 0xFFFFFF00u, {0xFFFFFF00u}, 1, 0xFFFFFF00u},
    };
    for (const Case& c : cases) {
        FramePacer pacer;
        pacer.Start(120000);
        pacer.EndFrame(c.endOfFrame);
        EXPECT_EQ(WaitSteps(pacer, c.whileWaiting), c.readings) << c.what;
        EXPECT_EQ(pacer.Deadline(), c.deadlineAfter) << c.what;
        // From the new anchor the frames are 40 ms apart again.
        EXPECT_EQ(pacer.EndFrame(c.deadlineAfter + 10), c.deadlineAfter + 40) << c.what;
        EXPECT_TRUE(pacer.ShouldWait(c.deadlineAfter + 39)) << c.what;
    }
}

TEST(FramePacer, ASmallStepBackStillWaitsNoLongerThanAFrame) {
    FramePacer pacer;
    pacer.Start(1000);
    pacer.EndFrame(1010);  // deadline 1040
    // Back 20 ms while 30 were left: 50 ms to go is more than a frame, so the
    // wait ends and the frame anchors at the new time.
    EXPECT_FALSE(pacer.ShouldWait(990));
    EXPECT_EQ(pacer.Deadline(), 990u);
    pacer.EndFrame(1000);  // deadline 1030
    // Back 5 ms with 30 left: 35 ms is within a frame; the wait goes on.
    EXPECT_TRUE(pacer.ShouldWait(995));
    EXPECT_FALSE(pacer.ShouldWait(1030));
}

// The shell's wait on a simulated clock in microseconds, whose sleeps end a
// little after they were asked to, as the kernel's do. Its tick reading may
// run up to a millisecond ahead of the time slept, as SDL's can: it
// subtracts the start's nanoseconds apart from its seconds and rounds
// towards zero.
struct SimulatedClock {
    Uint64 micros;
    Uint32 oversleepMicros;
    Uint32 leadMicros;
    std::vector<Uint32> sleeps;
    Uint32 Ticks() const { return static_cast<Uint32>((micros + leadMicros) / 1000); }
    void Sleep(Uint32 ms) {
        sleeps.push_back(ms);
        micros += Uint64{ms} * 1000 + oversleepMicros;
    }
};

TEST(FramePacer, AnEarlyFrameSleepsOnceUntilItsDeadline) {
    struct Case {
        Uint32 workMs;  // how long the frame's own work took
        Uint32 oversleepMicros;
        Uint32 leadMicros;
        int mostSleeps;
    };
    const Case cases[] = {
        {3, 50, 0, 1},
        {3, 900, 0, 1},
        {20, 50, 0, 1},
        {39, 50, 0, 1},
        {0, 0, 0, 1},
        {12, 500, 0, 1},
        // A reading ahead of the sleep's clock: at most one short step more.
        {3, 50, 999, 2},
        {20, 0, 500, 2},
        {39, 50, 999, 2},
    };
    for (const Case& c : cases) {
        SimulatedClock clock{Uint64{5000} * 1000 + 250, c.oversleepMicros, c.leadMicros, {}};
        FramePacer pacer;
        pacer.Start(clock.Ticks());
        clock.micros += Uint64{c.workMs} * 1000;
        const Uint32 deadline = pacer.EndFrame(clock.Ticks());
        const int sleeps = pacer.WaitForDeadline([&clock] { return clock.Ticks(); },
                                                 [&clock](Uint32 ms) { clock.Sleep(ms); });
        EXPECT_LE(sleeps, c.mostSleeps) << "work " << c.workMs << " lead " << c.leadMicros;
        EXPECT_EQ(sleeps, static_cast<int>(clock.sleeps.size()));
        // The same deadline as ever: never early, and late by no more than a
        // tick and the kernel's slack.
        EXPECT_GE(clock.Ticks(), deadline) << "work " << c.workMs;
        EXPECT_LE(clock.micros + c.leadMicros, Uint64{deadline} * 1000 + 1000 + c.oversleepMicros)
            << "work " << c.workMs;
        // The first sleep is all the time left.
        ASSERT_FALSE(clock.sleeps.empty()) << "work " << c.workMs;
        EXPECT_EQ(clock.sleeps[0], FramePacer::GAME_FRAME_MS - c.workMs) << "work " << c.workMs;
    }
}

TEST(FramePacer, AnOverrunFrameDoesNotSleepAtAll) {
    SimulatedClock clock{Uint64{7000} * 1000, 50, 0, {}};
    FramePacer pacer;
    pacer.Start(clock.Ticks());
    clock.micros += 55 * 1000;
    EXPECT_EQ(pacer.EndFrame(clock.Ticks()), clock.Ticks());
    EXPECT_EQ(pacer.WaitForDeadline([&clock] { return clock.Ticks(); },
                                    [&clock](Uint32 ms) { clock.Sleep(ms); }),
              0);
}

TEST(FramePacer, TheWaitSleepsAcrossTheTickWrap) {
    FramePacer pacer;
    pacer.Start(0xFFFFFFF0u);
    pacer.EndFrame(0xFFFFFFF8u);  // deadline 0x18, 32 ms away across the wrap
    EXPECT_EQ(pacer.SleepStep(0xFFFFFFF8u), 32u);
    EXPECT_EQ(pacer.SleepStep(0x17u), 1u);
    EXPECT_EQ(pacer.SleepStep(0x18u), 0u);
}

}  // namespace
