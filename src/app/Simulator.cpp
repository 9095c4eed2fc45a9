#include "app/Simulator.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/ClassInfo.h"
#include "engine/core/Log.h"
#include "engine/core/SceneBuilder.h"
#include "game/GameComponents.h"
#include "game/audience/BarController.h"
#include "game/audience/ViewerController.h"
#include "game/core/GameManager.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/ui/FinalBar.h"
#include "game/ui/UIController.h"

namespace app {

using engine::Log;

std::string DefaultContentDir() {
  if (const char* env = std::getenv("FEAST_CONTENT")) return env;
  return FEAST_CONTENT_DIR;
}

std::string SimUsage(const std::string& program) {
  return "usage: " + program +
         " [--scene N] [--seed S] [--seconds T | --frames F] [--dt D]\n"
         "       [--tap X,Y@T]... [--call Class.Operation@T]... [--bot NAME]\n"
         "       [--data DIR] [--content DIR] [--log]\n"
         "       " + program + " --check [--content DIR]\n";
}

namespace {

bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

bool ParseInt(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  return end == s.c_str() + s.size() && errno == 0;
}

std::string Fixed(double v, int digits) {
  std::ostringstream ss;
  ss << std::fixed << std::setprecision(digits) << v;
  return ss.str();
}

}  // namespace

bool ParseSimArgs(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
  game::RegisterGameComponents();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--log") {
      o.log = true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--scene" || a == "--seed" || a == "--frames") {
      if (!value(v)) return false;
      long long n;
      if (!ParseInt(v, n) || n < 0) {
        error = a + " takes a whole number of 0 or more, not \"" + v + "\"";
        return false;
      }
      if (a == "--scene") {
        if (n > 100000) {
          error = "--scene " + v + " is not a build index";
          return false;
        }
        o.scene = int(n);
      } else if (a == "--seed") {
        o.seed = uint64_t(n);
      } else {
        o.frames = long(n);
      }
    } else if (a == "--seconds" || a == "--dt") {
      if (!value(v)) return false;
      double d;
      if (!ParseNumber(v, d) || d < 0 || (a == "--dt" && (d <= 0 || d > 1))) {
        error = a + " takes a number of seconds" + std::string(a == "--dt" ? " above 0 and up to 1" : "") +
                ", not \"" + v + "\"";
        return false;
      }
      if (a == "--seconds") o.seconds = d;
      else o.dt = float(d);
    } else if (a == "--tap") {
      if (!value(v)) return false;
      size_t comma = v.find(','), at = v.find('@');
      double x, y, t;
      if (comma == std::string::npos || at == std::string::npos || at < comma ||
          !ParseNumber(v.substr(0, comma), x) || !ParseNumber(v.substr(comma + 1, at - comma - 1), y) ||
          !ParseNumber(v.substr(at + 1), t) || t < 0) {
        error = "--tap takes X,Y@T (screen pixels and a game time), not \"" + v + "\"";
        return false;
      }
      if (x < 0 || x > engine::kScreenWidth || y < 0 || y > engine::kScreenHeight) {
        error = "--tap " + v + " is outside the 540x960 screen";
        return false;
      }
      o.taps.push_back(TimedTap{float(x), float(y), t});
    } else if (a == "--call") {
      if (!value(v)) return false;
      size_t dot = v.find('.'), at = v.find('@');
      double t;
      if (dot == std::string::npos || at == std::string::npos || at < dot || !ParseNumber(v.substr(at + 1), t) ||
          t < 0) {
        error = "--call takes Class.Operation@T, not \"" + v + "\"";
        return false;
      }
      TimedCall call{v.substr(0, dot), v.substr(dot + 1, at - dot - 1), t};
      const engine::ClassInfoBase* info = engine::ComponentRegistry::Find(call.className);
      if (!info) {
        error = "--call " + v + ": there is no class \"" + call.className + "\"";
        return false;
      }
      if (!info->FindCall(call.operation)) {
        error = "--call " + v + ": " + call.className + " has no operation \"" + call.operation + "\"";
        return false;
      }
      o.calls.push_back(call);
    } else if (a == "--data" || a == "--content" || a == "--bot") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = a + " needs a value";
        return false;
      }
      if (a == "--data") o.dataDir = v;
      else if (a == "--content") o.contentDir = v;
      else o.bot = v;
    } else {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
  }
  if (o.seconds >= 0 && o.frames >= 0) {
    error = "give --seconds or --frames, not both";
    return false;
  }
  if (!o.bot.empty() && !Bot::Exists(o.bot)) {
    error = "--bot " + o.bot + ": there is no such bot (good, wrong, idle or random)";
    return false;
  }
  std::stable_sort(o.calls.begin(), o.calls.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(o.taps.begin(), o.taps.end(), [](auto& a, auto& b) { return a.time < b.time; });
  return true;
}

std::string SimResult::Line() const {
  std::string counters;
  if (withCounters)
    counters = " stars=" + std::to_string(stars) + " viewers=" + std::to_string(viewers) + " mood=" + Fixed(mood, 1) +
               " eaten=" + std::to_string(eaten);
  return "result: scene=" + std::to_string(scene) + " state=" + state + " caption=\"" + caption + "\"" + counters +
         " time=" + Fixed(time, 2) + " frames=" + std::to_string(frames);
}

// ---------------------------------------------------------------- session

static constexpr double kSlack = 1e-5;

// The stars a player sees lit on the completed screen.
static int LitStars(engine::World& world) {
  game::FinalBar* bar = world.FindObjectOfType<game::FinalBar>(true);
  if (!bar || !bar->gameObject().activeInHierarchy()) return 0;
  int lit = 0;
  for (const auto& star : {bar->star1, bar->star2, bar->star3})
    lit += star && star->gameObject().activeInHierarchy();  // a star shows only once it is lit
  return lit;
}

Session::Session(const SimOptions& options, std::unique_ptr<engine::AudioDevice> audio) : _options(options) {
  game::RegisterGameComponents();
  std::string data = options.dataDir;
  if (data.empty()) {
    char pattern[] = "/tmp/feast-sim-XXXXXX";
    if (char* made = ::mkdtemp(pattern)) _tempDir = data = made;
  } else {
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    if (ec) {
      Log::Error("cannot use the data folder " + data + ": " + ec.message());
      return;
    }
  }
  engine::WorldConfig config;
  config.contentDir = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
  config.dataDir = data;
  config.seed = options.seed;
  config.audio = std::move(audio);
  _world = std::make_unique<engine::World>(std::move(config));
  if (!_world->content().errors().empty()) return;
  _tapDone.assign(options.taps.size(), false);
  if (!options.bot.empty()) _bot = Bot::Make(options.bot, options.seed);
  int first = options.scene >= 0 ? options.scene : 0;
  _ok = _world->LoadSceneNow(first);
}

Session::~Session() {
  _world.reset();
  game::GameManager::Instance.Reset();
  if (!_tempDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(_tempDir, ec);
  }
}

engine::PointerState Session::Input(float dt, const engine::PointerState& player) {
  engine::PointerState p = player;
  if (_bot && !p.down && !p.up) p = _bot->Next(*_world);
  double frameTime = _world->time() + dt;
  if (_releasePending) {
    p.up = true;
    p.held = false;
    p.position = _releaseAt;
    _releasePending = false;
  } else {
    for (size_t i = 0; i < _options.taps.size(); ++i) {
      if (_tapDone[i] || _options.taps[i].time > frameTime + kSlack) continue;
      _tapDone[i] = true;
      p.down = p.held = true;
      p.position = engine::Vec2(_options.taps[i].x, _options.taps[i].y);
      _releasePending = true;
      _releaseAt = p.position;
      break;  // one press a frame; the next waits for this one's release
    }
  }
  return p;
}

void Session::Frame(float dt, const engine::PointerState& player) { Advance(dt, Input(dt, player)); }

void Session::Advance(float dt, const engine::PointerState& p) {
  _world->Step(dt, p);
  while (_nextCall < _options.calls.size() && _options.calls[_nextCall].time <= _world->time() + kSlack) {
    const TimedCall& call = _options.calls[_nextCall++];
    const engine::ClassInfoBase* info = engine::ComponentRegistry::Find(call.className);
    engine::Component* target = nullptr;
    for (engine::Component* c : _world->components())
      if (c && !c->IsDestroying() && info->isInstance(*c)) {
        target = c;
        break;
      }
    if (!target) {
      Log::Warning("sim: no " + call.className + " in the loaded scenes for " + call.className + "." + call.operation);
      continue;
    }
    Log::Info("sim: call " + call.className + "." + call.operation);
    target->SendCall(call.operation);
  }
}

bool Session::Finished() {
  if (_options.frames >= 0) return _world->frameCount() >= _options.frames;
  double seconds = _options.seconds >= 0 ? _options.seconds : _bot ? 180.0 : 10.0;
  if (_bot) {
    // A bot's run ends 4 s after the level's result screen comes up.
    if (_resultUpAt < 0 && ScreenView::ResultScreenUp()) _resultUpAt = _world->time();
    if (_resultUpAt >= 0 && _world->time() >= _resultUpAt + 4.0 - kSlack) return true;
  }
  return _world->time() >= seconds - kSlack;
}

SimResult Session::Result() const {
  SimResult r;
  r.scene = _world->ActiveBuildIndex();
  r.time = _world->time();
  r.frames = _world->frameCount();
  if (auto* gm = game::GameManager::Instance.Get()) {
    r.state = gm->isCompleted ? "completed" : gm->isFailed ? "failed" : gm->isStart ? "playing" : "waiting";
    if (gm->uiController && gm->uiController->levelText) r.caption = gm->uiController->levelText->text;
  }
  if (_bot) {
    r.withCounters = true;
    r.stars = LitStars(*_world);
    r.viewers = game::ViewerController::Instance ? game::ViewerController::Instance->viewerCount : 0;
    r.mood = game::BarController::Instance ? game::BarController::Instance->Value() : 0;
    r.eaten = game::PlayerControllerV2::Instance ? game::PlayerControllerV2::Instance->bitten : 0;
  }
  return r;
}

// ---------------------------------------------------------------- main

int RunSimulator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  SimOptions options;
  std::string error;
  if (!ParseSimArgs(args, options, error)) {
    err << "feast-sim: " << error << "\n" << SimUsage("feast-sim");
    return 2;
  }
  if (options.check) return CheckScenes(options.contentDir.empty() ? DefaultContentDir() : options.contentDir, out);
  if (options.log)
    Log::SetSink([&out](const engine::LogLine& l) {
      const char* tag = l.level == engine::LogLevel::Info ? "" : l.level == engine::LogLevel::Warning ? "warning: " : "error: ";
      out << "[" << std::setw(7) << Fixed(l.time, 2) << "] " << tag << l.text << "\n";
    });
  else
    Log::SetSink([&err](const engine::LogLine& l) {
      if (l.level != engine::LogLevel::Info) err << (l.level == engine::LogLevel::Warning ? "warning: " : "error: ") << l.text << "\n";
    });
  int code = 0;
  {
    Session session(options);
    if (!session.ok()) {
      err << "feast-sim: the game could not start (see the messages above)\n";
      code = 1;
    } else {
      while (!session.Finished()) session.Frame(options.dt);
      out << session.Result().Line() << "\n";
    }
  }
  Log::SetSink(nullptr);
  return code;
}

int CheckScenes(const std::string& contentDir, std::ostream& out) {
  game::RegisterGameComponents();
  engine::Content content(contentDir);
  int errors = 0, warnings = 0;
  for (const auto& e : content.errors()) {
    out << "error: " << e << "\n";
    ++errors;
  }
  for (int i = 0; i < content.SceneCount(); ++i) {
    const std::string& file = content.scenes()[size_t(i)];
    std::string error;
    auto doc = content.ReadJson(file, error);
    if (!doc) {
      out << "error: " << error << "\n";
      ++errors;
      continue;
    }
    engine::SceneBuilder builder(content, file);
    std::string name;
    auto objects = builder.BuildScene(*doc, name);
    for (const auto& e : builder.errors()) out << "error: " << e << "\n";
    errors += int(builder.errors().size());
    int sceneProblems = int(builder.errors().size());
    for (const auto& go : objects)
      for (const auto& c : go->components()) {
        if (!c->Info().check) continue;
        engine::CheckReport report;
        report.where = content.PathOf(file) + ": " + go->transform().Path() + ": " + c->ClassName();
        report.objects = &objects;
        c->Info().check(*c, report);
        for (const auto& e : report.errors) out << "error: " << e << "\n";
        for (const auto& w : report.warnings) out << "warning: " << w << "\n";
        errors += int(report.errors.size());
        warnings += int(report.warnings.size());
        sceneProblems += int(report.errors.size());
      }
    if (sceneProblems == 0) out << "ok: " << file << " (build index " << i << ", " << objects.size() << " objects)\n";
  }
  out << "checked " << content.SceneCount() << " scenes: " << errors << " errors, " << warnings << " warnings\n";
  return errors == 0 && content.SceneCount() > 0 ? 0 : 1;
}

}  // namespace app
