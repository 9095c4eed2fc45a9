// The streamer's rules on a shipped level: the face fills by steps, hot food
// never counts, taps are gated, and the meal's end decides the result by the
// mood bar once the streamer is back in its idle pose.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestWorld.h"
#include "app/Simulator.h"
#include "app/Bots.h"
#include "game/audience/BarController.h"
#include "game/audience/CommentsController.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/ui/ScrollDetect.h"

using namespace engine;
using game::PlayerControllerV2;

namespace {

class Streamer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.Load(2));  // Sushi, Chili (hot), Taco, Onion, Cake, Burger
    w.Step();
    p = PlayerControllerV2::Instance.Get();
    feed = game::CommentsController::Instance.Get();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(feed, nullptr);
    game::GameManager::Instance->StartGame();
    p->Play();
  }
  game::TargetFood* Food(const std::string& name) {
    for (auto* f : w->FindObjectsOfType<game::TargetFood>(true))
      if (f->name == name) return f;
    return nullptr;
  }
  // The bite of a food, as the animation's events call it.
  void Bite(const std::string& name) {
    p->food = Food(name);
    ASSERT_TRUE(p->food) << name;
    p->ready = false;  // as the tap leaves it
    p->SelectFood();
    p->Eat();
    w.StepSeconds(0.15);  // the bite's shrink, then the reaction
  }
  float Face() const { return p->bodyMesh->GetBlendShapeWeight(24); }
  Vec2 ScreenOf(const std::string& name) {
    for (const auto& f : app::ScreenView::Look(*w).foods)
      if (f.name == name) return f.screen;
    ADD_FAILURE() << "no " << name << " on screen";
    return {};
  }

  test::TestWorld w;
  PlayerControllerV2* p = nullptr;
  game::CommentsController* feed = nullptr;
};

TEST_F(Streamer, FaceStepIsTwoHundredOverTheCountRoundedUp) {
  const std::pair<int, float> cases[] = {{4, 50}, {3, 67}, {7, 29}, {6, 34}};
  for (auto [count, step] : cases) {
    p->foodEatCount = count;
    p->bsWeight = 0;
    p->foodCount = 10;
    Bite("Sushi");
    EXPECT_FLOAT_EQ(p->bsWeight, step) << count;
    w.StepSeconds(0.25);
    for (int shape : PlayerControllerV2::kFaceShapes)
      EXPECT_NEAR(p->bodyMesh->GetBlendShapeWeight(shape), step, 0.01f) << count;
    EXPECT_TRUE(p->ready) << "a face that is not full takes the next tap at once";
    Food("Sushi")->gameObject().SetActive(true);
    for (int shape : PlayerControllerV2::kFaceShapes) p->bodyMesh->SetBlendShapeWeight(shape, 0);
  }
}

TEST_F(Streamer, FullFaceOrLastWantedFoodSwallows) {
  p->foodEatCount = 1;  // one food fills the face
  p->foodCount = 3;
  Bite("Taco");
  EXPECT_FLOAT_EQ(p->bsWeight, 0);
  EXPECT_TRUE(p->anim->GetBool("Eating"));
  EXPECT_FALSE(p->ready);
  EXPECT_EQ(p->foodCount, 2);
  // The last wanted food swallows even when the face is far from full.
  p->foodEatCount = 7;
  p->foodCount = 1;
  p->anim->SetBool("Eating", false);
  Bite("Cake");
  EXPECT_TRUE(p->anim->GetBool("Eating"));
  EXPECT_EQ(p->foodCount, 0);
}

TEST_F(Streamer, HotFoodNeverCountsAndNeverMovesTheFace) {
  game::TargetFood* chili = Food("Chili");
  chili->happyFood = true;  // even a wanted hot food
  int before = p->foodCount;
  Bite("Chili");
  EXPECT_EQ(p->foodCount, before);
  EXPECT_FLOAT_EQ(Face(), 0);
  EXPECT_FALSE(p->ready);
  w.StepSeconds(1.0);
  EXPECT_TRUE(p->ready);  // FinishEat a second after the bite
  // The body turns red after a moment, then back to its normal tint.
  w.StepSeconds(1.2);
  EXPECT_GT(p->bodyMesh->color.r - p->bodyMesh->color.g, 0.2f);
  w.StepSeconds(1.0);
  EXPECT_NEAR(p->bodyMesh->color.g, p->baseColor.g, 0.01f);
}

TEST_F(Streamer, SickReactionTintsGreenThenBack) {
  p->anim->SetBool("Happy", false);
  p->anim->SetBool("Angry", false);
  p->anim->SetInteger("BadType", 1);
  p->SendCall("EatFinish");
  w.StepSeconds(0.6);
  EXPECT_EQ(p->bodyMesh->color, p->baseColor);  // the tint waits 0.7 s
  float closest = 1;
  for (int i = 0; i < 120; ++i) {
    w.Step();
    closest = std::min(closest, glm::length(p->bodyMesh->color - p->badColor));
  }
  EXPECT_LT(closest, 0.01f);
  w.StepSeconds(0.6);
  EXPECT_NEAR(p->bodyMesh->color.r, p->baseColor.r, 0.01f);
}

TEST_F(Streamer, TapsAreIgnoredDuringABreakBeforeTheFirstRequestAndUnderTheFoodPanel) {
  w.StepSeconds(0.5);
  ASSERT_FALSE(feed->isPlay);  // the first request comes 0.8 s after the start
  w.Tap(ScreenOf("Sushi").x, ScreenOf("Sushi").y);
  EXPECT_EQ(test::TestWorld::CountLog("TIKLANDI"), 0);
  w.StepSeconds(1.0);
  ASSERT_TRUE(feed->isPlay);
  feed->onBreakTime = true;
  w.Tap(ScreenOf("Sushi").x, ScreenOf("Sushi").y);
  EXPECT_EQ(test::TestWorld::CountLog("TIKLANDI"), 0);
  feed->onBreakTime = false;
  GameObject* panel = w->CreateObject("Panel");
  auto* scroll = panel->AddComponent<game::ScrollDetect>();
  scroll->isScrollBarEnable = true;
  w.Tap(ScreenOf("Sushi").x, ScreenOf("Sushi").y);
  EXPECT_EQ(test::TestWorld::CountLog("TIKLANDI"), 0);
  scroll->isScrollBarEnable = false;
  // A tap that misses every food only writes the log line.
  w.Tap(20, 300);
  EXPECT_EQ(test::TestWorld::CountLog("TIKLANDI"), 1);
  EXPECT_TRUE(p->ready);
  w.Tap(ScreenOf("Taco").x, ScreenOf("Taco").y);
  EXPECT_FALSE(p->ready);
  EXPECT_EQ(p->food->name, "Taco");
  EXPECT_TRUE(feed->isClicked);
  game::ScrollDetect::Instance.Reset();
}

TEST(StreamerMeal, ResultByTheMoodBarOnceBackInIdle) {
  struct Case {
    float mood;
    bool completes;
  };
  for (Case c : {Case{75, false}, Case{74.9f, true}}) {
    test::TestWorld world;
    ASSERT_TRUE(world.Load(2));
    world.Step();
    auto* streamer = PlayerControllerV2::Instance.Get();
    game::BarController::Instance->slider->SetValue(c.mood);
    streamer->foodCount = 0;
    streamer->anim->SetTrigger("Eat");  // leave the idle pose
    world.StepSeconds(0.1);
    ASSERT_NE(streamer->anim->CurrentStateName(), "IDLE");
    streamer->FinishEat();
    EXPECT_TRUE(streamer->finish);
    world.StepSeconds(0.5);
    auto* gm = game::GameManager::Instance.Get();
    EXPECT_FALSE(gm->isCompleted || gm->isFailed) << "waits for the idle pose";
    world.StepSeconds(5);
    EXPECT_EQ(gm->isCompleted, c.completes) << c.mood;
    EXPECT_EQ(gm->isFailed, !c.completes) << c.mood;
    streamer->FinishEat();  // ignored once the meal is over
  }
}

TEST_F(Streamer, CheckerRefusesAStreamerThatCannotEat) {
  test::TempDir content;
  test::CopyShippedContent(content);
  std::string scene;
  {
    std::ifstream in(content.path + "/scenes/Level1.json");
    std::stringstream ss;
    ss << in.rdbuf();
    scene = ss.str();
  }
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = scene;
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  const std::pair<std::string, std::string> cases[] = {
      {replace("\"foodEatCount\": 3", "\"foodEatCount\": 0"), "PlayerControllerV2.foodEatCount"},
      {replace("\"name\": \"Burger 1\"", "\"name\": \"Burger 1\", \"set\": {\"TargetFood\": {\"name\": \"Kebab\"}}"),
       "no hand copy named \"Kebab\""},
  };
  for (const auto& [text, expected] : cases) {
    content.Write("scenes/Level1.json", text);
    std::ostringstream out;
    EXPECT_NE(app::CheckScenes(content.path, out), 0) << expected;
    EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
  }
}

}  // namespace
