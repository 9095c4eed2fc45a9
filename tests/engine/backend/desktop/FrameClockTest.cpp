// The desktop frame's game time: real time held to a stall limit, or a
// fixed delta; a pause (minimised, in the background) lets no time through.
#include <gtest/gtest.h>

#include "engine/backend/desktop/FrameClock.h"

namespace {

using engine::FrameClock;

TEST(FrameClock, RealTimeFromTheSecondFrameHeldToTheStallLimit) {
  FrameClock clock(0, 0.1f);
  EXPECT_FLOAT_EQ(clock.Tick(5.0), FrameClock::kFirstDelta);
  EXPECT_NEAR(clock.Tick(5.02), 0.02f, 1e-5);
  EXPECT_FLOAT_EQ(clock.Tick(9.0), 0.1f);  // a dragged window
  FrameClock fixed(0.05f, 0.1f);
  for (double now : {1.0, 1.001, 30.0}) EXPECT_FLOAT_EQ(fixed.Tick(now), 0.05f);
}

TEST(FrameClock, TimeSpentPausedNeverReachesTheGame) {
  const struct {
    bool minimised, inBackground;
  } pauses[] = {{true, false}, {false, true}, {true, true}};
  for (auto p : pauses) {
    FrameClock clock(0, 0.1f);
    clock.Tick(1.0);
    clock.Tick(1.016);
    EXPECT_TRUE(clock.SetWindowState(p.minimised, p.inBackground));
    EXPECT_TRUE(clock.paused());
    EXPECT_FALSE(clock.SetWindowState(p.minimised, p.inBackground));  // no change, no news
    EXPECT_TRUE(clock.SetWindowState(false, false));
    EXPECT_FALSE(clock.paused());
    // Back after a minute: one ordinary frame, then real time again.
    EXPECT_FLOAT_EQ(clock.Tick(61.0), FrameClock::kFirstDelta);
    EXPECT_NEAR(clock.Tick(61.02), 0.02f, 1e-5);
  }
  // Minimised, then focused again while still minimised: still paused.
  FrameClock clock(0, 0.1f);
  clock.SetWindowState(true, true);
  EXPECT_FALSE(clock.SetWindowState(true, false));
  EXPECT_TRUE(clock.paused());
}

}  // namespace
