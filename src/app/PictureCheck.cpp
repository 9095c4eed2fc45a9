// Checks that keeping the still set's picture changes no pixel: plays
// levels with the good bot in a hidden window (run it under Xvfb) and draws
// every frame twice, once by a renderer that keeps the picture of what
// stands still and draws again only round what moves, once by one that
// draws the whole frame, and compares the two pictures byte for byte.
//
//   picture_check SCENE[:SECONDS] ...   (a level to its end, or that long)
//
// Prints each level's frames and how long a frame took each way (medians,
// real and CPU time of all threads), or the first frame whose pictures
// differ and by how much, and then exits 1; with PICTURE_CHECK_DIR set, the
// two pictures of that frame are written there (kept.png, whole.png).
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Simulator.h"
#include "engine/backend/desktop/DesktopWindow.h"
#include "engine/render/ContentTexts.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Png.h"
#include "engine/render/TextLayout.h"
#include "engine/render/gl/GlRenderer.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

std::shared_ptr<const engine::FontAtlas> BuildAtlas(std::string& error) {
  std::vector<std::string> texts = engine::CollectContentTexts(app::DefaultContentDir());
  for (const auto& t : engine::GlRenderer::BuiltInTexts()) texts.push_back(t);
  engine::FontAtlasSettings fs;
  fs.codepoints = engine::DefaultCodepoints();
  for (char32_t c : engine::CollectCodepoints(texts)) fs.codepoints.push_back(c);
  return engine::FontAtlas::Build(fs, error);
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: picture_check SCENE[:SECONDS] ...\n";
    return 2;
  }
  std::string error;
  engine::WindowSettings ws;
  ws.visible = false;
  ws.vsync = false;
  auto window = engine::DesktopWindow::Open(ws, error);
  if (!window) {
    std::cerr << "picture_check: " << error << "\n";
    return 1;
  }
  // No samples, as a software GL draws a player's frames.
  auto keeping = engine::GlRenderer::Create(error, 0);
  auto whole = keeping && keeping->Ready(error) ? engine::GlRenderer::Create(error, 0) : nullptr;
  auto atlas = whole && whole->Ready(error) ? BuildAtlas(error) : nullptr;
  if (!atlas) {
    std::cerr << "picture_check: " << error << "\n";
    return 1;
  }
  whole->KeepStillPicture(false);
  keeping->SetFontAtlas(atlas);
  whole->SetFontAtlas(atlas);

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    size_t colon = arg.find(':');
    std::string scene = arg.substr(0, colon);
    double seconds = colon == std::string::npos ? 1e9 : std::atof(arg.c_str() + colon + 1);
    app::AppConfig config;
    std::vector<std::string> args = {"--scene", scene, "--bot", "good"};
    if (!app::ParseSimArgs(args, config.options, error)) {
      std::cerr << "picture_check: " << arg << ": " << error << "\n";
      return 2;
    }
    auto session = app::App::Init(std::move(config), error);
    if (!session) {
      std::cerr << "picture_check: scene " << scene << ": " << error << "\n";
      return 1;
    }
    int frames = 0;
    std::vector<double> keptTimes, wholeTimes, keptCpu, wholeCpu;
    while (!session->Finished() && session->world().time() < seconds) {
      session->Frame(kDt);
      ++frames;
      int w = 0, h = 0;
      // Draws the frame, times it (real and CPU of all threads) and reads it back.
      auto draw = [&](engine::GlRenderer& renderer, std::vector<double>& times, std::vector<double>& cpu) {
        glFinish();
        const double c0 = CpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        renderer.Render(session->world(), *window);
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(CpuMs() - c0);
        return renderer.ReadPixels(w, h);
      };
      const std::vector<uint8_t> kept = draw(*keeping, keptTimes, keptCpu);
      const std::vector<uint8_t> drawn = draw(*whole, wholeTimes, wholeCpu);
      if (kept == drawn) continue;
      size_t differing = 0;
      int largest = 0;
      for (size_t p = 0; p + 3 < std::min(kept.size(), drawn.size()); p += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(kept[p + c]) - int(drawn[p + c])));
        differing += d > 0;
        largest = std::max(largest, d);
      }
      if (const char* dir = std::getenv("PICTURE_CHECK_DIR")) {
        engine::WritePng(std::string(dir) + "/kept.png", w, h, 4, kept.data(), error);
        engine::WritePng(std::string(dir) + "/whole.png", w, h, 4, drawn.data(), error);
      }
      std::cout << "scene " << scene << " frame " << frames << " (" << session->world().time() << " s): " << differing
                << " pixels differ, by up to " << largest << "\n";
      return 1;
    }
    std::cout << "scene " << scene << ": " << frames << " frames, the same to the byte; a frame drawn "
              << Median(keptTimes) << " ms (" << Median(keptCpu) << " ms CPU) keeping the still picture, " << Median(wholeTimes)
              << " ms (" << Median(wholeCpu) << " ms CPU) whole (medians)\n";
  }
  return 0;
}
