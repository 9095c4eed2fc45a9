// Every shipped level played by a seeded bot gives the same result line and
// the same fingerprint of the end state as it did when its row was written.
// A change that alters the game on purpose updates the rows in kPinned; a
// failure prints the rows to paste.
#include <gtest/gtest.h>

#include <functional>

#include "app/Fingerprint.h"
#include "app/Simulator.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/Random.h"
#include "game/audience/BarController.h"

namespace {

// Plays whole levels with a bot at a fixed step of 1/60 s and compares the end of each run, as
// text, with a table written into the source. Start builds the game for both tests, and from then
// on scene, bot, seed and step settle what happens. The second test checks the fingerprint itself:
// it must move with a single small change, return when the change is undone, and repeat in a
// second run.
struct Pinned {
  int scene;
  const char* bot;
  uint64_t seed;
  // The whole text of Result().Line(), compared character by character, so a change in its wording
  // or number format fails a row as much as a change in play does.
  const char* result;
  // The text from FingerprintText. It can differ while the result line still matches, since it
  // covers state that the line does not print.
  const char* hash;
};

// The pinned runs: the one place to update when the game changes on purpose.
const Pinned kPinned[] = {
    {1, "good", 7, "result: scene=1 state=completed caption=\"Level 1\" stars=3 viewers=932 mood=0.0 eaten=3 time=12.42 frames=745", "bb0c84b917e583a3"},
    {2, "good", 7, "result: scene=2 state=completed caption=\"Level 2\" stars=3 viewers=890 mood=0.0 eaten=4 time=15.38 frames=923", "6f2c9fe1aeb592da"},
    {3, "good", 7, "result: scene=3 state=completed caption=\"Level 3\" stars=3 viewers=1290 mood=0.0 eaten=5 time=20.57 frames=1234", "b3120030130d27f4"},
    {4, "good", 7, "result: scene=4 state=completed caption=\"Level 4\" stars=3 viewers=1692 mood=0.0 eaten=7 time=23.32 frames=1399", "6a5cc2447d6a3d7e"},
    {1, "wrong", 7, "result: scene=1 state=failed caption=\"Level 1\" stars=0 viewers=0 mood=100.0 eaten=4 time=15.83 frames=950", "24d72151e814ca61"},
    {2, "wrong", 7, "result: scene=2 state=failed caption=\"Level 2\" stars=0 viewers=0 mood=100.0 eaten=6 time=21.75 frames=1305", "a7f5773b3e392c0e"},
    {3, "wrong", 7, "result: scene=3 state=failed caption=\"Level 3\" stars=0 viewers=0 mood=100.0 eaten=8 time=32.20 frames=1932", "96fb334b4cfa96c3"},
    {4, "wrong", 7, "result: scene=4 state=failed caption=\"Level 4\" stars=0 viewers=0 mood=100.0 eaten=9 time=29.80 frames=1788", "7f1c68aa0ce30654"},
    {5, "good", 7, "result: scene=5 state=completed caption=\"Bonus Level\" stars=3 viewers=2424 mood=0.0 eaten=10 time=32.67 frames=1960", "cfecf298618328e7"},
    {6, "good", 7, "result: scene=6 state=completed caption=\"Level 6\" stars=3 viewers=704 mood=0.0 eaten=5 time=23.42 frames=1405", "71a8d4af378e7298"},
    {7, "good", 7, "result: scene=7 state=completed caption=\"Level 7\" stars=3 viewers=827 mood=0.0 eaten=6 time=29.02 frames=1741", "71061ba6df54cb9a"},
    {5, "wrong", 7, "result: scene=5 state=failed caption=\"Bonus Level\" stars=0 viewers=0 mood=100.0 eaten=15 time=50.83 frames=3050", "1eac8a78882abd20"},
    {6, "wrong", 7, "result: scene=6 state=completed caption=\"Level 6\" stars=1 viewers=248 mood=66.0 eaten=5 time=16.42 frames=985", "f09d78cc41d203a3"},
    {7, "wrong", 7, "result: scene=7 state=failed caption=\"Level 7\" stars=0 viewers=303 mood=75.0 eaten=6 time=22.92 frames=1375", "b6addb590b0bc1cd"},
    {8, "good", 7, "result: scene=8 state=completed caption=\"Level 8\" stars=3 viewers=4247 mood=0.0 eaten=12 phase=EATING cut=16 time=47.53 frames=2852", "6ff75b5ffd2d1b7a"},
    {8, "wrong", 7, "result: scene=8 state=failed caption=\"Level 8\" stars=0 viewers=20 mood=100.0 eaten=0 phase=EATING cut=12 time=15.78 frames=947", "2e7d7d8e30eff0d4"},
    {9, "good", 7, "result: scene=9 state=completed caption=\"Level 9\" stars=3 viewers=4123 mood=0.0 eaten=12 phase=EATING cut=12 time=46.03 frames=2762", "242c2668269026f8"},
    {9, "wrong", 7, "result: scene=9 state=failed caption=\"Level 9\" stars=0 viewers=20 mood=100.0 eaten=0 phase=EATING cut=12 time=14.83 frames=890", "4c5871597c7f3fe4"},
};

// Puts a backslash before each double quote, so that caption="Level 1" can stand inside a string
// literal of the table.
std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '"' ? std::string("\\\"") : std::string(1, c);
  return out;
}

// Sets only scene, bot and seed and leaves every other option at its default. A failed start is
// recorded here with its scene and error, but null is still returned, so callers assert on the
// result before using it.
std::unique_ptr<app::App> Start(int scene, const std::string& bot, uint64_t seed) {
  app::AppConfig config;
  config.options.scene = scene;
  config.options.bot = bot;
  config.options.seed = seed;
  std::string error;
  auto game = app::App::Init(std::move(config), error);
  EXPECT_NE(game, nullptr) << "scene " << scene << ": " << error;
  return game;
}

TEST(Replay, ShippedLevelsGiveThePinnedResultsAndFingerprints) {
  // Collects a row for each run, matching or not, so that the printed block can replace the whole
  // table.
  std::string rows;
  bool changed = false;
  for (const Pinned& pin : kPinned) {
    auto game = Start(pin.scene, pin.bot, pin.seed);
    // Leaves the test at once, so after a failed start no rows are printed.
    ASSERT_NE(game, nullptr);
    while (!game->Finished()) game->Frame(1.0f / 60);
    std::string line = game->Result().Line(), hash = app::FingerprintText(game->world());
    // These are expectations, not assertions: the loop has to go on after a mismatch to gather the
    // remaining rows.
    EXPECT_EQ(line, pin.result) << "scene " << pin.scene << ", bot " << pin.bot;
    EXPECT_EQ(hash, pin.hash) << "scene " << pin.scene << ", bot " << pin.bot;
    changed = changed || line != pin.result || hash != pin.hash;
    rows += "    {" + std::to_string(pin.scene) + ", \"" + pin.bot + "\", " + std::to_string(pin.seed) + ", \"" +
            Escaped(line) + "\", \"" + hash + "\"},\n";
  }
  if (changed) ADD_FAILURE() << "when the game changed on purpose, the new rows of kPinned are:\n" << rows;
}

// The fingerprint sees every kind of state it claims to cover.
TEST(Fingerprint, ChangesWithAFieldATransformAnObjectOrTheRandomGenerator) {
  auto game = Start(1, "good", 3);
  ASSERT_NE(game, nullptr);
  for (int i = 0; i < 200; ++i) game->Frame(1.0f / 60);
  engine::World& world = game->world();
  const uint64_t before = app::Fingerprint(world);
  EXPECT_EQ(app::Fingerprint(world), before) << "reading the state changes nothing";

  // A described number, found through its class's description.
  float* number = nullptr;
  for (engine::Component* c : world.components()) {
    if (!c) continue;
    // The first float field found is kept, because number is no longer null for the later ones.
    // The pointer leads into the live component, so writing through it changes the world directly,
    // and it is valid only while this game exists.
    for (const engine::FieldInfo& f : c->Info().fields)
      if (!number && f.type.kind == engine::FieldKind::Float) number = static_cast<float*>(f.address(*c));
  }
  ASSERT_NE(number, nullptr);
  game::BarController* bar = game::BarController::Instance.Get();
  ASSERT_NE(bar, nullptr);
  engine::Transform& t = bar->transform();
  // Each entry is called with true to make the change and with false to take it back. The two
  // flags simply toggle and ignore the argument. The undo must restore the exact value, because a
  // hash shows the smallest difference: doubling a scale of 1 and halving it gives exactly 1
  // again.
  const std::vector<std::pair<const char*, std::function<void(bool)>>> changes = {
      {"a described field", [&](bool on) { *number += on ? 0.5f : -0.5f; }},
      {"a component's enabled flag", [&](bool) { bar->SetEnabled(!bar->enabled()); }},
      {"a transform", [&](bool on) { t.localScale.y *= on ? 2.0f : 0.5f; }},
      {"an object's activity", [&](bool) { t.gameObject().SetActive(!t.gameObject().activeSelf()); }},
  };
  // No frame runs between a change and its undo, so nothing else in the world can move and each
  // difference belongs to the entry named.
  for (const auto& [what, change] : changes) {
    change(true);
    EXPECT_NE(app::Fingerprint(world), before) << what;
    change(false);
    EXPECT_EQ(app::Fingerprint(world), before) << what << " put back";
  }
  // This comes last because the draw is not put back: from here on the state no longer matches the
  // first fingerprint.
  engine::Random::NextBits();
  EXPECT_NE(app::Fingerprint(world), before) << "the random generator";

  // The same run again ends in the same state.
  game.reset();
  // The first game is gone by now, and the generator has been drawn from once more than a plain
  // run would. The new start with seed 3 has to set it back for the fingerprints to agree.
  auto again = Start(1, "good", 3);
  ASSERT_NE(again, nullptr);
  for (int i = 0; i < 200; ++i) again->Frame(1.0f / 60);
  EXPECT_EQ(app::Fingerprint(again->world()), before);
}

}  // namespace
