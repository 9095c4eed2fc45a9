// The cost of one tween Update with a level's full reserve of tweens
// running: 3125 Vec3 tweens, each moving its own position back and forth.
// Also counts heap allocations per Update, which must stay at zero.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/tween/TweenService.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Every heap allocation of this program goes through here and is counted.
// Not inlined: GCC 12 would otherwise pair its malloc with the library's
// sized deletes and warn about a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kTweens = 3125;

void BM_UpdateRunningVec3Tweens(benchmark::State& state) {
  engine::TweenService tweens;
  tweens.Reserve(kTweens, 50);
  std::vector<engine::Vec3> positions(kTweens, engine::Vec3(0));
  for (int i = 0; i < kTweens; ++i) {
    engine::Vec3* at = &positions[i];
    tweens.To<engine::Vec3>([at] { return *at; }, [at](engine::Vec3 v) { *at = v; },
                            engine::Vec3(float(i), 1, 2), 0.5f + 0.001f * float(i % 100))
        .SetId("Bench")
        .SetTarget(at)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  tweens.Update(1 / 60.0f);  // every tween has read its start value

  // Ten seconds of play, counted apart from the timing loop (the benchmark
  // library allocates inside that loop).
  const long allocationsBefore = g_allocations.load();
  for (int frame = 0; frame < 600; ++frame) tweens.Update(1 / 60.0f);
  const long allocations = g_allocations.load() - allocationsBefore;

  for (auto _ : state) {
    tweens.Update(1 / 60.0f);
    benchmark::DoNotOptimize(positions.data());
  }
  state.counters["tweens"] = tweens.ActiveTweenCount();
  state.counters["allocs_in_600_updates"] = static_cast<double>(allocations);
}

}  // namespace

BENCHMARK(BM_UpdateRunningVec3Tweens)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
