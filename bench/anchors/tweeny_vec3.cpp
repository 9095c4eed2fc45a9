// The floor for the tween service: tweeny (Debian's libtweeny-dev) running
// the same load as bench_tweens, 3125 three-float tweens, each moving its
// own position back and forth with the same durations, one update a frame.
#include <benchmark/benchmark.h>

#include <cstdint>  // tweeny's headers use uint32_t without including it
#include <tweeny/tweeny.h>

#include <array>
#include <vector>

namespace {

constexpr int kTweens = 3125;

struct Position {
  float x = 0, y = 0, z = 0;
};

void TweenyUpdateRunningVec3Tweens(benchmark::State& state) {
  std::vector<Position> positions(kTweens);
  std::vector<tweeny::tween<float, float, float>> tweens;
  tweens.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    // Milliseconds, as tweeny counts by default; the game's default curve.
    const int ms = int(1000 * (0.5f + 0.001f * float(i % 100)));
    tweens.push_back(tweeny::from(0.0f, 0.0f, 0.0f).to(float(i), 1.0f, 2.0f).during(ms).via(tweeny::easing::quadraticOut));
  }
  auto update = [&] {
    for (int i = 0; i < kTweens; ++i) {
      auto& t = tweens[size_t(i)];
      const std::array<float, 3> v = t.step(16);
      positions[size_t(i)] = {v[0], v[1], v[2]};
      // Back and forth for ever, as the game's yoyo loops.
      if (t.direction() > 0 && t.progress() >= 1.0f) t.backward();
      else if (t.direction() < 0 && t.progress() <= 0.0f) t.forward();
    }
  };
  for (int frame = 0; frame < 600; ++frame) update();
  for (auto _ : state) {
    update();
    benchmark::DoNotOptimize(positions.data());
  }
  state.counters["tweens"] = kTweens;
}

}  // namespace

BENCHMARK(TweenyUpdateRunningVec3Tweens)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
