// The chat keeps to its column on every frame of every shipped level, for
// the good, the wrong and the random bot, as a player sees it (the view's
// cards): every card shown inside the chat area, no two settled cards over
// each other, and a request card where cards come in, in the column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BotRun.h"
#include "LogFaults.h"
#include "app/App.h"
#include "app/View.h"
#include "engine/core/Content.h"
#include "engine/ui/Image.h"
#include "game/audience/CommentsController.h"
#include "game/audience/ObjectPooling.h"

namespace {

using engine::Vec2;

// The chat area of a level: the column a card takes at the spawn point,
// from its bottom edge up to where a card has risen when its fade-out ends.
struct ChatArea {
  Vec2 min{0}, max{0};
  float x = 0;  // the column's middle, where a card comes in
  bool Holds(const app::Seen& card) const {
    const float slack = 1;
    return card.min.x >= min.x - slack && card.max.x <= max.x + slack && card.min.y >= min.y - slack &&
           card.max.y <= max.y + slack;
  }
};

constexpr float kRiseTo = 200;      // a card rises to this height of its canvas ...
constexpr float kRiseTime = 8.3f;   // ... in this time, linearly,
constexpr float kShownFor = 2.3f;   // and is gone this long after it came in

bool AreaOf(ChatArea& area) {
  game::CommentsController* feed = game::CommentsController::Instance.Get();
  if (!feed || !feed->spawnPos || !feed->objectPool || feed->objectPool->pools.empty()) return false;
  const auto& pool = feed->objectPool->pools[0];
  if (pool.pooledObjects.empty() || !pool.parentCanvas) return false;
  const engine::GameObject* card = pool.pooledObjects.front().Get();
  if (!card) return false;
  const engine::Transform* background = card->transform().Find("Background");
  const engine::Image* image = background ? background->gameObject().GetComponent<engine::Image>() : nullptr;
  if (!image) return false;
  const Vec2 spawn(feed->spawnPos->transform().position());
  const Vec2 half = image->size * 0.5f;
  const float riseTop = pool.parentCanvas->transform().position().y + kRiseTo;
  const float risen = (spawn.y - riseTop) * kShownFor / kRiseTime;
  area.x = spawn.x;
  area.min = Vec2(spawn.x - half.x, spawn.y - risen - half.y);
  area.max = spawn + half;
  return true;
}

bool Overlap(const app::Seen& a, const app::Seen& b) {
  const float slack = 0.5f;
  return a.min.x < b.max.x - slack && b.min.x < a.max.x - slack && a.min.y < b.max.y - slack &&
         b.min.y < a.max.y - slack;
}

std::string Where(const app::Seen& c) {
  char text[160];
  std::snprintf(text, sizeof text, "\"%s\" at %.0f,%.0f", c.name.c_str(), c.min.x, c.min.y);
  return text;
}

using test::BotRun;

// Plays a run and returns the first few things wrong with the chat.
std::vector<std::string> ChatFaults(const BotRun& run) {
  auto game = test::StartBotRun(run);
  std::vector<std::string> faults;
  if (!game) return faults;
  ChatArea area;
  bool known = false;
  while (!game->Finished() && faults.size() < 5) {
    game->Frame(1.0f / 60);
    if (!known) known = AreaOf(area);
    if (!known) continue;
    const double now = game->world().time();
    auto fault = [&](const std::string& what) { faults.push_back("at " + std::to_string(now) + " s: " + what); };
    std::vector<app::Seen> cards = app::ScreenView::ChatCards(game->world());
    for (size_t i = 0; i < cards.size(); ++i) {
      const app::Seen& c = cards[i];
      if (!area.Holds(c)) fault(Where(c) + " is outside the chat");
      if (c.card == app::Seen::Card::Request && std::fabs(c.at.x - area.x) > 1)
        fault("the request card " + Where(c) + " is out of its place");
      for (size_t j = i + 1; j < cards.size(); ++j)
        if (c.opacity > 0.99f && cards[j].opacity > 0.99f && Overlap(c, cards[j]))
          fault(Where(c) + " and " + Where(cards[j]) + " are over each other");
    }
  }
  EXPECT_TRUE(known) << "scene " << run.scene << " has no chat to check";
  return faults;
}

class ChatOnEveryLevel : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { engine::Log::ClearCaptured(); }
};

TEST_P(ChatOnEveryLevel, TheChatKeepsToItsColumnWhateverThePlayerDoes) {
  std::vector<BotRun> runs = {{GetParam(), "good", 7, -1}, {GetParam(), "wrong", 7, -1}};
  // The cooking runs, where cards left the column.
  if (GetParam() == 9) runs.push_back({9, "good", 4242, -1});
  if (GetParam() == 8) runs.push_back({8, "good", 7, -1});
  // The nine-level build's twelve random runs a level, spread over the
  // campaign, so that more levels cost no more.
  engine::Content content(app::DefaultContentDir());
  const uint64_t seeds = std::max<uint64_t>(3, 108 / uint64_t(std::max(content.SceneCount() - 1, 1)));
  for (uint64_t seed = 1; seed <= seeds; ++seed) runs.push_back({GetParam(), "random", seed, 30});
  for (const BotRun& run : runs) {
    std::vector<std::string> faults = ChatFaults(run);
    EXPECT_EQ(faults, std::vector<std::string>{}) << "scene " << run.scene << ", " << run.bot << " bot, seed " << run.seed;
  }
}

std::vector<int> ShippedLevels() {
  engine::Content content(app::DefaultContentDir());
  std::vector<int> levels;
  for (int i = 1; i < content.SceneCount(); ++i) levels.push_back(i);
  return levels;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ChatOnEveryLevel, ::testing::ValuesIn(ShippedLevels()));

}  // namespace
