// The cost of one frame of game logic in each level that is played at the
// table (the four eating levels, the bonus level and the two other
// streamers' levels; the cooking levels have bench_cooking), played by the
// good bot, headless (no rendering). Only the game's own step is timed: the
// bot's looking at the screen is not part of the game.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/Simulator.h"
#include "engine/core/Log.h"

namespace {

std::unique_ptr<app::App> StartMidMeal(const app::SimOptions& options) {
  std::string error;
  app::AppConfig config;
  config.options = options;
  auto session = app::App::Init(std::move(config), error);
  if (!session) {
    std::fprintf(stderr, "bench_level: %s\n", error.c_str());
    std::exit(1);
  }
  for (int i = 0; i < 120; ++i) session->Frame(options.dt);  // past the start tap and the first request
  return session;
}

void EatingLevelFrame(benchmark::State& state) {
  engine::Log::SetSink(nullptr);
  app::SimOptions options;
  options.scene = int(state.range(0));
  options.bot = "good";
  auto session = StartMidMeal(options);
  for (auto _ : state) {
    engine::PointerState p = session->Input(options.dt, {});
    auto start = std::chrono::steady_clock::now();
    session->Advance(options.dt, p);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (session->Finished()) session = StartMidMeal(options);
  }
}
BENCHMARK(EatingLevelFrame)->DenseRange(1, 7)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
