// The mood bar and the water bar: step sizes, counts, limits, and a sad
// fill arriving during a happy one.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "game/audience/BarController.h"
#include "game/audience/WaterBarController.h"

using namespace engine;
using game::BarController;

namespace {

// Loads a scene with both bars, counts the steps of each kind of fill through the mood bar's two
// events, and leaves each test to start fills and advance the world's clock. A happy fill lowers
// the mood bar by 1 a step; a sad fill raises it by 0.1 a step.
class Bars : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("build.json", R"({"scenes": ["b.json", "b.json"]})");
    // The mood slider is given 5 to 1 at 3, so the 0, 100 and 100 that BothBarsStartFull reads can
    // only come from start-up code. The handle effect loops, so it does not run out by itself
    // while a test checks it.
    dir.Write("b.json", R"({"name": "B", "objects": [
      {"name": "Mood", "components": [{"type": "Slider", "minValue": 5, "maxValue": 1, "value": 3},
        {"type": "BarController", "slider": "Mood", "handleParticle": "Mood/Handle"}],
       "children": [{"name": "Handle", "components": [{"type": "ParticleEffect", "loop": true}]}]},
      {"name": "Water", "components": [{"type": "Slider"}, {"type": "WaterBarController", "slider": "Water"}]}]})");
    w = std::make_unique<test::TestWorld>(dir.path);
    ASSERT_TRUE(w->Load(1));
    // The controllers set up their sliders in this first step, so it must come before a test reads
    // a value.
    w->Step();
    bar = BarController::Instance.Get();
    ASSERT_NE(bar, nullptr);
    bar->OnHappyEvent.Subscribe([this] { ++happySteps; });
    bar->OnSadEvent.Subscribe([this] { ++sadSteps; });
  }
  float Value() const { return bar->slider->value(); }

  test::TempDir dir;
  std::unique_ptr<test::TestWorld> w;
  BarController* bar = nullptr;
  int happySteps = 0;
  int sadSteps = 0;
};

TEST_F(Bars, BothBarsStartFull) {
  EXPECT_FLOAT_EQ(Value(), 100);
  EXPECT_FLOAT_EQ(bar->slider->minValue, 0);
  EXPECT_FLOAT_EQ(bar->slider->maxValue, 100);
  EXPECT_FLOAT_EQ(game::WaterBarController::Instance->slider->value(), 100);
}

TEST_F(Bars, FillsTakeOneStepPerUnitOrTenthAndRespectTheLimits) {
  struct Case {
    float start;
    bool happy;
    float amount;
    float end;
    int steps;
  };
  // The step count is the amount rounded up: 100 / 3 is 33.33, which takes 34 steps and ends at
  // 100 - 34 = 66. At a limit the value stops but the steps go on, so 10 less 25 ends at 0 after
  // 25 steps.
  const Case cases[] = {
      {100, true, 25, 75, 25},              // a right food of four
      {100, true, 100.0f / 3, 66, 34},      // a right food of three
      {50, false, 33, 53.3f, 33},           // a wrong food of three
      {10, true, 25, 0, 25},                // never below 0
      {99, false, 25, 100, 25},             // never above 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << (c.happy ? " happy " : " sad ") << c.amount);
    bar->slider->SetValue(c.start);
    happySteps = sadSteps = 0;
    Log::ClearCaptured();
    c.happy ? bar->HappyState(c.amount) : bar->SadState(c.amount);
    // Long enough for the longest fill, 34 steps, to end before the next case sets the slider.
    w->StepSeconds(2);
    EXPECT_NEAR(Value(), c.end, 1e-3f);
    EXPECT_EQ(c.happy ? happySteps : sadSteps, c.steps);
    EXPECT_EQ(test::TestWorld::CountLog("Bar yükselmeli"), c.happy ? 1 : 0);
    // A happy fill that ran its course leaves the handle effect playing.
    EXPECT_EQ(bar->handleParticle->isPlaying(), c.happy);
  }
}

TEST_F(Bars, FourRightFoodsEmptyTheBar) {
  for (int i = 0; i < 4; ++i) {
    bar->HappyState(25);
    w->StepSeconds(1);
  }
  EXPECT_FLOAT_EQ(Value(), 0);
}

// The running fill is not cut off at once: it takes one more step after the new fill has begun.
TEST_F(Bars, ASadFillDuringAHappyOneEndsItAfterOneMoreStep) {
  bar->HappyState(25);
  w->StepSeconds(0.1);
  const float before = Value();
  const int happyBefore = happySteps;
  bar->SadState(25);
  EXPECT_NEAR(Value(), before + 0.1f, 1e-4f);  // the sad fill's first step at once
  EXPECT_FALSE(bar->handleParticle->isPlaying());
  w->StepSeconds(2);
  EXPECT_EQ(happySteps, happyBefore + 1);
  EXPECT_EQ(sadSteps, 25);
  // One late happy step takes 1 away and 25 sad steps add 2.5.
  EXPECT_NEAR(Value(), before - 1 + 2.5f, 1e-3f);
  EXPECT_FALSE(bar->handleParticle->isPlaying());
}

TEST_F(Bars, AHappyFillDuringASadOneEndsItAfterOneMoreStep) {
  // Starting at 50 keeps both fills clear of the limits, which would hide a missing or extra step.
  bar->slider->SetValue(50);
  bar->SadState(25);
  w->StepSeconds(0.1);
  const float before = Value();
  const int sadBefore = sadSteps;
  bar->HappyState(10);
  w->StepSeconds(1);
  EXPECT_EQ(sadSteps, sadBefore + 1);
  EXPECT_EQ(happySteps, 10);
  EXPECT_NEAR(Value(), before - 10 + 0.1f, 1e-3f);
}

TEST_F(Bars, TheWaterBarGoesDownAUnitAStep) {
  auto* water = game::WaterBarController::Instance.Get();
  water->Decrease(30);
  EXPECT_FLOAT_EQ(water->slider->value(), 99);  // the first step at once
  w->Step(10);
  EXPECT_FLOAT_EQ(water->slider->value(), 89);  // then one a frame
  w->StepSeconds(1);
  // The remaining 19 of the 30 steps: 89 - 19 = 70. The next decrease asks for 80 from there and
  // stops at 0.
  EXPECT_FLOAT_EQ(water->slider->value(), 70);
  water->Decrease(80);
  w->StepSeconds(2);
  EXPECT_FLOAT_EQ(water->slider->value(), 0);
}

}  // namespace
