// What one frame of the windowed game costs: an eating level mid-meal with
// the good bot, in a hidden window (run it under Xvfb). BM_Frame is a whole
// frame: the bot's look at the screen, the game step, the drawing and the
// wait for the GL to finish. BM_GameLogic is the same without the drawing.
// With Mesa's software GL the drawing runs on the CPU, so the process CPU
// time counts its worker threads too; the real time is what the frame rate
// sees. FEAST_BENCH_SAMPLES=4 measures with smoothed edges, as pictures are
// drawn. BM_CookingFrame is a whole frame of the cooking phase of a cooking level.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/Simulator.h"
#include "engine/backend/desktop/DesktopWindow.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/render/ContentTexts.h"
#include "engine/render/gl/GlRenderer.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// The stretch of the meal the frames come from: the first food is in, the
// level is not over yet.
constexpr double kMealStart = 3.0, kMealEnd = 8.0;
constexpr int kLevel = 4;  // the fullest table
// The cooking phase of the first cooking level: the pieces tumbling into the
// pan, the stirring, the twelve meatballs, up to the serving.
constexpr int kCookingLevel = 8;  // Cooking1
constexpr double kCookingStart = 5.0, kCookingEnd = 10.0;

// As the game plays (no samples on a software GL), or FEAST_BENCH_SAMPLES.
int Samples() {
  const char* s = std::getenv("FEAST_BENCH_SAMPLES");
  return s ? std::atoi(s) : engine::GlRenderer::kAutoSamples;
}

struct Fixture {
  std::unique_ptr<engine::DesktopWindow> window;
  std::unique_ptr<engine::GlRenderer> renderer;
  std::unique_ptr<app::App> session;
  app::SimOptions options;

  bool Open() {
    std::string error;
    engine::WindowSettings ws;
    ws.visible = false;
    ws.vsync = false;
    window = engine::DesktopWindow::Open(ws, error);
    if (window) renderer = engine::GlRenderer::Create(error, Samples());
    if (!renderer || !renderer->Ready(error)) {
      std::cerr << "bench_render: " << error << "\n";
      return false;
    }
    std::vector<std::string> texts = engine::CollectContentTexts(app::DefaultContentDir());
    for (const auto& t : engine::GlRenderer::BuiltInTexts()) texts.push_back(t);
    engine::FontAtlasSettings fs;
    fs.codepoints = engine::DefaultCodepoints();
    for (char32_t c : engine::CollectCodepoints(texts)) fs.codepoints.push_back(c);
    renderer->SetFontAtlas(engine::FontAtlas::Build(fs, error));
    return Restart(kLevel, kMealStart);
  }
  // Back to the start of the stretch of a level the frames come from.
  bool Restart(int level, double start) {
    session.reset();
    std::string error;
    std::vector<std::string> args = {"--scene", std::to_string(level), "--bot", "good"};
    if (!app::ParseSimArgs(args, options, error)) return false;
    app::AppConfig config;
    config.options = options;
    session = app::App::Init(std::move(config), error);
    if (!session) return false;
    while (session->world().time() < start) session->Frame(kDt);
    return true;
  }
  void Draw() {
    renderer->Render(session->world(), *window);
    glFinish();
  }
};

Fixture& Shared() {
  static Fixture f;
  static bool ok = f.Open();
  if (!ok) std::exit(1);
  return f;
}

void RunFrames(benchmark::State& state, bool draw, int level = kLevel, double start = kMealStart,
               double end = kMealEnd) {
  Fixture& f = Shared();
  f.Restart(level, start);
  for (auto _ : state) {
    if (f.session->world().time() >= end) {
      state.PauseTiming();
      f.Restart(level, start);
      state.ResumeTiming();
    }
    f.session->Frame(kDt);
    if (draw) f.Draw();
  }
}

void BM_Frame(benchmark::State& state) { RunFrames(state, true); }
void BM_GameLogic(benchmark::State& state) { RunFrames(state, false); }
void BM_CookingFrame(benchmark::State& state) { RunFrames(state, true, kCookingLevel, kCookingStart, kCookingEnd); }

BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GameLogic)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CookingFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
