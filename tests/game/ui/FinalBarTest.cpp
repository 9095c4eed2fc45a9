// The completed screen's bar: the percentage count, the food unlock and
// the stars earned by the audience's mood.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "game/audience/BarController.h"
#include "game/core/GameManager.h"
#include "game/ui/FinalBar.h"
#include "game/ui/UIController.h"

using namespace engine;
using game::FinalBar;

namespace {

// A scene written for these tests that holds a mood slider, a final bar and three stars, so each
// test picks the bar's start value and drain. A constructor can't use ASSERT_ macros, so a failed
// load is reported through loaded and every test checks that before touching bar, which stays
// null.
class FinalScreen {
 public:
  FinalScreen(int value, int decreaseValue) {
    test::CopyShippedContent(dir);
    // The same scene is listed twice so that index 1, the one loaded below, exists.
    dir.Write("build.json", R"({"scenes": ["f.json", "f.json"]})");
    auto star = [](int i) {
      return std::string(R"({"name": "Star)") + std::to_string(i) +
             R"(", "children": [{"name": "Star", "components": [{"type": "Image", "sprite": "star"}]}]})";
    };
    // The component's maxValue is 100 while the Bar slider is written with 1, so the later check
    // for 100 proves that the component sets the slider's range. The star fields get no reference
    // here.
    dir.Write("f.json", R"({"name": "F", "objects": [
      {"name": "GameManager", "components": [{"type": "GameManager"}], "children": [
        {"name": "Timer", "components": [{"type": "Timer"}]},
        {"name": "Audio", "components": [{"type": "AudioSource"}, {"type": "AudioManager", "delayBetweenClip": 0.12,
          "clips": ["sniff", "chew_soft", "chew_crunch", "chew_squish", "happy", "sad", "laugh", "angry",
                    "huhu_happy", "burning_hiss", "vomit", "gulp", "bite_1", "bite_2", "bite_3", "bite_4",
                    "star_ding", "wrong_buzzer"]}]}]},
      {"name": "Mood", "components": [{"type": "Slider"}, {"type": "BarController", "slider": "Mood"}]},
      {"name": "FinalBar", "components": [{"type": "FinalBar", "slider": "FinalBar/Bar", "maxValue": 100,
         "value": )" + std::to_string(value) + R"(, "decreaseValue": )" + std::to_string(decreaseValue) + R"(,
         "foodUnlocked": "FinalBar/FoodUnlocked", "levelCompleted": "FinalBar/LevelCompleted",
         "percent": "FinalBar/Percent"}], "children": [
        {"name": "Bar", "components": [{"type": "Slider", "minValue": 0, "maxValue": 1}]},
        {"name": "Percent", "components": [{"type": "Text"}]},
        {"name": "FoodUnlocked", "components": [{"type": "Text", "text": "Food unlocked!"}]},
        {"name": "LevelCompleted", "components": [{"type": "Text", "text": "LEVEL COMPLETED!"}]},
        {"name": "WinScreen", "children": [{"name": "Stars", "children": [)" +
                                  star(1) + ", " + star(2) + ", " + star(3) + "]}]}]}]}");
    w = std::make_unique<test::TestWorld>(dir.path);
    loaded = w->Load(1);
    if (!loaded) return;
    w->Step();
    bar = w->world->FindObjectOfType<FinalBar>(true);
  }
  // Reads each star's own active flag, whatever its parents' state; a missing star counts as not
  // shown.
  int StarsShown() const {
    int n = 0;
    for (auto* s : {bar->star1.Get(), bar->star2.Get(), bar->star3.Get()}) n += s && s->gameObject().activeSelf();
    return n;
  }
  // Counts every star_ding played so far, not just those since the last call. The cast to a
  // reference throws if the world runs on another audio device.
  int StarSounds() const {
    int n = 0;
    for (const auto& s : dynamic_cast<HeadlessAudioDevice&>(w->world->Service<engine::AudioDevice>()).played()) n += s.clip == "star_ding";
    return n;
  }

  // Declared before the world so that it is destroyed after it: the world is built on this
  // folder's path.
  test::TempDir dir;
  std::unique_ptr<test::TestWorld> w;
  bool loaded = false;
  FinalBar* bar = nullptr;
};

TEST(FinalBar, ThePercentageCountsUpAsTheBarDrains) {
  FinalScreen s(30, 30);
  ASSERT_TRUE(s.loaded);
  // 100 - 30 = 70, and the percent sign is still absent because it comes with the first count.
  EXPECT_EQ(s.bar->percent->text, "70");
  EXPECT_FLOAT_EQ(s.bar->slider->maxValue, 100);
  EXPECT_FALSE(s.bar->foodUnlocked->gameObject().activeSelf());
  EXPECT_FALSE(s.bar->levelCompleted->gameObject().activeSelf());
  EXPECT_EQ(s.StarsShown(), 0);
  s.bar->DecreaseValue();
  // Taken before any step: the expected list starts at %71, so DecreaseValue itself has to make
  // the first count.
  std::vector<std::string> shown{s.bar->percent->text};
  // Forty steps leave room for the 29 remaining counts. Only changes are recorded, so a step that
  // counted twice would leave a gap in the list.
  for (int i = 0; i < 40; ++i) {
    s.w->Step();
    if (shown.back() != s.bar->percent->text) shown.push_back(s.bar->percent->text);
  }
  std::vector<std::string> expected;
  for (int p = 71; p <= 100; ++p) expected.push_back(std::string("%").append(std::to_string(p)));
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(test::TestWorld::CountLog("Food unlock!"), 1);
  EXPECT_TRUE(s.bar->foodUnlocked->gameObject().activeSelf());
  EXPECT_TRUE(s.bar->levelCompleted->gameObject().activeSelf());
  EXPECT_GT(s.bar->levelCompleted->transform().localScale.x, 1.0f);  // pulsing
  s.w->StepSeconds(0.7);
  EXPECT_EQ(s.bar->levelCompleted->transform().localScale, Vec3(1));
}

TEST(FinalBar, TheFoodUnlocksOnlyWhenTheBarRunsEmpty) {
  struct Case {
    int value, decrease;
    const char* percent;
    bool unlocked;
  };
  // The percentage ends at 100 minus what is left: 30 - 10 leaves 20, so %80. Draining 10 from 5
  // stops at empty, %100. With no drain the text keeps its first form without the sign, and a bar
  // that starts at 0 still unlocks.
  const Case cases[] = {{30, 30, "%100", true}, {30, 10, "%80", false}, {5, 10, "%100", true},
                        {0, 0, "100", true},    {20, 0, "80", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " - " << c.decrease);
    FinalScreen s(c.value, c.decrease);
    ASSERT_TRUE(s.loaded);
    s.bar->DecreaseValue();
    s.w->StepSeconds(1);
    EXPECT_EQ(s.bar->percent->text, c.percent);
    // Expecting exactly 1 in several cases relies on the log count starting afresh with each
    // FinalScreen.
    EXPECT_EQ(test::TestWorld::CountLog("Food unlock!"), c.unlocked ? 1 : 0);
    EXPECT_EQ(s.bar->foodUnlocked->gameObject().activeSelf(), c.unlocked);
    EXPECT_TRUE(s.bar->levelCompleted->gameObject().activeSelf());
  }
}

TEST(FinalBar, StarsFollowTheMoodBar) {
  // A low mood earns more. Each pair sits on both sides of a limit, and the limit itself belongs
  // to the lower award: 75 gives none, 74.9 one.
  const std::pair<float, int> cases[] = {{100, 0}, {75, 0},   {74.9f, 1}, {50, 1},
                                         {49.9f, 2}, {25, 2}, {24.9f, 3}, {0, 3}};
  for (auto [mood, stars] : cases) {
    SCOPED_TRACE(mood);
    FinalScreen s(10, 0);
    ASSERT_TRUE(s.loaded);
    game::BarController::Instance->slider->SetValue(mood);
    s.bar->DecreaseValue();
    // Long enough for three stars, the last of which appears within 0.9 s in the test below.
    s.w->StepSeconds(2);
    EXPECT_EQ(s.StarsShown(), stars);
    EXPECT_EQ(s.StarSounds(), stars);
  }
}

TEST(FinalBar, StarsComeOneAfterAnotherAndSettle) {
  FinalScreen s(10, 0);
  ASSERT_TRUE(s.loaded);
  game::BarController::Instance->slider->SetValue(10);
  s.bar->DecreaseValue();
  // The first star is up before any step. The waits below add up to 0.38, 0.45, 0.75 and 0.9 s,
  // which puts the second star between the first two times and the third between the last two.
  EXPECT_EQ(s.StarsShown(), 1);
  s.w->StepSeconds(0.38);
  EXPECT_EQ(s.StarsShown(), 1);
  EXPECT_EQ(s.StarSounds(), 1);  // when the first star reached its full size
  s.w->StepSeconds(0.07);
  EXPECT_EQ(s.StarsShown(), 2);
  s.w->StepSeconds(0.3);
  EXPECT_EQ(s.StarsShown(), 2);
  s.w->StepSeconds(0.15);
  EXPECT_EQ(s.StarsShown(), 3);
  s.w->StepSeconds(1);
  for (auto* star : {s.bar->star1.Get(), s.bar->star2.Get(), s.bar->star3.Get()})
    EXPECT_EQ(star->transform().localScale, Vec3(1));
}

TEST(FinalBar, AFailedScreenStopsTheCompletedCaptionPulse) {
  // Both captions pulse under the one tween name "LevelCompletedText": the
  // failed screen's pulse kills the completed screen's where it stands.
  test::TestWorld w;
  ASSERT_TRUE(w.Load(2));
  w.Step();
  auto* gm = game::GameManager::Instance.Get();
  game::BarController::Instance->slider->SetValue(10);
  gm->LevelCompleted();
  auto* bar = w->FindObjectOfType<FinalBar>(true);
  ASSERT_TRUE(bar && bar->levelCompleted && gm->uiController->levelFailed);
  Transform& completed = bar->levelCompleted->transform();
  Transform& failed = gm->uiController->levelFailed->transform();
  // Waits until the caption is clearly enlarged, so that a pulse stopped midway can be told from
  // one that ended at scale 1. The limit of 600 steps keeps a missing pulse from hanging the test.
  for (int i = 0; i < 600 && completed.localScale.x < 1.05f; ++i) w.Step();
  ASSERT_GT(completed.localScale.x, 1.05f) << "the completed caption pulses";
  gm->uiController->ShowFailedUI();
  // A copy, while completed is a live reference: any movement after ShowFailedUI returns makes the
  // two differ.
  const Vec3 stopped = completed.localScale;
  float peak = 0;
  // Sixty steps have to span the failed caption's whole pulse, since it must both peak at 1.2 and
  // be back at 1.
  for (int i = 0; i < 60; ++i) {
    w.Step();
    peak = std::max(peak, failed.localScale.x);
  }
  EXPECT_EQ(completed.localScale, stopped);
  EXPECT_NEAR(peak, 1.2f, 0.01f);
  EXPECT_NEAR(failed.localScale.x, 1.0f, 1e-3f);
}

}  // namespace
