// The game in a web page (scripts/web builds it). The page's canvas shows it;
// touch or the mouse plays it; progress is kept in the browser (IndexedDB).
// The page's address may ask for a seeded bot run, like the simulator's:
//   index.html?bot=good&seed=7&scene=1
// which plays at full speed with a fixed frame delta and prints the same
// "result:" line as feast-sim for the same scene, seed and bot. ?log=1 prints
// the game's log to the console.
//
// For tests and tools the page exposes, read-only, what a player sees:
// window.feast.view() (the foods on the table and where they are on the
// page, the open request, the screens and buttons that are up, and every
// thing on the screen as feast-sim --view lists it) and
// window.feast.stats() (the frame costs and the start-up times) and
// window.feast.audioState() (the browser's sound: "suspended" until the first
// touch, then "running").
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/Bots.h"
#include "app/App.h"
#include "app/Simulator.h"
#include "engine/backend/desktop/OpenALAudioDevice.h"
#include "engine/backend/web/WebCanvas.h"
#include "engine/backend/web/WebPlatform.h"
#include "engine/core/Log.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiInput.h"
#include "game/core/GameManager.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/ui/SettingsToggles.h"
#include "game/ui/UIController.h"

namespace {

using engine::Log;

// The page's address after the "?", as typed.
EM_JS(char*, PageQuery, (), {
  var text = location.search.substring(1);
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

std::string Decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(uint8_t(s[i + 1])) && std::isxdigit(uint8_t(s[i + 2]))) {
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The simulator's arguments the page's address asks for: only bot, seed and
// scene (and log); the simulator's own checks judge their values.
bool QueryArgs(const std::string& query, std::vector<std::string>& args, std::string& error) {
  for (size_t from = 0; from <= query.size();) {
    size_t to = std::min(query.find('&', from), query.size());
    std::string pair = query.substr(from, to - from);
    from = to + 1;
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string key = Decode(pair.substr(0, eq)), value = eq == std::string::npos ? "" : Decode(pair.substr(eq + 1));
    if (key == "bot" || key == "seed" || key == "scene") {
      args.push_back("--" + key);
      args.push_back(value);
    } else if (key == "log") {
      if (value != "0") args.push_back("--log");
    } else {
      error = "the page's address has \"" + key + "\", which the game does not know (it takes bot, seed, scene and log)";
      return false;
    }
  }
  return true;
}

// Median and 95th percentile of some milliseconds.
nlohmann::json Summary(std::vector<float> ms) {
  if (ms.empty()) return {{"frames", 0}};
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return double(ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]); };
  return {{"frames", ms.size()}, {"median", at(0.5)}, {"p95", at(0.95)}, {"max", double(ms.back())}};
}

class WebGame {
 public:
  bool Start();
  void Frame(float dt, const engine::PointerState& pointer);
  std::string View();
  std::string Stats();

 private:
  void Mark(const char* name);
  bool StartTapWorks();
  bool botRun() const { return !_options.bot.empty(); }

  app::SimOptions _options;
  std::unique_ptr<engine::WebCanvas> _canvas;
  std::unique_ptr<engine::GlRenderer> _renderer;
  std::unique_ptr<app::App> _game;
  bool _drawn = false, _interactive = false, _finished = false;
  std::vector<float> _logicMs, _renderMs, _frameMs, _betweenMs;
  // Each frame's logic, drawing and wait before it, until a tap would start
  // the level: where the start-up's time goes.
  nlohmann::json _startFrames = nlohmann::json::array();
  double _lastFrameAt = -1;
};

void ShowError(const std::string& text) {
  std::fprintf(stderr, "feast: %s\n", text.c_str());
  EM_ASM({ if (window['feastShowError']) window['feastShowError'](UTF8ToString($0)); }, text.c_str());
}

bool WebGame::Start() {
  std::vector<std::string> args;
  std::string error;
  char* query = PageQuery();
  bool ok = QueryArgs(query, args, error) && app::ParseSimArgs(args, _options, error);
  std::free(query);
  if (!ok) {
    ShowError(error);
    return false;
  }
  // The game's log as app::EchoLog writes it, through C's files: the C++
  // streams would add their locales to the download.
  Log::SetSink(_options.log ? Log::FileSink(stdout, true) : Log::FileSink(stderr, false));

  // A software GL (a browser without a graphics card, such as headless
  // Chromium) draws every pixel on the processor: there the picture is drawn
  // at the game's own size without smoothed edges, and the page scales it.
  engine::WebCanvasSettings settings;
  settings.softwareBufferPixels = int(engine::kScreenWidth * engine::kScreenHeight);
  _canvas = engine::WebCanvas::Open(settings, error);
  if (!_canvas) {
    ShowError(error);
    return false;
  }
  bool software = _canvas->softwareGraphics();
  _renderer = engine::GlRenderer::Create(error, software ? 0 : engine::GlRenderer::kAutoSamples);
  if (!_renderer) {
    ShowError(error);
    return false;
  }
  _renderer->LoadFontAtlas("/font-atlas.bin");

  // A bot's run starts fresh, as the simulator's does, and ends with the
  // simulator's report (the result line and the run's fingerprint); a
  // player's run keeps its progress in the browser.
  if (botRun()) _options.hash = true;
  else _options.dataDir = engine::WebPlatform::kDataDir;
  app::AppConfig config;
  config.options = _options;
  config.platform = std::make_unique<engine::WebPlatform>();
  config.audio = engine::OpenALAudioDevice::Create();
  if (!config.audio) Log::Warning("no sound in this browser: the game plays silently");
  _game = app::App::Init(std::move(config), error);
  // The browser's GL process has compiled the shaders meanwhile.
  if (!_game || !_renderer->Ready(error)) {
    ShowError(error);
    return false;
  }
  Mark("feast-started");
  _canvas->Run([this](float dt, const engine::PointerState& pointer) {
    Frame(dt, pointer);
    return true;  // the page's game runs for the page's life
  });
  return true;
}

void WebGame::Mark(const char* name) {
  EM_ASM({ performance.mark(UTF8ToString($0)); }, name);
}

bool WebGame::StartTapWorks() {
  game::GameManager* gm = game::GameManager::Instance.Get();
  game::UIController* ui = gm ? gm->uiController.Get() : nullptr;
  if (!ui || gm->isStart || !ui->startUI || !ui->startUI->gameObject().activeInHierarchy()) return false;
  engine::Button* b = engine::UiInput::ButtonAt(_game->world(), app::ScreenView::Look(_game->world()).startTap);
  for (engine::Transform* up = b ? &b->transform() : nullptr; up; up = up->parent())
    if (up == &ui->startUI->transform()) return true;
  return false;
}

void WebGame::Frame(float dt, const engine::PointerState& pointer) {
  double started = emscripten_get_now();
  if (_lastFrameAt >= 0) _betweenMs.push_back(float(started - _lastFrameAt));
  _lastFrameAt = started;
  if (botRun()) {
    // As fast as the page allows, with the simulator's fixed delta: the run
    // is the same whatever the machine.
    while (!_finished && emscripten_get_now() - started < 40) {
      if (_game->Finished()) {
        _finished = true;
        std::string report = _game->Report();
        std::printf("%s\n", report.c_str());
        std::fflush(stdout);
        EM_ASM({ if (window['feastShowResult']) window['feastShowResult'](UTF8ToString($0)); }, report.c_str());
        break;
      }
      _game->Frame(_options.dt);
    }
  } else {
    _game->Frame(dt, pointer);
  }
  double stepped = emscripten_get_now();
  _renderer->Render(_game->world(), *_canvas);
  double drawn = emscripten_get_now();
  if (!_drawn) {
    _drawn = true;
    Mark("feast-first-frame");
    // The page's loading cover goes now, in the paint that shows this frame.
    EM_ASM({ if (window['feastStarted']) window['feastStarted'](); });
  }
  // Interactive: a tap now would start the level (the start screen's button
  // is under the start point and takes it).
  if (!_interactive) {
    _startFrames.push_back({float(stepped - started), float(drawn - stepped), _betweenMs.empty() ? 0.0f : _betweenMs.back()});
    if (StartTapWorks()) {
      _interactive = true;
      Mark("feast-interactive");
      EM_ASM({ if (window['feastInteractive']) window['feastInteractive'](); });
    }
  }
  if (!botRun() && _logicMs.size() < 1000000) {
    _logicMs.push_back(float(stepped - started));
    _renderMs.push_back(float(drawn - stepped));
    _frameMs.push_back(float(drawn - started));
  }
}

std::string WebGame::View() {
  engine::World& world = _game->world();
  app::ScreenView v = app::ScreenView::Look(world);
  engine::GameArea area = _canvas->cssArea();
  auto css = [&](engine::Vec2 p) {
    return nlohmann::json{{"x", area.x + p.x * float(area.width) / engine::kScreenWidth},
                          {"y", area.y + p.y * float(area.height) / engine::kScreenHeight}};
  };
  nlohmann::json foods = nlohmann::json::array();
  for (const auto& f : v.foods)
    foods.push_back({{"name", f.name}, {"id", f.id}, {"treat", f.treat}, {"screen", {f.screen.x, f.screen.y}},
                     {"canvas", css(f.screen)}});
  // The buttons a tap at their centre would press, with their captions.
  nlohmann::json buttons = nlohmann::json::array();
  for (engine::Button* b : world.FindObjectsOfType<engine::Button>()) {
    engine::Vec2 at(b->transform().position());
    if (engine::UiInput::ButtonAt(world, at) != b) continue;
    std::string label;
    if (auto* t = b->gameObject().GetComponentInChildren<engine::Text>()) label = t->text;
    buttons.push_back({{"name", b->gameObject().name}, {"label", label}, {"screen", {at.x, at.y}}, {"canvas", css(at)}});
  }
  // Everything a player sees and can touch or read, as the simulator's --view prints it.
  nlohmann::json things = nlohmann::json::array();
  for (const app::Seen& s : v.things)
    things.push_back({{"kind", app::Seen::KindName(s.kind)}, {"name", s.name}, {"line", s.Line()},
                      {"rect", {s.min.x, s.min.y, s.max.x - s.min.x, s.max.y - s.min.y}},
                      {"screen", {s.at.x, s.at.y}}, {"canvas", css(s.at)}});
  app::SimResult r = _game->Result();
  nlohmann::json out = {{"time", world.time()},
                        {"frames", world.frameCount()},
                        {"scene", r.scene},
                        {"state", r.state},
                        {"caption", r.caption},
                        {"eaten", game::PlayerControllerV2::Instance ? game::PlayerControllerV2::Instance->bitten : 0},
                        {"startScreenUp", v.startScreenUp},
                        {"startTap", {{"screen", {v.startTap.x, v.startTap.y}}, {"canvas", css(v.startTap)}}},
                        {"resultScreenUp", v.resultScreenUp},
                        {"request", v.request},
                        {"foods", foods},
                        {"buttons", buttons},
                        {"things", things},
                        {"sound", world.store().GetInt(game::SettingsToggles::kSoundKey, 1) != 0},
                        {"haptics", world.store().GetInt(game::SettingsToggles::kHapticsKey, 1) != 0},
                        {"hidden", _canvas->hidden()},
                        {"finished", _finished}};
  return out.dump();
}

std::string WebGame::Stats() {
  nlohmann::json out = {{"logicMs", Summary(_logicMs)},
                        {"renderMs", Summary(_renderMs)},
                        {"frameMs", Summary(_frameMs)},
                        {"betweenFramesMs", Summary(_betweenMs)},
                        {"startFrames", _startFrames},
                        {"renderer", {{"samples", _renderer->samples()},
                                      {"graphics", _canvas->graphicsName()},
                                      {"width", _canvas->framebufferWidth()},
                                      {"height", _canvas->framebufferHeight()}}}};
  return out.dump();
}

WebGame* g_game = nullptr;  // lives as long as the page
std::string g_reply;        // the last answer handed to the page

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE const char* feast_view() {
  g_reply = g_game ? g_game->View() : "null";
  return g_reply.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* feast_stats() {
  g_reply = g_game ? g_game->Stats() : "null";
  return g_reply.c_str();
}
}

int main() {
  EM_ASM({ performance.mark('feast-main'); });
  g_game = new WebGame();
  if (!g_game->Start()) return 1;
  EM_ASM({
    // Copies of what the game shows; changing them changes nothing. The
    // names the page and the tests use are quoted: the minifier keeps them.
    window['feast'] = Object.freeze({
      'view': function() { return JSON.parse(UTF8ToString(_feast_view())); },
      'stats': function() { return JSON.parse(UTF8ToString(_feast_stats())); },
      'savesPending': function() { return Module['feastSavesPending'](); },
      'audioState': function() {
        return typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none';
      }
    });
  });
  return 0;
}
