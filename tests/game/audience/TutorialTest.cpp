// The tutorial hand: it shows once the first request has stood a second and
// goes for good at the first tap on a food.
#include <gtest/gtest.h>

#include "ChatScene.h"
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

}  // namespace
