// The cost of one frame of game logic in the two busy phases of a cooking
// level, headless: cutting, with the knife held on the block among all the
// pieces cut so far, and cooking, with the pieces or the twelve meatballs
// tumbling in the pan while the stirring control is held. The good bot plays
// up to the phase; from then on only the game's own step is timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/Simulator.h"
#include "engine/core/Log.h"
#include "engine/kits/Fracture.h"
#include "game/cooking/CookingManager.h"
#include "game/core/GameManager.h"

namespace {

constexpr int kLevel = 8;  // Cooking1

game::CookingManager& Cooking() { return *game::GameManager::Instance->cookingManager; }

// Plays the good bot until `reached` holds.
std::unique_ptr<app::App> PlayUntil(const std::function<bool()>& reached) {
  app::AppConfig config;
  config.options.scene = kLevel;
  config.options.bot = "good";
  std::string error;
  auto game = app::App::Init(std::move(config), error);
  if (!game) {
    std::fprintf(stderr, "bench_cooking: %s\n", error.c_str());
    std::exit(1);
  }
  for (int frame = 0; !reached(); ++frame) {
    if (frame > 60 * 120) {
      std::fprintf(stderr, "bench_cooking: the bot never reached the phase\n");
      std::exit(1);
    }
    game->Frame(1.0f / 60);
  }
  return game;
}

void TimeFrames(benchmark::State& state, app::App& game, const engine::PointerState& held) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    game.Advance(1.0f / 60, held);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

// Cutting with the cook button up: the pieces of three foods on the block,
// the knife resting between strokes (a held finger would cut on to the 51st
// piece and end the phase).
void CuttingFrame(benchmark::State& state) {
  engine::Log::SetSink(nullptr);
  auto game = PlayUntil([] {
    auto* gm = game::GameManager::Instance.Get();
    return gm && gm->cookingManager && Cooking()._cookBtn->activeSelf();
  });
  state.counters["pieces"] = double(game->world().FindObjectsOfType<engine::Fracture>().size());
  TimeFrames(state, *game, engine::PointerState{});
}

// Cooking with all twelve meatballs in the pan and the stirring control held.
void CookingFrame(benchmark::State& state) {
  engine::Log::SetSink(nullptr);
  auto game = PlayUntil([] {
    auto* gm = game::GameManager::Instance.Get();
    return gm && gm->cookingManager && Cooking().isSpawn && Cooking()._foodContainer->childCount() == 12;
  });
  state.counters["meatballs"] = double(Cooking()._foodContainer->childCount());
  engine::PointerState held;
  held.held = true;
  held.position = engine::Vec2(Cooking()._mixerImg->transform().position());
  TimeFrames(state, *game, held);
}

BENCHMARK(CuttingFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(CookingFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
