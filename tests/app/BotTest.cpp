// The shipped eating levels played by the simulator's bots through the same
// pointer path as a player.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/Simulator.h"
#include "game/audience/CommentsController.h"

namespace {

std::unique_ptr<app::App> Start(const app::SimOptions& o) {
  app::AppConfig config;
  config.options = o;
  std::string error;
  auto game = app::App::Init(std::move(config), error);
  EXPECT_NE(game, nullptr) << error;
  return game;
}

app::SimResult Play(int scene, const std::string& bot, double seconds = -1, uint64_t seed = 1) {
  app::SimOptions o;
  o.scene = scene;
  o.bot = bot;
  o.seconds = seconds;
  o.seed = seed;
  auto game = Start(o);
  if (!game) return {};
  while (!game->Finished()) game->Frame(o.dt);
  return game->Result();
}

// Warning lines the game writes as part of its normal talk; any other
// warning or error means something went wrong.
bool ExpectedWarning(const std::string& text) {
  return text == "CHECK COMMENT" || text.rfind("select food: ", 0) == 0 || text == "Bar yükselmeli";
}

std::vector<std::string> FaultLines() {
  std::vector<std::string> faults;
  for (const auto& l : engine::Log::Captured())
    if (l.level != engine::LogLevel::Info && !ExpectedWarning(l.text)) faults.push_back(l.text);
  return faults;
}

class Levels : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { engine::Log::ClearCaptured(); }
};

TEST_P(Levels, GoodBotCompletesWithThreeStars) {
  app::SimResult r = Play(GetParam(), "good");
  EXPECT_EQ(r.state, "completed");
  EXPECT_EQ(r.stars, 3);
  EXPECT_LT(r.mood, 25);
  EXPECT_GT(r.viewers, 20);
  EXPECT_EQ(FaultLines(), std::vector<std::string>{});
}

TEST_P(Levels, WrongBotFails) {
  app::SimResult r = Play(GetParam(), "wrong");
  EXPECT_EQ(r.state, "failed");
  EXPECT_EQ(r.stars, 0);
  EXPECT_GE(r.mood, 75);
  EXPECT_EQ(FaultLines(), std::vector<std::string>{});
}

TEST_P(Levels, IdleBotLeavesTheLevelPlayingWithTheChatStillAsking) {
  app::SimOptions o;
  o.scene = GetParam();
  o.bot = "idle";
  o.seconds = 60;
  auto game = Start(o);
  ASSERT_NE(game, nullptr);
  while (!game->Finished()) game->Frame(o.dt);
  EXPECT_EQ(game->Result().state, "playing");
  EXPECT_EQ(game->Result().eaten, 0);
  auto* feed = game::CommentsController::Instance.Get();
  ASSERT_NE(feed, nullptr);
  EXPECT_TRUE(feed->isPlay);
  EXPECT_TRUE(feed->selectFood.has_value());
  EXPECT_FALSE(app::ScreenView::Look(game->world()).request.empty());
}

TEST_P(Levels, RandomTapsNeverBreakTheGame) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    engine::Log::ClearCaptured();
    app::SimResult r = Play(GetParam(), "random", 20, seed);
    EXPECT_NE(r.state, "") << seed;
    auto faults = FaultLines();
    ASSERT_EQ(faults, std::vector<std::string>{}) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, Levels, ::testing::Values(1, 2, 3, 4));

TEST(Replay, SameSeedSameGame) {
  app::SimResult a = Play(2, "random", 15, 42);
  app::SimResult b = Play(2, "random", 15, 42);
  EXPECT_EQ(a.Line(), b.Line());
  app::SimResult g1 = Play(3, "good", -1, 9);
  app::SimResult g2 = Play(3, "good", -1, 9);
  EXPECT_EQ(g1.Line(), g2.Line());
}

}  // namespace
