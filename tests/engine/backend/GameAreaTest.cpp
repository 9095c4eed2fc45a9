// Where the game screen sits in a window of any shape, and which game point
// a click lands on: the same point of the picture whatever the window size.
#include <gtest/gtest.h>

#include "engine/backend/GameArea.h"

namespace {

using engine::FitGameArea;
using engine::GameArea;
using engine::Vec2;

struct Fit {
  int windowWidth, windowHeight;
  GameArea expected;
};

class GameAreaFit : public ::testing::TestWithParam<Fit> {};

TEST_P(GameAreaFit, IsTheLargestCentredPortraitRectangle) {
  const Fit& f = GetParam();
  GameArea a = FitGameArea(f.windowWidth, f.windowHeight);
  EXPECT_EQ(a.x, f.expected.x);
  EXPECT_EQ(a.y, f.expected.y);
  EXPECT_EQ(a.width, f.expected.width);
  EXPECT_EQ(a.height, f.expected.height);
}

INSTANTIATE_TEST_SUITE_P(Windows, GameAreaFit,
                         ::testing::Values(Fit{540, 960, {0, 0, 540, 960}},       // the default window
                                           Fit{1080, 1920, {0, 0, 1080, 1920}},   // twice as big
                                           Fit{1000, 960, {230, 0, 540, 960}},    // wide: bars left and right
                                           Fit{540, 1200, {0, 120, 540, 960}},    // tall: bars above and below
                                           Fit{1920, 1080, {656, 0, 608, 1080}},  // a landscape monitor
                                           Fit{0, 960, {0, 0, 0, 0}}));           // minimised

TEST(GameAreaPoint, ClicksLandOnTheSameGamePointAtAnySize) {
  // The centre, a corner and the mood bar's spot, in a 1000x960 window
  // (bars of 230 pixels) and in a 1080x1920 one.
  const Vec2 gamePoints[] = {{270, 480}, {0, 0}, {540, 960}, {120, 880}};
  for (GameArea a : {FitGameArea(1000, 960), FitGameArea(1080, 1920), FitGameArea(540, 1200)})
    for (Vec2 g : gamePoints) {
      Vec2 window(float(a.x) + g.x * float(a.width) / 540, float(a.y) + g.y * float(a.height) / 960);
      Vec2 back;
      ASSERT_TRUE(engine::ToGamePoint(a, window, back)) << window.x << "," << window.y;
      EXPECT_NEAR(back.x, g.x, 1e-3);
      EXPECT_NEAR(back.y, g.y, 1e-3);
    }
}

TEST(GameAreaPoint, ClicksOnTheBarsAreNotGamePoints) {
  GameArea wide = FitGameArea(1000, 960);
  Vec2 p;
  EXPECT_FALSE(engine::ToGamePoint(wide, Vec2(100, 480), p));  // the left bar
  EXPECT_FALSE(engine::ToGamePoint(wide, Vec2(900, 480), p));  // the right bar
  GameArea tall = FitGameArea(540, 1200);
  EXPECT_FALSE(engine::ToGamePoint(tall, Vec2(270, 60), p));    // the bar above
  EXPECT_TRUE(engine::ToGamePoint(tall, Vec2(270, 130), p));
  EXPECT_NEAR(p.y, 10, 1e-3);
}

}  // namespace
