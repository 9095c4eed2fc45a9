// The tutorial hand: it shows once the first request has stood a second and
// goes for good at the first tap on a food.
#include <gtest/gtest.h>

#include <set>

#include "ChatScene.h"
#include "ScenePicture.h"
#include "engine/render/Camera.h"
#include "game/core/TargetFood.h"
#include "game/ui/TutorialController.h"
#include "game/ui/UIController.h"

using namespace engine;
using test::ChatLevel;

namespace {

// The HUD with its clip player, and the tutorial (or a plain object) under it.
std::string Hud(bool tutorial) {
  const std::string tutorialComponent =
      tutorial ? R"({"type": "TutorialController", "hand": "GameManager/UI/GameplayUI/Tutorial/Hand"})" : "";
  return R"(, {"name": "UI", "components": [{"type": "UIController"},
      {"type": "ClipPlayer", "clips": ["anims/HandAnimation.json"]}], "children": [
      {"name": "GameplayUI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Tutorial", "components": [)" + tutorialComponent + R"(],
         "children": [{"name": "Hand", "components": [{"type": "Image", "sprite": "hand"}]}]}]}]})";
}

std::unique_ptr<ChatLevel> LevelWithHud(bool tutorial) {
  return std::make_unique<ChatLevel>(test::ChatOptions{.buildIndex = 1, .managerChildren = Hud(tutorial)});
}

ClipPlayer& Clips() { return *game::GameManager::Instance->uiController->anim; }

TEST(Tutorial, TheHandPointsFromASecondAfterTheFirstRequestUntilATap) {
  auto level = LevelWithHud(true);
  ASSERT_TRUE(level->loaded) << level->errors;
  GameObject* hand = level->w->world->ActiveScene()->Find("GameManager/UI/GameplayUI/Tutorial/Hand");
  ASSERT_NE(hand, nullptr);
  level->w->StepSeconds(0.9);
  EXPECT_FALSE(Clips().IsPlaying("HandAnimation"));
  level->w->StepSeconds(0.2);
  EXPECT_TRUE(Clips().IsPlaying("HandAnimation"));
  // Asked every frame, the clip runs on: the hand moves.
  const Vec3 a = hand->transform().localPosition;
  level->w->StepSeconds(0.25);
  EXPECT_TRUE(Clips().IsPlaying("HandAnimation"));
  EXPECT_NE(hand->transform().localPosition, a);

  level->feed->isClicked = true;
  level->w->Step();
  EXPECT_FALSE(Clips().IsPlaying("HandAnimation"));
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_FALSE(hand->transform().parent()->gameObject().activeSelf());
  // Gone for good, even when later requests wait for a tap.
  level->feed->isClicked = false;
  level->w->StepSeconds(2);
  EXPECT_FALSE(Clips().IsPlaying("HandAnimation"));
}

TEST(Tutorial, ATapBeforeTheFirstRequestEndsItWithoutTheHand) {
  auto level = LevelWithHud(true);
  ASSERT_TRUE(level->loaded) << level->errors;
  level->w->Step();
  level->feed->isClicked = true;
  bool played = false;
  for (int i = 0; i < 90; ++i) {
    level->w->Step();
    played = played || Clips().IsPlaying("HandAnimation");
  }
  EXPECT_FALSE(played);
  EXPECT_FALSE(level->w->world->ActiveScene()->Find("GameManager/UI/GameplayUI/Tutorial")->activeSelf());
}

TEST(Tutorial, NoTutorialNoHand) {
  auto level = LevelWithHud(false);
  ASSERT_TRUE(level->loaded) << level->errors;
  level->w->StepSeconds(3);
  EXPECT_FALSE(Clips().IsPlaying("HandAnimation"));
}

// On the first level as shipped, the finger touches the food the first
// request names, whichever food that is.
TEST(Tutorial, TheFingerTouchesTheFoodTheFirstRequestNames) {
  std::set<std::string> pointedAt;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    test::TestWorld w(test::ShippedContent(), "", seed);
    ASSERT_TRUE(w.Load(1));
    GameObject* tutorial = w->ActiveScene()->Find("GameManager/UI/GameplayUI/Tutorial");
    ASSERT_NE(tutorial, nullptr);
    auto* feed = game::CommentsController::Instance.Get();
    ASSERT_NE(feed, nullptr);
    for (int i = 0; i < 600 && !(feed->isFoodCommentsSpawned && Clips().IsPlaying("HandAnimation")); ++i) w.Step();
    ASSERT_TRUE(Clips().IsPlaying("HandAnimation"));
    ASSERT_TRUE(feed->selectFood.has_value());
    // The finger of the hand at rest in its clip, over the 3D picture.
    const auto* picture = tutorial->transform().Find("Hand")->gameObject().GetComponent<Image>();
    ASSERT_NE(picture, nullptr);
    const Vec2 fingertip = Vec2(tutorial->transform().position()) +
                           picture->size * Vec2(game::TutorialController::kFingertipX, game::TutorialController::kFingertipY);
    std::vector<game::TargetFood*> foods = w->FindObjectsOfType<game::TargetFood>();
    const test::ScenePicture scene(*w, [&](const Transform& t) {
      for (const Transform* p = &t; p; p = p->parent())
        for (size_t i = 0; i < foods.size(); ++i)
          if (p == &foods[i]->transform()) return int(i);
      return -1;
    });
    const int touched = scene.SeenAt(fingertip.x, fingertip.y);
    ASSERT_GE(touched, 0) << "the finger touches no food";
    EXPECT_EQ(foods[size_t(touched)]->name, *feed->selectFood);
    pointedAt.insert(*feed->selectFood);
  }
  EXPECT_GT(pointedAt.size(), 1u) << "the first request named the same food for every seed; the test shows nothing";
}

}  // namespace
