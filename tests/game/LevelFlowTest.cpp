// A level from its load to its result screen, and the moves between levels,
// on the shipped scene files.
#include <gtest/gtest.h>

#include <fstream>

#include "TestWorld.h"
#include "engine/kits/AdsKit.h"
#include "engine/tween/Tweens.h"
#include "game/core/KestovaKey.h"
#include "game/core/SaveSystem.h"
#include "game/core/Timer.h"
#include "game/core/Transition.h"
#include "game/ui/UIController.h"
#include "game/core/Loader.h"

using namespace engine;
using game::GameManager;

namespace {

// Plays shipped levels through the engine and checks what a player would see and what is recorded:
// screens, captions, the saved level and the analytics file, read back line by line. The fixture
// loads level 1 with its own data folder, steps one frame and keeps the game manager; tests then
// call that manager or tap, and step time forward. A scene change is requested first and happens
// during a later step, so checks come both before and after that step. Two parameterised suites
// follow, for moving to the next level and for choosing the first scene from the store.
std::vector<std::string> AnalyticsLines(const std::string& dataDir) {
  std::ifstream in(dataDir + "/analytics.jsonl");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Counts lines, not occurrences: a line holding the text twice still adds one.
int CountContaining(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (const auto& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

class LevelFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<test::TestWorld>(test::ShippedContent(), data.path);
    ASSERT_TRUE(w->Load(1));
    w->Step();
    gm = GameManager::Instance.Get();
    ASSERT_NE(gm, nullptr);
  }
  game::UIController& ui() { return *gm->uiController; }
  // Asks about the whole hierarchy, so a screen under an inactive parent counts as hidden.
  bool CompletedShown() { return ui().completedUI->gameObject().activeInHierarchy(); }
  bool FailedShown() { return ui().failedUI->gameObject().activeInHierarchy(); }

  // Declared before the world so that it is destroyed after it: the folder outlasts everything
  // that may still write there.
  test::TempDir data;
  std::unique_ptr<test::TestWorld> w;
  // Belongs to the loaded scene. After a scene change it may only be compared, not followed.
  GameManager* gm = nullptr;
};

TEST_F(LevelFlow, StartsWaitingWithItsCaptionAndReportsTheStart) {
  EXPECT_EQ(gm->id, 1);
  EXPECT_EQ(ui().levelText->text, "Level 1");
  EXPECT_FALSE(gm->isStart);
  EXPECT_EQ((*w)->targetFrameRate(), 60);
  EXPECT_EQ(CountContaining(AnalyticsLines(data.path), "\"level_started\""), 1);
  EXPECT_EQ(CountContaining(AnalyticsLines(data.path), "\"level\":1"), 1);
}

TEST_F(LevelFlow, TapOnTheStartScreenFadesItOut) {
  w->Tap(270, 700);
  EXPECT_TRUE(gm->isStart);
  EXPECT_TRUE(gm->IsResume());
  auto* group = ui().startUI->GetComponent<CanvasGroup>();
  // Just after the tap the fade has begun but the screen is still enabled; both change over once
  // the fade has run out.
  EXPECT_LT(group->alpha, 1.0f);
  EXPECT_TRUE(ui().startUI->enabled());
  w->StepSeconds(0.16);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(ui().startUI->enabled());
  // The finished fade disables the component and leaves its object active, so code testing for the
  // screen should look at enabled().
  EXPECT_TRUE(ui().startUI->gameObject().activeSelf());
  // The start screen no longer takes presses.
  w->Tap(270, 700);
  EXPECT_TRUE(gm->IsResume());
}

TEST_F(LevelFlow, CompletedScreenComesUpAfterThreeTenthsAndTheFirstEndWins) {
  // Deadlines are measured from this moment on the engine's clock, so the checks just before and
  // at the delay do not add up rounding from several waits.
  double t0 = (*w)->time();
  gm->LevelCompleted();
  gm->GameOver();  // same frame: ignored
  gm->LevelCompleted();  // repeat: ignored
  EXPECT_TRUE(gm->isCompleted);
  EXPECT_FALSE(gm->isFailed);
  w->StepUntil(t0 + 0.29);
  EXPECT_FALSE(CompletedShown());
  w->StepUntil(t0 + 0.3);
  EXPECT_TRUE(CompletedShown());
  // Two seconds is past the 1.2 s delay of the failed screen, so a GameOver that had been wrongly
  // accepted would show by now.
  w->StepSeconds(2.0);
  EXPECT_FALSE(FailedShown());
  auto lines = AnalyticsLines(data.path);
  EXPECT_EQ(CountContaining(lines, "\"level_completed\""), 1);
  EXPECT_EQ(CountContaining(lines, "\"level_failed\""), 0);
  EXPECT_EQ(CountContaining(lines, "\"score\":0"), 1);
}

TEST_F(LevelFlow, FailedScreenComesUpAfterOnePointTwoSecondsWithItsCaption) {
  double t0 = (*w)->time();
  gm->GameOver();
  gm->LevelCompleted();
  EXPECT_TRUE(gm->isFailed);
  EXPECT_FALSE(gm->isCompleted);
  // The caption stays inactive on its own account until the failed screen comes up.
  EXPECT_FALSE(ui().levelFailed->gameObject().activeSelf());
  w->StepUntil(t0 + 1.19);
  EXPECT_FALSE(FailedShown());
  w->StepUntil(t0 + 1.2);
  EXPECT_TRUE(FailedShown());
  EXPECT_TRUE(ui().levelFailed->gameObject().activeInHierarchy());
  // The caption pulses up to 1.2 and settles back at 1.
  float peak = 0;
  // The peak is sampled frame by frame, since the pulse has settled back by the end of the loop.
  for (int i = 0; i < 45; ++i) {
    w->Step();
    peak = std::max(peak, ui().levelFailed->transform().localScale.x);
  }
  EXPECT_NEAR(peak, 1.2f, 0.005f);
  EXPECT_FLOAT_EQ(ui().levelFailed->transform().localScale.x, 1.0f);
  auto lines = AnalyticsLines(data.path);
  EXPECT_EQ(CountContaining(lines, "\"level_failed\""), 1);
  EXPECT_EQ(CountContaining(lines, "\"level_completed\""), 0);
}

TEST_F(LevelFlow, ALevelCanEndBeforeTheStartTap) {
  gm->GameOver();
  EXPECT_TRUE(gm->isFailed);
  EXPECT_FALSE(gm->IsResume());
}

TEST_F(LevelFlow, NoTweenOfALevelRunsAfterItsSceneIsUnloaded) {
  Text* caption = ui().levelText.Get();
  // Captured by reference in the tween's setter, so it counts the frames in which that tween still
  // runs.
  int setterCalls = 0;
  (*w)->Service<engine::TweenService>().To<float>([] { return 0.0f; }, [&](float) { ++setterCalls; }, 1.0f, 5.0f);
  // This second tween writes to a transform that goes away with the scene; at five seconds, both
  // would outlast the test if nothing stopped them.
  TweenScale(caption->transform(), Vec3(3), 5.0f);
  w->Step();
  EXPECT_GT(setterCalls, 0);
  (*w)->LoadScene(2);
  w->Step();  // tweens still run in the frame that asks for the change
  EXPECT_EQ((*w)->ActiveBuildIndex(), 2);
  // Taken after the step that changes scene, because tweens may still add to the count during it.
  int before = setterCalls;
  w->StepSeconds(1);
  EXPECT_EQ(setterCalls, before);
}

TEST_F(LevelFlow, ResetLevelReloadsWithoutTouchingTheSavedLevel) {
  // Level 3 differs from the running level 1, so a reset that saved the current level would be
  // noticed.
  game::SaveSystem::Instance().SaveLevel(3);
  gm->transition->ResetLevel();
  w->Step();
  EXPECT_EQ((*w)->ActiveBuildIndex(), 1);
  EXPECT_NE(GameManager::Instance.Get(), gm);  // a fresh game manager
  EXPECT_EQ(game::SaveSystem::Instance().CurrentLevel(), 3);
}

TEST_F(LevelFlow, SecondGameManagerDestroysItsOwnObject) {
  GameObject* extra = (*w)->CreateObject("Second");
  extra->AddComponent<GameManager>();
  // The reference turns false once its object is destroyed, which a raw pointer could not show.
  Ref<GameObject> ref(extra);
  w->Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(GameManager::Instance.Get(), gm);
}

// ---- moves between levels, over a build of ten scenes ----

class TenScenes : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TenScenes, NextLevelSavesThenLoads) {
  auto [from, to] = GetParam();
  test::TempDir content, data;
  test::CopyShippedContent(content);
  std::string build = R"({"scenes": ["scenes/Startup.json")";
  // All nine levels use the same file, so only the build index tells them apart, and the caption
  // checked at the end must come from that index.
  for (int i = 1; i < 10; ++i) build += R"(, "levels/Level1.json")";
  content.Write("build.json", build + "]}");
  test::TestWorld w(content.path, data.path);
  ASSERT_TRUE(w.Load(from));
  w.Step();
  GameManager::Instance->transition->NextLevel();
  // Saved before the load happens.
  EXPECT_EQ(game::SaveSystem::Instance().CurrentLevel(), to);
  // NextLevel only asks for the load; the old scene is still active until the next step.
  EXPECT_EQ(w->ActiveBuildIndex(), from);
  w.Step();
  EXPECT_EQ(w->ActiveBuildIndex(), to);
  w.Step();
  EXPECT_EQ(GameManager::Instance->uiController->levelText->text, "Level " + std::to_string(to));
}

// From the last index, 9, the cycle goes back to 2 and not to 1: level 1 is left out after the
// first round.
INSTANTIATE_TEST_SUITE_P(Cycle, TenScenes,
                         ::testing::Values(std::pair{1, 2}, std::pair{8, 9}, std::pair{9, 2}, std::pair{5, 6}));

// ---- start-up ----

struct StartCase {
  const char* store;  // contents of store.json, or nullptr for a first run
  int expectedScene;
  bool warns;
};

class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, LoadsTheSavedLevel) {
  const StartCase& c = GetParam();
  test::TempDir data;
  // The store has to be on disk before the world is built.
  if (c.store) data.Write("store.json", c.store);
  ::setenv("FEAST_ADS_KEY", "A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6", 1);
  // The key must be reread after the environment changes. A key of the wrong form logs a warning
  // of its own, which would upset the check on warnings below.
  game::KestovaKey::Reload();
  test::TestWorld w(test::ShippedContent(), data.path);
  ASSERT_TRUE(w.Load(0));
  w.Step(3);
  EXPECT_EQ(w->ActiveBuildIndex(), c.expectedScene);
  EXPECT_EQ(Log::CountWarnings() > 0, c.warns);
  w.Step();
  ASSERT_TRUE(GameManager::Instance);
  EXPECT_EQ(GameManager::Instance->uiController->levelText->text, "Level " + std::to_string(c.expectedScene));
  // The loader survives the scene change, inert.
  EXPECT_NE(w->FindObjectOfType<game::Loader>(), nullptr);
  ::unsetenv("FEAST_ADS_KEY");
  // Rereads once more so the key does not carry over into later tests.
  game::KestovaKey::Reload();
}

// Without a store the game starts at level 1 silently. The numbers 42 and 0 and the file cut short
// also lead to level 1, but with a warning; 0 is the index of the start-up scene itself, so it
// cannot be a saved level.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUp,
    ::testing::Values(StartCase{nullptr, 1, false},
                      StartCase{R"({"Level": 3})", 3, false},
                      StartCase{R"({"Level": 42})", 1, true},
                      StartCase{R"({"Level": 0})", 1, true},
                      StartCase{"{\"Level\": 3", 1, true}));

TEST(StartUpWarnings, NamesWhatIsWrong) {
  test::TempDir data;
  data.Write("store.json", R"({"Level": 42})");
  test::TestWorld w(test::ShippedContent(), data.path);
  ASSERT_TRUE(w.Load(0));
  w.Step(3);
  // Exactly one entry: the message must not repeat over the frames stepped.
  EXPECT_EQ(test::TestWorld::CountLog("the saved level 42 is not a level of this build"), 1);
}

}  // namespace
