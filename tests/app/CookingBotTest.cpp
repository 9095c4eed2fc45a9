// The shipped cooking levels played by the simulator's bots, only through
// the pointer: the shelf, the knife, the stirring control, the meal.
#include <gtest/gtest.h>

#include <cmath>

#include "BotRun.h"
#include "Campaign.h"
#include "LogFaults.h"
#include "TestWorld.h"
#include "app/Simulator.h"
#include "game/cooking/CookingManager.h"
#include "game/core/GameManager.h"

namespace {

std::unique_ptr<app::App> Start(int scene, const std::string& bot, int bad = -1, double seconds = -1,
                                uint64_t seed = 1) {
  return test::StartBotRun({scene, bot, seed, seconds, bad});
}

// Every food piece and meatball, every frame: above the table and, in the
// pan's phase, inside the pan; once served, on the plate.
struct Watch {
  int misplaced = 0;
  std::string first;
  int mostMeatballs = 0;  // live meatballs at once, in the pan or on the plate
  void Look(engine::World& world) {
    auto* gm = game::GameManager::Instance.Get();
    game::CookingManager* cm = gm ? gm->cookingManager.Get() : nullptr;
    if (!cm || !cm->_foodContainer) return;
    int meatballs = 0;
    for (engine::Transform* t : cm->_foodContainer->children())
      if (!t->gameObject().IsDestroying() && t->gameObject().activeSelf() &&
          t->gameObject().name.find("Meatball") != std::string::npos)
        ++meatballs;
    mostMeatballs = std::max(mostMeatballs, meatballs);
    engine::Vec3 pan = cm->_cookingPan->transform().position();
    engine::Vec3 plate = cm->_plateTransform->parent()->position();
    bool cooking = cm->currentCookingState() == game::CookingState::COOKING;
    bool eating = cm->isEating() && cm->_foodContainer->position() == cm->_plateTransform->position();
    for (engine::Transform* t : cm->_foodContainer->children()) {
      if (t->gameObject().IsDestroying()) continue;
      engine::Vec3 p = t->position();
      // The pan's inside and the plate, each at its own size (the kitchen
      // is built larger than the studio).
      auto off = [&](const engine::Vec3& centre, float floor, float half) {
        return std::fabs(p.x - centre.x) > half || std::fabs(p.z - centre.z) > half || p.y < floor;
      };
      const float panHalf = 0.25f * cm->_cookingPan->transform().lossyScale().x;
      // Fresh meatballs drop in from above; give them a moment to land.
      // (A thin slice may sink into the pan's metal bottom, never below it.)
      const float panFloor = pan.y - 0.02f * cm->_cookingPan->transform().lossyScale().y;
      bool wrong = p.y < 0.7f || (cooking && world.time() > _cookingFrom + 1.5 && off(pan, panFloor, panHalf)) ||
                   (eating && world.time() > _eatingFrom + 1.0 && off(plate, plate.y, 0.17f));
      if (wrong && !misplaced++)
        first = t->gameObject().name + " at " + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                std::to_string(p.z) + " at " + std::to_string(world.time()) + " (pan at " + std::to_string(pan.x) + "," +
                std::to_string(pan.y) + "," + std::to_string(pan.z) + ", half " + std::to_string(panHalf) + ")";
    }
    if (!cooking) _cookingFrom = 1e9;
    else if (_cookingFrom > 1e8) _cookingFrom = world.time();
    if (!eating) _eatingFrom = 1e9;
    else if (_eatingFrom > 1e8) _eatingFrom = world.time();
  }
  double _cookingFrom = 1e9, _eatingFrom = 1e9;
};

app::SimResult Play(int scene, const std::string& bot, int bad = -1, Watch* watch = nullptr, float dt = 1.0f / 60) {
  auto game = Start(scene, bot, bad);
  if (!game) return {};
  while (!game->Finished()) {
    game->Frame(dt);
    if (watch) watch->Look(game->world());
  }
  return game->Result();
}

class CookingLevels : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { engine::Log::ClearCaptured(); }
};

TEST_P(CookingLevels, GoodBotCooksAndCompletesWithThreeStarsEverythingInItsPlace) {
  Watch watch;
  app::SimResult r = Play(GetParam(), "good", -1, &watch);
  EXPECT_EQ(r.state, "completed");
  EXPECT_EQ(r.stars, 3);
  EXPECT_EQ(r.phase, "EATING");
  EXPECT_GT(r.cut, 10);
  EXPECT_EQ(r.eaten, 12);
  EXPECT_EQ(watch.misplaced, 0) << watch.first;
  EXPECT_EQ(test::FaultLines(), std::vector<std::string>{});
  EXPECT_NE(r.Line().find(" phase=EATING cut="), std::string::npos) << r.Line();
}

// A stalled phone's clock hands the game frames of 0.1 s (the clamp) or
// longer: the meal still has its twelve meatballs, all in the pan, then all
// on the plate, and the level plays to its end.
TEST_P(CookingLevels, SlowFramesCookTwelveMeatballsAndFinish) {
  for (float dt : {0.1f, 0.25f, 1.0f}) {
    engine::Log::ClearCaptured();
    Watch watch;
    app::SimResult r = Play(GetParam(), "good", -1, &watch, dt);
    EXPECT_EQ(r.state, "completed") << dt << ": " << r.Line();
    EXPECT_EQ(r.eaten, 12) << dt;
    EXPECT_EQ(watch.mostMeatballs, 12) << dt;
    EXPECT_EQ(watch.misplaced, 0) << dt << ": " << watch.first;
    EXPECT_EQ(test::FaultLines(), std::vector<std::string>{}) << dt;
  }
}

// A clumsy finger (off-target taps, wobbly drags over the foods where they
// show, early lifts) still gets through the kitchen to the meal and the
// level's end; it may choose a spoiled food and lose there. A few seeds a
// level here; scripts/finger runs a hundred.
TEST_P(CookingLevels, AClumsyFingerReachesTheMealAndTheEnd) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    engine::Log::ClearCaptured();
    Watch watch;
    auto game = Start(GetParam(), "finger", -1, 240, seed);
    ASSERT_NE(game, nullptr);
    while (!game->Finished()) {
      game->Frame(1.0f / 60);
      watch.Look(game->world());
    }
    app::SimResult r = game->Result();
    EXPECT_EQ(r.phase, "EATING") << seed << ": " << r.Line();
    EXPECT_TRUE(r.state == "completed" || r.state == "failed") << seed << ": " << r.Line();
    EXPECT_EQ(watch.misplaced, 0) << seed << ": " << watch.first;
  }
}

TEST_P(CookingLevels, SomeBadIngredientsStillPlayToAResult) {
  for (int bad : {1, 2}) {
    engine::Log::ClearCaptured();
    Watch watch;
    app::SimResult r = Play(GetParam(), "good", bad, &watch);
    EXPECT_TRUE(r.state == "completed" || r.state == "failed") << bad << ": " << r.Line();
    EXPECT_EQ(r.phase, "EATING");
    EXPECT_EQ(watch.misplaced, 0) << watch.first;
    EXPECT_EQ(test::FaultLines(), std::vector<std::string>{});
  }
}

// Three disliked ingredients give no good meatball: the meal is lost as it
// is served, with the streamer's lose reaction and the failed screen.
TEST_P(CookingLevels, ThreeBadIngredientsLoseAtTheMeal) {
  for (auto [bot, bad] : {std::pair<const char*, int>{"wrong", -1}, {"good", 3}}) {
    engine::Log::ClearCaptured();
    app::SimResult r = Play(GetParam(), bot, bad);
    EXPECT_EQ(r.state, "failed") << bot;
    EXPECT_EQ(r.eaten, 0);
    double served = test::TestWorld::TimeOfLog("Entering new cooking state EATING");
    double lost = test::TestWorld::TimeOfLog("No good meatball to eat: the meal is lost");
    ASSERT_GE(served, 0);
    EXPECT_DOUBLE_EQ(lost, served) << "at once";
    EXPECT_NEAR(r.time - served, 1.2 + 4.0, 0.1) << "the failed screen 1.2 s later, the run 4 s after it";
    EXPECT_EQ(test::FaultLines(), std::vector<std::string>{});
  }
}

// Random and finger taps over every level: CampaignTest.cpp.
INSTANTIATE_TEST_SUITE_P(Shipped, CookingLevels, ::testing::ValuesIn(test::CookingLevels()));

TEST(CookingReplay, SameSeedSameCooking) {
  auto line = [](int scene, const std::string& bot) {
    auto game = Start(scene, bot, -1, -1, 9);
    while (!game->Finished()) game->Frame(1.0f / 60);
    return game->Result().Line();
  };
  EXPECT_EQ(line(8, "good"), line(8, "good"));
}

TEST(CookingOptions, BadTakesZeroToThreeAndGoesWithTheCookingBots) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    int bad;
    std::string bot;
  } cases[] = {{{"--bad", "2"}, true, 2, "good"},           {{"--bot", "wrong", "--bad", "0"}, true, 0, "wrong"},
               {{"--bad", "4"}, false, 0, ""},              {{"--bad", "1.5"}, false, 0, ""},
               {{"--bot", "idle", "--bad", "1"}, false, 0, ""}, {{"--bad"}, false, 0, ""}};
  for (const Case& c : cases) {
    app::SimOptions o;
    std::string error;
    EXPECT_EQ(app::ParseSimArgs(c.args, o, error), c.ok) << c.args.back() << ": " << error;
    if (c.ok) {
      EXPECT_EQ(o.bad, c.bad);
      EXPECT_EQ(o.bot, c.bot);
    } else {
      EXPECT_NE(error.find("--bad"), std::string::npos) << error;
    }
  }
}

}  // namespace
