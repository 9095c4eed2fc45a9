// The viewer counter: climbs and falls viewer by viewer, and a change in one
// direction stops a running change of the other.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "game/audience/ViewerController.h"

using namespace engine;
using game::ViewerController;

namespace {

class Viewers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("build.json", R"({"scenes": ["v.json", "v.json"]})");
    dir.Write("v.json", R"({"name": "V", "objects": [
      {"name": "Viewers", "components": [{"type": "ViewerController"}], "children": [
        {"name": "Hidden", "active": false, "components": [{"type": "Text", "text": "hidden"}]},
        {"name": "Label", "components": [{"type": "Text", "text": "0"}]}]}]})");
    w = std::make_unique<test::TestWorld>(dir.path);
    ASSERT_TRUE(w->Load(1));
    w->Step();
    v = ViewerController::Instance.Get();
    ASSERT_NE(v, nullptr);
    v->OnViewerIncrease.Subscribe([this] { ++shownUp; });
    v->OnViewerDecrease.Subscribe([this] { ++shownDown; });
  }
  const std::string& Label() const { return v->viewerText->text; }
  void StepUntilIdle() { w->StepSeconds(20); }

  test::TempDir dir;
  std::unique_ptr<test::TestWorld> w;
  ViewerController* v = nullptr;
  int shownUp = 0;
  int shownDown = 0;
};

TEST_F(Viewers, StartsAtTwentyOnTheFirstActiveLabel) {
  EXPECT_EQ(v->viewerText->gameObject().name, "Label");
  EXPECT_EQ(Label(), "20");
  EXPECT_EQ(v->viewerCount, 20);
}

TEST_F(Viewers, AClimbShowsEveryStepAndEndsOnTheFinalCount) {
  v->IncreaseViewer(300);
  w->StepSeconds(0.5);
  // At most one viewer a frame, and the label is never ahead of the count.
  EXPECT_LE(v->viewerCount, 20 + 31);
  EXPECT_LE(std::stoi(Label()), v->viewerCount);
  StepUntilIdle();
  EXPECT_EQ(v->viewerCount, 320);
  EXPECT_EQ(Label(), "320");
  EXPECT_EQ(shownUp, 300);
  // The flash and the pulse settle.
  EXPECT_EQ(v->viewerText->color, Color(1, 1, 1, 1));
  EXPECT_EQ(v->viewerText->transform().localScale, Vec3(1));
}

TEST_F(Viewers, AFallStopsAtZero) {
  v->viewerCount = 12;
  v->DecreaseViewer(30);
  StepUntilIdle();
  EXPECT_EQ(v->viewerCount, 0);
  EXPECT_EQ(Label(), "0");
  EXPECT_EQ(shownDown, 12);
  EXPECT_EQ(v->viewerText->color, Color(1, 1, 1, 1));
}

TEST_F(Viewers, AFallDuringAClimbStopsTheClimbAfterOneMoreViewer) {
  v->IncreaseViewer(300);
  w->StepSeconds(0.3);
  const int before = v->viewerCount;
  const int shownBefore = shownUp;
  v->DecreaseViewer(10);
  EXPECT_EQ(v->viewerCount, before - 1);  // the fall's first viewer goes at once
  StepUntilIdle();
  EXPECT_EQ(shownUp, shownBefore + 1);  // the climb shows once more and ends
  EXPECT_EQ(shownDown, 10);
  EXPECT_EQ(v->viewerCount, before - 10 + 1);
  EXPECT_EQ(Label(), std::to_string(v->viewerCount));
}

TEST_F(Viewers, TwoClimbsRunSideBySide) {
  v->IncreaseViewer(100);
  w->Step();
  v->IncreaseViewer(100);
  StepUntilIdle();
  EXPECT_EQ(v->viewerCount, 220);
  EXPECT_EQ(Label(), "220");
}

}  // namespace
