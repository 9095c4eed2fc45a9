// The streamer's rules on a shipped level: the face fills by steps, hot food
// never counts, taps are gated, and the meal's end decides the result by the
// mood bar once the streamer is back in its idle pose.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MealChecks.h"
#include "TestWorld.h"
#include "app/Simulator.h"
#include "app/Bots.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "game/audience/BarController.h"
#include "game/core/AudioManager.h"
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

TEST_F(Streamer, AngerAtAFoodNotAskedForLastsAsLongAsItsReaction) {
  struct Case {
    const char* food;
    bool angryAfterTheBite;  // just after the bite's reaction
    bool angryAfterASecond;
  };
  const Case cases[] = {
      {"Onion", false, false},  // unwanted: the reaction clears it at once
      {"Taco", false, false},   // wanted, room in the face: cleared by the FinishEat of the same reaction
      {"Chili", true, false},   // hot: until FinishEat a second after the bite
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.food);
    feed->selectFood = "Cake";  // the chat asks for another food
    Bite(c.food);
    EXPECT_EQ(p->anim->GetBool("Angry"), c.angryAfterTheBite);
    w.StepSeconds(0.8);
    EXPECT_EQ(p->anim->GetBool("Angry"), c.angryAfterTheBite);
    w.StepSeconds(0.3);
    EXPECT_EQ(p->anim->GetBool("Angry"), c.angryAfterASecond);
    EXPECT_EQ(test::TestWorld::CountLog("select food: Cake food: " + std::string(c.food)), 1);
    w.StepSeconds(3);  // the reaction ends before the next bite
  }
}

TEST_F(Streamer, ChewingStartedTwiceSoundsOnceAndSplatsTwice) {
  p->food = Food("Taco");
  auto* sfx = game::GameManager::Instance->SFXController();
  const std::string chew = sfx->clips[size_t(p->food->chewingSoundIndex)]->name;
  auto chewSounds = [&] {
    int n = 0;
    for (const auto& s : dynamic_cast<HeadlessAudioDevice&>(w->Service<engine::AudioDevice>()).played()) n += s.clip == chew;
    return n;
  };
  p->StartChewing();
  const double firstSplat = p->splatEffect->playedAt();
  w.StepSeconds(0.5);  // past the sound player's gap, so only the chewing flag holds the sound back
  p->StartChewing();
  EXPECT_EQ(chewSounds(), 1);
  EXPECT_GT(p->splatEffect->playedAt(), firstSplat);
  EXPECT_TRUE(p->splatEffect->isPlaying());
}

TEST_F(Streamer, VomitingEmptiesTheFaceSoTheNextFoodFillsOneStep) {
  p->foodCount = 10;  // foodEatCount 4: a step of 50
  Bite("Sushi");
  Bite("Taco");
  EXPECT_FLOAT_EQ(p->bsWeight, 100);
  p->Vomit();
  EXPECT_FLOAT_EQ(p->bsWeight, 0);
  w.StepSeconds(0.6);
  EXPECT_NEAR(Face(), 0, 0.01f);
  Bite("Cake");
  EXPECT_FLOAT_EQ(p->bsWeight, 50);
  w.StepSeconds(0.3);
  EXPECT_NEAR(Face(), 50, 0.01f);
}

TEST_F(Streamer, LookSticksReturnToThePoseBeforeTheFocus) {
  for (game::Stick* stick : {&p->leftStick, &p->rightStick}) {
    ASSERT_TRUE(stick->Point);
    const Quat before = stick->Point->localRotation;
    stick->MoveFocus();
    w.StepSeconds(3);  // the focus pose, then the last pose, long reached
    EXPECT_GT(std::abs(glm::dot(stick->Point->localRotation, engine::EulerDegrees(stick->LastRotation))), 0.9999f);
    ASSERT_LT(std::abs(glm::dot(stick->Point->localRotation, before)), 0.9999f) << "the stick turned";
    stick->OnReset();
    w.StepSeconds(0.25);
    EXPECT_GT(std::abs(glm::dot(stick->Point->localRotation, before)), 0.9999f);
  }
}

TEST_F(Streamer, AWatchPausesTheChatOnlyWhileItAsksForNothing) {
  ASSERT_TRUE(feed->hasAnimationBreak);
  w.StepSeconds(1.0);
  ASSERT_TRUE(feed->selectFood.has_value());
  p->WatchAnimations();  // a request is open: no pause, taps still count
  EXPECT_FALSE(feed->onBreakTime);
  EXPECT_FALSE(p->anim->GetBool("CanWatch"));
  p->FinishWatchAnimations();
  feed->selectFood.reset();  // as after a time-out
  w.Step();
  EXPECT_TRUE(p->anim->GetBool("CanWatch"));
  p->WatchAnimations();
  EXPECT_TRUE(feed->onBreakTime);
  // The repeat of the last request comes up during the watch: the pause
  // ends on the next frame and the chat goes on asking for that food.
  feed->SendCall("ShowSameFoodComment");
  const std::string asked = *feed->selectFood;
  w.Step();
  EXPECT_FALSE(feed->onBreakTime);
  w.StepSeconds(2);
  EXPECT_EQ(feed->selectFood, asked);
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

// Every reaction of the shipped streamer, with a second tap at each moment
// of it and then a third food tapped again and again until it is taken: no
// tap replaces a food that is on its way to the mouth, each food taken is
// judged once under its own name, and nothing stays in the hand or glowing
// on the table.
TEST(StreamerMeal, TapsDuringAReactionNeverChangeTheFoodBeingEaten) {
  enum class First { Requested, OtherWanted, Named };
  struct Reaction {
    const char* what;
    int level;
    First first;
    const char* named;  // the food for First::Named
    int foodEatCount;   // 1: the first wanted food fills the face
    int foodCount;      // wanted foods left; 0 keeps the level's
    int badType;        // forced after the bite; -1 leaves the random one
    const char* second;
  };
  const Reaction reactions[] = {
      {"happy: room left in the face", 2, First::Requested, "", 4, 0, -1, "Onion"},
      {"wanted but not asked for, room left", 2, First::OtherWanted, "", 4, 0, -1, "Onion"},
      {"swallow: the face fills", 2, First::Requested, "", 1, 0, -1, "Onion"},
      {"angry: the face fills with a food not asked for", 2, First::OtherWanted, "", 1, 0, -1, "Onion"},
      {"hot", 2, First::Named, "Chili", 4, 0, -1, "Onion"},
      {"sad", 2, First::Named, "Onion", 4, 0, 0, "Chili"},
      {"sick", 2, First::Named, "Onion", 4, 0, 1, "Chili"},
      {"the last wanted food ends the meal", 2, First::Requested, "", 4, 1, -1, "Onion"},
      {"break after the face fills", 3, First::Requested, "", 1, 0, -1, "Broccoli"},
  };
  const double moments[] = {0.05, 0.3, 0.6, 0.85, 0.95, 1.1, 1.4, 1.8, 2.2, 2.6, 3.0, 3.5, 4.0, 5.0};
  for (const Reaction& r : reactions) {
    for (double at : moments) {
      SCOPED_TRACE(std::string(r.what) + ", second tap " + std::to_string(at) + " s after the first");
      test::TestWorld w;
      ASSERT_TRUE(w.Load(r.level));
      w.Step();
      auto* p = PlayerControllerV2::Instance.Get();
      auto* feed = game::CommentsController::Instance.Get();
      game::GameManager::Instance->StartGame();
      p->Play();
      p->foodEatCount = r.foodEatCount;
      if (r.foodCount) p->foodCount = r.foodCount;
      while (!feed->selectFood) w.Step();
      app::ScreenView view = app::ScreenView::Look(*w);
      auto pick = [&]() -> const app::ScreenView::Food* {
        for (const auto& f : view.foods) {
          bool fits = r.first == First::Requested   ? f.name == *feed->selectFood
                      : r.first == First::OtherWanted ? f.treat && f.name != *feed->selectFood
                                                      : f.name == r.named;
          if (fits) return &f;
        }
        return nullptr;
      };
      const app::ScreenView::Food* first = pick();
      const app::ScreenView::Food *second = nullptr, *third = nullptr;
      for (const auto& f : view.foods)
        if (f.name == r.second) second = &f;
      for (const auto& f : view.foods)
        if (!third && first && f.name != first->name && f.name != r.second) third = &f;
      ASSERT_TRUE(first && second && third);
      test::MealChecks checks(*w);
      std::vector<std::string> taken;
      auto tap = [&](const app::ScreenView::Food& f) {
        const game::TargetFood* before = p->food.Get();
        w.Tap(f.screen.x, f.screen.y);
        if (p->food.Get() != before) {
          taken.push_back(p->food->name);
          // A food is taken only once the one before it has been judged.
          EXPECT_EQ(test::MealChecks::Judged().size(), taken.size() - 1) << "tap on " << f.name;
        }
      };
      tap(*first);
      ASSERT_EQ(taken, std::vector<std::string>{first->name});
      const double start = w->time();
      bool secondDone = false, badTypeSet = false;
      double nextThird = start + at + 0.25, end = start + 15;
      while (w->time() < end) {
        // Done a second after the third food is judged and the streamer is ready.
        if (taken.size() == 3 && end == start + 15 && p->ready && test::MealChecks::Judged().size() == 3)
          end = w->time() + 1;
        if (!secondDone && w->time() >= start + at) {
          tap(*second);
          secondDone = true;
        } else if (secondDone && taken.size() < 3 && w->time() >= nextThird) {
          tap(*third);
          nextThird += 0.25;
        } else {
          w.Step();
        }
        if (r.badType >= 0 && !badTypeSet && p->bitten == 1) {
          p->anim->SetInteger("BadType", r.badType);
          badTypeSet = true;
        }
        checks.Frame();
      }
      checks.AtRest();
      EXPECT_EQ(checks.faults, std::vector<std::string>{});
      EXPECT_EQ(test::MealChecks::Judged(), taken);
      EXPECT_TRUE(p->ready || p->finish);
      EXPECT_EQ(test::TestWorld::CountLog("is on its way to the mouth"), 0);
    }
  }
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
    std::ifstream in(test::ComposedSceneFile(content, "Level1"));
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
