// The whole campaign in play: on every level the good bot completes with
// three stars and the wrong bot fails (the easy-going streamer, who always
// completes, aside), both as docs/LEVELS.md says; random and finger taps
// never break a level. docs/LEVELS.md is current with the level files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "BotRun.h"
#include "Campaign.h"
#include "LogFaults.h"
#include "MealChecks.h"
#include "app/Bots.h"
#include "app/Simulator.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const std::string kDoc = std::string(FEAST_CONTENT_DIR) + "/../docs/LEVELS.md";

// The digest scripts/levels_doc.py records: FNV-1a over build.json, the
// level files in build order and foods.json.
std::string LevelFilesDigest() {
  uint64_t h = 0xcbf29ce484222325ull;
  std::vector<std::string> files{"build.json"};
  for (const auto& l : test::Campaign()) files.push_back(l.file);
  files.push_back("foods.json");
  for (const auto& f : files)
    for (unsigned char b : ReadAll(std::string(FEAST_CONTENT_DIR) + "/" + f)) h = (h ^ b) * 0x100000001b3ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

TEST(LevelsDoc, IsCurrentWithTheLevelFiles) {
  const std::string doc = ReadAll(kDoc);
  ASSERT_FALSE(doc.empty()) << kDoc << " is missing: run scripts/levels_doc.py";
  EXPECT_NE(doc.find("level files digest " + LevelFilesDigest()), std::string::npos)
      << "the level files changed since docs/LEVELS.md was written: run scripts/levels_doc.py";
}

// A level's row of docs/LEVELS.md, split into its cells.
std::vector<std::string> DocRow(int index) {
  std::istringstream doc(ReadAll(kDoc));
  const std::string start = "| " + std::to_string(index) + " | ";
  for (std::string line; std::getline(doc, line);) {
    if (line.rfind(start, 0) != 0) continue;
    std::vector<std::string> cells;
    for (size_t from = 2, bar; (bar = line.find(" | ", from)) != std::string::npos; from = bar + 3)
      cells.push_back(line.substr(from, bar - from));
    return cells;
  }
  return {};
}

app::SimResult Play(int scene, const std::string& bot, double seconds = -1, uint64_t seed = 1,
                    std::vector<std::string>* faults = nullptr) {
  auto game = test::StartBotRun({scene, bot, seed, seconds});
  if (!game) return {};
  std::unique_ptr<test::MealChecks> checks;
  if (faults && game::PlayerControllerV2::Instance) checks = std::make_unique<test::MealChecks>(game->world());
  while (!game->Finished()) {
    game->Frame(1.0f / 60);
    if (checks) checks->Frame();
  }
  if (checks) *faults = checks->faults;
  return game->Result();
}

std::string Cell(const app::SimResult& r, bool withTime) {
  std::ostringstream s;
  s << r.state << " " << r.stars << "★";
  if (withTime) s << " " << r.Line().substr(r.Line().find(" time=") + 6, r.Line().find(" frames=") - r.Line().find(" time=") - 6) << " s";
  return s.str();
}

class CampaignLevels : public ::testing::TestWithParam<test::CampaignLevel> {
 protected:
  void SetUp() override { engine::Log::ClearCaptured(); }
};

TEST_P(CampaignLevels, GoodBotGetsThreeStarsAndWrongBotFailsWhereTheLevelCanFailAsTheDocSays) {
  const test::CampaignLevel& level = GetParam();
  const app::SimResult good = Play(level.index, "good");
  EXPECT_EQ(good.state, "completed");
  EXPECT_EQ(good.stars, 3);
  const app::SimResult wrong = Play(level.index, "wrong");
  // The easy-going streamer completes every meal.
  EXPECT_EQ(wrong.state, level.streamer == "PlayerController" ? "completed" : "failed");
  EXPECT_EQ(test::FaultLines(), std::vector<std::string>{});
  const std::vector<std::string> row = DocRow(level.index);
  ASSERT_GE(row.size(), 9u) << "docs/LEVELS.md has no row for level " << level.index << ": run scripts/levels_doc.py";
  EXPECT_EQ(row[1], level.name);
  EXPECT_EQ(row[7], Cell(good, true)) << "docs/LEVELS.md is out of date: run scripts/levels_doc.py";
  EXPECT_EQ(row[8], Cell(wrong, false)) << "docs/LEVELS.md is out of date: run scripts/levels_doc.py";
}

// A fixed number of random-tap runs a CI run spreads over the levels, so
// that a longer campaign costs no more. Each run takes new seeds: from
// FEAST_SEED_BASE when set (to replay a failure), else from the day's date.
constexpr int kSeedsPerRun = 1800;

uint64_t SeedBase() {
  if (const char* set = std::getenv("FEAST_SEED_BASE")) return std::strtoull(set, nullptr, 10);
  using namespace std::chrono;
  return uint64_t(duration_cast<hours>(system_clock::now().time_since_epoch()).count() / 24) * 100000;
}

TEST_P(CampaignLevels, RandomAndFingerTapsNeverBreakIt) {
  const test::CampaignLevel& level = GetParam();
  const int levels = int(test::Campaign().size());
  const int seeds = std::max(4, kSeedsPerRun / std::max(levels, 1));
  const uint64_t base = SeedBase() + uint64_t(level.index) * 1000;
  std::vector<std::string> bots{"random"};
  if (app::Bot::Exists("finger")) bots.push_back("finger");
  std::printf("level %d: seeds %llu to %llu (replay with FEAST_SEED_BASE=%llu)\n", level.index,
              static_cast<unsigned long long>(base), static_cast<unsigned long long>(base + seeds - 1),
              static_cast<unsigned long long>(SeedBase()));
  for (int i = 0; i < seeds; ++i) {
    const uint64_t seed = base + uint64_t(i);
    const std::string& bot = bots[size_t(i) % bots.size()];
    engine::Log::ClearCaptured();
    std::vector<std::string> faults;
    // The meal's checks watch the usual streamer's own table.
    const bool meal = level.kind == "eating" && level.streamer == "PlayerControllerV2";
    const app::SimResult r = Play(level.index, bot, 20, seed, meal ? &faults : nullptr);
    const std::string replay = "--scene " + std::to_string(level.index) + " --bot " + bot + " --seconds 20 --seed " +
                               std::to_string(seed) + " (FEAST_SEED_BASE=" + std::to_string(SeedBase()) + ")";
    ASSERT_NE(r.state, "") << replay;
    ASSERT_EQ(faults, std::vector<std::string>{}) << replay;
    ASSERT_EQ(test::FaultLines(), std::vector<std::string>{}) << replay;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, CampaignLevels, ::testing::ValuesIn(test::Campaign()),
                         [](const ::testing::TestParamInfo<test::CampaignLevel>& info) { return info.param.name; });

}  // namespace
