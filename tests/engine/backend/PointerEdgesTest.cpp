// The presses a window collects between frames, as the game sees them: one
// edge a frame, presses on the bars left out, positions on the game screen.
#include <gtest/gtest.h>

#include "engine/backend/PointerEdges.h"

namespace {

using engine::FitGameArea;
using engine::PointerEdges;
using engine::PointerState;
using engine::Vec2;

// A window twice the game's width: bars of 270 pixels each side.
const engine::GameArea kArea = FitGameArea(1080, 960);

TEST(PointerEdges, ATapQuickerThanAFrameIsAPressThenARelease) {
  PointerEdges edges;
  edges.Add(true, Vec2(370, 100));
  edges.Add(false, Vec2(380, 100));
  PointerState first = edges.Next(kArea, Vec2(380, 100));
  EXPECT_TRUE(first.down && first.held && !first.up);
  EXPECT_EQ(first.position, Vec2(100, 100));  // where it was pressed, not where the cursor is now
  PointerState second = edges.Next(kArea, Vec2(380, 100));
  EXPECT_TRUE(second.up && !second.held && !second.down);
  EXPECT_EQ(second.position, Vec2(110, 100));
  PointerState third = edges.Next(kArea, Vec2(380, 100));
  EXPECT_FALSE(third.down || third.up || third.held);
}

TEST(PointerEdges, PressesOnTheBarsAndUnpressedReleasesAreLeftOut) {
  PointerEdges edges;
  edges.Add(false, Vec2(400, 100));  // a release the game never saw pressed
  edges.Add(true, Vec2(100, 100));   // on the left bar
  edges.Add(false, Vec2(100, 100));
  PointerState p = edges.Next(kArea, Vec2(2000, -50));
  EXPECT_FALSE(p.down || p.up || p.held);
  EXPECT_EQ(p.position, Vec2(engine::kScreenWidth, 0));  // the cursor, kept on the game screen
}

TEST(PointerEdges, AHeldPressIsLetGoWhereTheCursorIs) {
  PointerEdges edges;
  edges.ReleaseHeld(Vec2(400, 100));  // nothing held: nothing to let go
  EXPECT_FALSE(edges.Next(kArea, Vec2(400, 100)).up);
  edges.Add(true, Vec2(400, 100));
  EXPECT_TRUE(edges.Next(kArea, Vec2(400, 100)).down);
  edges.ReleaseHeld(Vec2(500, 200));
  PointerState p = edges.Next(kArea, Vec2(500, 200));
  EXPECT_TRUE(p.up && !p.held);
  EXPECT_EQ(p.position, Vec2(230, 200));
}

}  // namespace
