#include "framepacer.h"

#include <gtest/gtest.h>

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

}  // namespace
