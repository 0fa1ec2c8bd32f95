// The stop signals: caught over the handlers that were there, remembered
// until the next Catch, and the handlers given back.
#include "stopsignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace {

// Two separate handlers, so that a mix-up between signals shows when they are given back.
extern "C" void someonesHandler(int) {}
extern "C" void anothersHandler(int) {}

void Install(int signalNumber, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

// Returns the current handler; with a null new action, sigaction only reports and changes nothing.
void (*HandlerOf(int signalNumber))(int) {
    struct sigaction now = {};
    sigaction(signalNumber, nullptr, &now);
    return now.sa_handler;
}

// Each signal's handler as it was before the test, put back after it.
class StopSignalsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Sets all three to the default whatever the test left behind, so no handler reaches the
        // next test.
        for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            Install(signalNumber, SIG_DFL);
        }
    }
};

TEST_F(StopSignalsTest, ReleaseGivesBackEachHandlerCatchFound) {
    Install(SIGTERM, someonesHandler);
    Install(SIGINT, anothersHandler);
    // An ignored signal counts as a setting to be restored too, not just a real handler.
    Install(SIGHUP, SIG_IGN);
    StopSignals signals;
    signals.Catch();
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_NE(HandlerOf(signalNumber), SIG_DFL) << signalNumber;
        EXPECT_NE(HandlerOf(signalNumber), SIG_IGN) << signalNumber;
    }
    signals.Release();
    EXPECT_EQ(HandlerOf(SIGTERM), someonesHandler);
    EXPECT_EQ(HandlerOf(SIGINT), anothersHandler);
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    signals.Release();  // twice is harmless
    EXPECT_EQ(HandlerOf(SIGTERM), someonesHandler);
}

TEST_F(StopSignalsTest, ASignalIsKeptUntilTheNextCatch) {
    StopSignals signals;
    signals.Catch();
    EXPECT_FALSE(StopSignals::Requested());
    EXPECT_EQ(StopSignals::Signal(), 0);
    // raise returns after the handler has run, so the result can be checked at once.
    raise(SIGHUP);  // handled, not fatal
    EXPECT_TRUE(StopSignals::Requested());
    EXPECT_EQ(StopSignals::Signal(), SIGHUP);
    signals.Release();
    EXPECT_EQ(StopSignals::Signal(), SIGHUP);  // still there for the exit status
    // Catch clears the remembered signal; Release leaves it alone.
    signals.Catch();
    EXPECT_FALSE(StopSignals::Requested());
}

TEST_F(StopSignalsTest, TheDestructorGivesTheHandlersBack) {
    Install(SIGINT, someonesHandler);
    {
        StopSignals signals;
        signals.Catch();
        EXPECT_NE(HandlerOf(SIGINT), someonesHandler);
    }
    EXPECT_EQ(HandlerOf(SIGINT), someonesHandler);
}

TEST_F(StopSignalsTest, AWaitEndsAtASignal) {
    StopSignals signals;
    signals.Catch();
    // The signal arrives before the wait begins, so the wait has to look at the remembered signal
    // and can't rely on being interrupted. Two seconds leaves room for a slow machine yet is well
    // short of the wait asked for.
    raise(SIGTERM);
    const auto start = std::chrono::steady_clock::now();
    StopSignals::WaitUnlessStopped(10000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
