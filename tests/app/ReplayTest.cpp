// Every shipped level played by a seeded bot gives the same result line as
// it did when the row below was written. A change that alters the game on
// purpose updates its rows here; a failure prints the row to paste.
#include <gtest/gtest.h>

#include "app/Simulator.h"

namespace {

struct Pinned {
  int scene;
  const char* bot;
  uint64_t seed;
  const char* result;
};

// The pinned runs: the one place to update when the game changes on purpose.
const Pinned kPinned[] = {
    {1, "good", 7, "result: scene=1 state=completed caption=\"Level 1\" stars=3 viewers=932 mood=0.0 eaten=3 time=12.42 frames=745"},
    {2, "good", 7, "result: scene=2 state=completed caption=\"Level 2\" stars=3 viewers=890 mood=0.0 eaten=4 time=15.38 frames=923"},
    {3, "good", 7, "result: scene=3 state=completed caption=\"Level 3\" stars=3 viewers=946 mood=22.0 eaten=5 time=20.63 frames=1238"},
    {4, "good", 7, "result: scene=4 state=completed caption=\"Level 4\" stars=3 viewers=1692 mood=0.0 eaten=7 time=23.32 frames=1399"},
    {1, "wrong", 7, "result: scene=1 state=failed caption=\"Level 1\" stars=0 viewers=0 mood=100.0 eaten=4 time=15.83 frames=950"},
    {2, "wrong", 7, "result: scene=2 state=failed caption=\"Level 2\" stars=0 viewers=0 mood=100.0 eaten=5 time=17.65 frames=1059"},
    {3, "wrong", 7, "result: scene=3 state=failed caption=\"Level 3\" stars=0 viewers=0 mood=100.0 eaten=7 time=28.10 frames=1686"},
    {4, "wrong", 7, "result: scene=4 state=failed caption=\"Level 4\" stars=0 viewers=0 mood=100.0 eaten=8 time=25.90 frames=1554"},
};

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '"' ? std::string("\\\"") : std::string(1, c);
  return out;
}

TEST(Replay, ShippedLevelsGiveThePinnedResults) {
  for (const Pinned& pin : kPinned) {
    app::SimOptions o;
    o.scene = pin.scene;
    o.bot = pin.bot;
    o.seed = pin.seed;
    app::AppConfig config;
    config.options = o;
    std::string error;
    auto game = app::App::Init(std::move(config), error);
    ASSERT_NE(game, nullptr) << "scene " << pin.scene << ": " << error;
    while (!game->Finished()) game->Frame(o.dt);
    std::string line = game->Result().Line();
    EXPECT_EQ(line, pin.result) << "the new row:\n    {" << pin.scene << ", \"" << pin.bot << "\", " << pin.seed
                                << ", \"" << Escaped(line) << "\"},";
  }
}

}  // namespace
