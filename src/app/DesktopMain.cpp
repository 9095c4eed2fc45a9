// feast: the game in a window. It takes the simulator's options (a scene,
// a seed, a bot, a data folder, scripted taps) and a few of its own (a
// screenshot, a strip of frames, the foods' screen points, the window's
// size); `feast --help` lists them all.
// Pictures are drawn with a fixed frame delta (--dt, 1/60 s by default), so
// they show exactly the game state the simulator reaches with the same
// options; at exit the game prints the simulator's result line.
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

#include "app/Bots.h"
#include "app/LevelWatch.h"
#include "app/Simulator.h"
#include "engine/backend/desktop/DesktopWindow.h"
#include "engine/backend/desktop/OpenALAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/render/Png.h"
#include "engine/render/gl/GlRenderer.h"

namespace {

using engine::Log;

struct DesktopOptions {
  std::string screenshot;
  std::string framesDir;
  double every = -1;
  bool printFoods = false;
  bool watch = false;  // --watch: the designer's loop
  int width = 540, height = 960;
  bool capturing() const { return !screenshot.empty() || !framesDir.empty(); }
};

std::string Usage() { return app::SimUsage("feast"); }

std::string Help() {
  return Usage() +
         "Plays Feast Live in a window; Esc or closing the window quits. Without\n"
         "options it starts at the level saved in the player's data folder.\n"
         "Options of the run (the simulator's, feast-sim, takes the same):\n" +
         app::SimOptionsHelp(true) +
         "Pictures, drawn with a fixed frame time (--dt) in a hidden window, so they\n"
         "show exactly what the simulator reaches with the same options:\n"
         "  --screenshot FILE.png    run to the end (--seconds, or a bot's result screen)\n"
         "                           and draw that last frame to FILE.png\n"
         "  --frames DIR --every S   draw a picture every S seconds of game time into the\n"
         "                           folder DIR: frame_00001.png, frame_00002.png, ...\n"
         "Other options:\n"
         "  --print-foods            print where the foods on the table are on screen\n"
         "                           each time they change\n"
         "  --size WxH               the window's size at start (default 540x960)\n"
         "  --watch                  with --scene N: start the level again each time its\n"
         "                           level file or a part it uses is saved; a file that\n"
         "                           does not load keeps the last good level and prints why\n"
         "Without a display, run it under xvfb-run -a -s \"-screen 0 1024x1280x24\".\n";
}

// Takes the window's own options out of the argument list; the rest are the simulator's.
bool ParseDesktopArgs(std::vector<std::string>& args, DesktopOptions& o, std::string& error) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--frames") {
      if (!value(o.framesDir)) return false;
    } else if (a == "--every") {
      if (!value(v)) return false;
      char* end = nullptr;
      o.every = std::strtod(v.c_str(), &end);
      // Too short a gap would never move the next picture's time on.
      if (end != v.c_str() + v.size() || !(o.every >= 1e-4) || !std::isfinite(o.every)) {
        error = "--every takes a number of seconds, 0.0001 or more, not \"" + v + "\"";
        return false;
      }
    } else if (a == "--print-foods") {
      o.printFoods = true;
    } else if (a == "--watch") {
      o.watch = true;
    } else if (a == "--size") {
      if (!value(v)) return false;
      // Read with strtol: a number too long for an int is refused, not wrapped.
      char* x = nullptr;
      char* end = nullptr;
      errno = 0;
      const long w = std::strtol(v.c_str(), &x, 10);
      const long h = *x == 'x' && std::isdigit(static_cast<unsigned char>(x[1])) ? std::strtol(x + 1, &end, 10) : 0;
      if (errno != 0 || !end || *end != 0 || w < 90 || h < 160 || w > 8192 || h > 8192) {
        error = "--size takes WIDTHxHEIGHT in pixels (at least 90x160), not \"" + v + "\"";
        return false;
      }
      o.width = int(w);
      o.height = int(h);
    } else {
      rest.push_back(a);
    }
  }
  if (!o.framesDir.empty() && o.every <= 0) {
    error = "--frames needs --every S (seconds of game time between pictures)";
    return false;
  }
  if (o.every > 0 && o.framesDir.empty()) {
    error = "--every needs --frames DIR (where the pictures go)";
    return false;
  }
  args = rest;
  return true;
}

// The player's data folder: $XDG_DATA_HOME/feast-live, else ~/.local/share/feast-live.
std::string PlayerDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/feast-live";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/feast-live";
  return "";  // nowhere to keep progress: a fresh folder each run
}

std::string Fixed(double v, int digits) {
  std::ostringstream ss;
  ss << std::fixed << std::setprecision(digits) << v;
  return ss.str();
}

// "foods: t=1.23 [Burger @135,610 #57] ..." when the foods on the table
// change: one is taken or added, or one moved on screen.
class FoodReporter {
 public:
  void Report(engine::World& world, std::ostream& out) {
    app::ScreenView view = app::ScreenView::Look(world);
    std::map<int, engine::Vec2> now;
    for (const auto& f : view.foods) now[f.id] = f.screen;
    bool changed = !_reported || now.size() != _last.size();
    for (const auto& [id, at] : now) {
      auto it = _last.find(id);
      changed = changed || it == _last.end() || glm::distance(it->second, at) > kMoved;
    }
    if (!changed) return;
    _reported = true;
    _last = now;
    out << "foods: t=" << Fixed(world.time(), 2);
    for (const auto& f : view.foods)
      out << " [" << f.name << " @" << std::lround(f.screen.x) << "," << std::lround(f.screen.y) << " #" << f.id << "]";
    out << std::endl;
  }

 private:
  static constexpr float kMoved = 3;  // pixels
  bool _reported = false;
  std::map<int, engine::Vec2> _last;
};

bool WritePicture(engine::GlRenderer& renderer, const std::string& path) {
  int w = 0, h = 0;
  std::vector<uint8_t> pixels = renderer.ReadPixels(w, h);
  std::string error;
  if (pixels.empty() || !engine::WritePng(path, w, h, 4, pixels.data(), error)) {
    std::cerr << "feast: " << (pixels.empty() ? "there is no picture to write to " + path : error) << "\n";
    return false;
  }
  return true;
}

int RunGame(std::vector<std::string> args) {
  DesktopOptions desktop;
  app::SimOptions options;
  std::string error;
  if (ParseDesktopArgs(args, desktop, error) && app::ParseSimArgs(args, options, error) && desktop.watch &&
      options.scene < 1)
    error = "--watch needs --scene N, the level to watch";
  if (!error.empty()) {
    std::cerr << "feast: " << error << "\n" << Usage() << "(feast --help says what each option does)\n";
    return 2;
  }
  if (options.help) {
    std::cout << Help();
    return 0;
  }
  std::string contentDir = options.contentDir.empty() ? app::DefaultContentDir() : options.contentDir;
  if (options.check) return app::CheckScenes(contentDir, std::cout);
  // A player keeps progress between runs; pictures start from a fresh folder
  // (as the simulator does) unless one is given.
  if (options.dataDir.empty() && !desktop.capturing()) options.dataDir = PlayerDataDir();
  if (!desktop.framesDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(desktop.framesDir, ec);
    if (ec) {
      std::cerr << "feast: cannot make the folder " << desktop.framesDir << " for --frames: " << ec.message() << "\n";
      return 1;
    }
  }

  app::EchoLog(options.log, &std::cout, &std::cerr);
  // The game starts beside the window: the window mostly waits on the GL's
  // libraries and the X server, the game reads its content and builds the
  // level, and the sound device (which it plays through) talks to the sound
  // server. Neither needs the other before the first frame.
  struct Started {
    std::unique_ptr<app::App> game;
    std::string error;
  };
  std::future<Started> starting = std::async(std::launch::async, [&options, &desktop] {
    std::unique_ptr<engine::AudioDevice> audio = engine::OpenALAudioDevice::Create();
    if (!audio) Log::Warning("no sound card: the game plays silently");
    app::AppConfig config;
    config.options = options;
    config.options.hash = options.hash || desktop.capturing();  // pictures name the state they show
    config.audio = std::move(audio);
    Started started;
    started.game = app::App::Init(std::move(config), started.error);
    return started;
  });
  engine::WindowSettings ws;
  ws.width = desktop.width;
  ws.height = desktop.height;
  if (desktop.capturing()) {
    ws.visible = false;
    ws.vsync = false;
    ws.fixedDelta = options.dt;
  }
  // A window that cannot start says so last, after the sound libraries' own
  // messages, not in the middle of them.
  auto failed = [&starting](const std::string& why) {
    starting.wait();
    std::cerr << "feast: " << why << "\n";
    return 1;
  };
  auto window = engine::DesktopWindow::Open(ws, error);
  if (!window) return failed(error);
  // Pictures take the time to smooth their edges, whatever the GL.
  auto renderer = engine::GlRenderer::Create(error, desktop.capturing() ? 4 : engine::GlRenderer::kAutoSamples);
  if (!renderer || !renderer->Ready(error)) return failed(error);
  renderer->LoadFontAtlas(FEAST_FONT_ATLAS);

  Started started = starting.get();
  std::unique_ptr<app::App> game = std::move(started.game);
  if (!game) {
    std::cerr << "feast: " << started.error << "\n";
    return 1;
  }
  engine::World& world = game->world();
  auto draw = [&] { renderer->Render(world, *window); };
  // A player's run goes on until Esc; a run with an end (a time, a frame
  // count, a bot) stops there as the simulator's does.
  bool hasEnd = desktop.capturing() || game->HasEnd();
  window->SetPauseHandler([&world](bool paused) {
    world.Service<engine::AudioDevice>().SetPaused(paused);
    Log::Info(paused ? "window: paused (minimised or in the background)" : "window: resumed");
  });
  FoodReporter foods;
  double nextPicture = 0;
  int pictures = 0;
  int code = 0;
  std::unique_ptr<app::LevelWatch> watch;
  if (desktop.watch) watch = std::make_unique<app::LevelWatch>(world, options.scene);
  int framesToLook = 0;
  window->Run([&](float dt, const engine::PointerState& pointer) {
    // A few looks at the files a second are enough for a designer's save.
    if (watch && --framesToLook <= 0) {
      framesToLook = 20;
      watch->Poll();
    }
    if (hasEnd && game->Finished()) {
      if (!desktop.screenshot.empty()) {
        draw();
        if (!WritePicture(*renderer, desktop.screenshot)) code = 1;
      }
      return false;
    }
    game->Frame(dt, pointer);
    std::cout << game->TakeViews() << std::flush;
    if (desktop.printFoods) foods.Report(world, std::cout);
    if (!desktop.capturing()) {
      draw();
    } else if (!desktop.framesDir.empty() && world.time() >= nextPicture - 1e-5) {
      draw();
      char name[32];
      std::snprintf(name, sizeof name, "/frame_%05d.png", ++pictures);
      if (!WritePicture(*renderer, desktop.framesDir + name)) {
        code = 1;
        return false;
      }
      while (nextPicture <= world.time() + 1e-5) nextPicture += desktop.every;
    }
    return true;
  });
  std::cout << game->Report() << std::endl;
  if (desktop.capturing() && app::kLeaveToProcess) {
    // A picture run ends with its process: the world, the GL's objects and
    // the hidden window are left for the system to take back at once (the
    // GL took a tenth of the run freeing what it compiled).
    game->CleanupForExit();
    (void)game.release();
    (void)renderer.release();
    (void)window.release();
  }
  game.reset();
  app::EchoLog(false, nullptr, nullptr);
  return code;
}

}  // namespace

int main(int argc, char** argv) { return RunGame(std::vector<std::string>(argv + 1, argv + argc)); }
