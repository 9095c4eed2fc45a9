// The HUD's captions, the coin counter's pulse and the next button.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "game/ui/UIController.h"

using namespace engine;

namespace {

// Runs the HUD's controller on a cut-down scene and checks what reaches the screen: caption text,
// coin text, and the scales its tweens leave behind. The fixture writes the scene to a temporary
// folder, loads it and steps one frame, then keeps a raw pointer to the controller that the tests
// call directly. Tweens move only as the world is stepped, so a test makes a call, steps some
// time, and reads the result.
const char* kHud = R"({"name": "Hud", "objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "GameManager", "components": [{"type": "GameManager"}], "children": [
    {"name": "Timer", "components": [{"type": "Timer"}]},
    {"name": "UI", "components": [{"type": "UIController"}, {"type": "ClipPlayer"}], "children": [
      {"name": "GameplayUI", "components": [{"type": "Canvas"}], "children": [
        {"name": "SafeAreaFilter", "children": [{"name": "LevelText", "components": [{"type": "Text"}]}]},
        {"name": "Next", "components": [{"type": "Button"}]}]},
      {"name": "CoinPanelUI", "children": [{"name": "SafeAreaFilter", "children": [{"name": "TopPanel", "children": [
        {"name": "CoinPanel", "children": [{"name": "Text", "components": [{"type": "Text"}]}]}]}]}]}]}]}]})";

class Hud : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene is listed twice so that build index 1 exists; the caption test relies on it,
    // expecting "Level 1" before it sets a level itself.
    dir.Write("build.json", R"({"scenes": ["hud.json", "hud.json"]})");
    dir.Write("hud.json", kHud);
    w = std::make_unique<test::TestWorld>(dir.path);
    ASSERT_TRUE(w->Load(1));
    w->Step();
    ui = game::GameManager::Instance->uiController.Get();
    ASSERT_NE(ui, nullptr);
  }
  test::TempDir dir;
  std::unique_ptr<test::TestWorld> w;
  game::UIController* ui = nullptr;
};

TEST_F(Hud, CaptionOfEachLevelNumber) {
  EXPECT_EQ(ui->levelText->text, "Level 1");
  // Only -1 is the bonus level; 0 and -2 go through the ordinary numbered caption.
  const std::pair<int, const char*> cases[] = {{-1, "Bonus Level"}, {0, "Level 0"}, {-2, "Level -2"}, {12, "Level 12"}};
  for (auto [level, caption] : cases) {
    ui->SetLevel(level);
    EXPECT_EQ(ui->levelText->text, caption);
  }
}

TEST_F(Hud, CoinPulseRestartsFromTheCurrentScaleAndSettlesAtOne) {
  Transform& t = ui->counterText->transform();
  ui->AddCoin(3);
  // Stops while the first pulse is still under way, so the second call has a scale other than 1 to
  // start from.
  w->StepSeconds(0.05);
  float mid = t.localScale.x;
  EXPECT_GT(mid, 1.0f);
  EXPECT_LT(mid, 1.2f);
  ui->AddCoin(4);
  w->Step();
  EXPECT_GE(t.localScale.x, mid);  // grows on from where the first pulse was
  float peak = 0;
  for (int i = 0; i < 30; ++i) {
    w->Step();
    // The top of the pulse lasts a moment, so the largest scale over the frames is kept and
    // compared with a small tolerance.
    peak = std::max(peak, t.localScale.x);
  }
  EXPECT_NEAR(peak, 1.2f, 0.005f);
  EXPECT_FLOAT_EQ(t.localScale.x, 1.0f);
  EXPECT_EQ(ui->counterText->text, "7");
  ui->AddCoin(0);
  w->StepSeconds(0.1);
  EXPECT_GT(t.localScale.x, 1.0f);  // still pulses
  // The total is 3 + 4 + 0 - 10 = -3: it is shown as it is, not held at zero.
  ui->AddCoin(-10);
  EXPECT_EQ(ui->counterText->text, "-3");
}

TEST_F(Hud, NextButtonFoldsAwayAndComesBack) {
  ASSERT_TRUE(ui->nextBtn);
  ui->HideNextBtn();
  w->StepSeconds(0.25);
  EXPECT_NEAR(ui->nextBtn->transform().localScale.x, 0.0f, 1e-4f);
  // The button folds along x only, so its height stays at 1.
  EXPECT_FLOAT_EQ(ui->nextBtn->transform().localScale.y, 1.0f);
  ui->ShowNextBtn();
  w->StepSeconds(0.25);
  EXPECT_EQ(ui->nextBtn->transform().localScale, Vec3(1));
}

TEST_F(Hud, MissingScreensAreToleratedAtStart) {
  // This HUD has no start, completed or failed screens and no caption of
  // the failed screen: the lookups leave the fields empty.
  EXPECT_FALSE(ui->startUI);
  EXPECT_FALSE(ui->completedUI);
  EXPECT_FALSE(ui->levelFailed);
  // Starting the game has to work while the start screen's field is empty.
  game::GameManager::Instance->StartGame();
  EXPECT_TRUE(game::GameManager::Instance->isStart);
}

}  // namespace
