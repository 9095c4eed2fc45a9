/*
 * Runs one game from its options to its report: Start builds the world and loads the first scene,
 * Frame merges script, bot and player into one pointer and steps the world, and Finished and
 * Report read what came of it. Progress through the touches, calls and views is kept as indexes
 * that only move forward, so those lists have to be in time order. What is due is measured on the
 * world's own clock, and the methods that read it need the world that Cleanup takes away.
 */
#include "app/App.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "app/Fingerprint.h"
#include "engine/core/ClassInfo.h"
#include "engine/tween/TweenService.h"
#include "engine/core/Log.h"
#include "engine/frame/EngineComponents.h"
#include "engine/frame/Frame.h"
#include "game/GameComponents.h"
#include "game/audience/BarController.h"
#include "game/audience/ViewerController.h"
#include "game/core/GameManager.h"
#include "game/eater/PlayerController.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/eater/PlayerControllerV3.h"
#include "game/ui/FinalBar.h"
#include "game/ui/UIController.h"

namespace app {

using engine::Log;

// The environment wins over the built-in directory, even when the variable is set to an empty
// string.
std::string DefaultContentDir() {
  if (const char* env = std::getenv("FEAST_CONTENT")) return env;
  return FEAST_CONTENT_DIR;
}

namespace {

std::string Fixed(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// The stars a player sees lit on the completed screen.
int LitStars(engine::World& world) {
  game::FinalBar* bar = world.FindObjectOfType<game::FinalBar>(true);
  if (!bar || !bar->gameObject().activeInHierarchy()) return 0;
  int lit = 0;
  for (const auto& star : {bar->star1, bar->star2, bar->star3})
    lit += star && star->gameObject().activeInHierarchy();  // a star shows only once it is lit
  return lit;
}

// A clock advanced in frame steps can land a hair short of a scripted time; with this slack,
// something due at 2.0 s also counts as reached at 1.999995 s.
constexpr double kSlack = 1e-5;

}  // namespace

std::string SimResult::Line() const {
  std::string counters;
  if (withCounters)
    counters = " stars=" + std::to_string(stars) + " viewers=" + std::to_string(viewers) + " mood=" + Fixed(mood, 1) +
               " eaten=" + std::to_string(eaten);
  if (!phase.empty()) counters += " phase=" + phase + " cut=" + std::to_string(cut);
  return "result: scene=" + std::to_string(scene) + " state=" + state + " caption=\"" + caption + "\"" + counters +
         " time=" + Fixed(time, 2) + " frames=" + std::to_string(frames);
}

// With everyLine set but no out stream the choice falls through to err, so warnings can still be
// seen; the sink is cleared when err is missing too.
void EchoLog(bool everyLine, std::ostream* out, std::ostream* err) {
  if (everyLine && out)
    Log::SetSink(Log::StreamSink(*out, true));
  else if (err)
    Log::SetSink(Log::StreamSink(*err, false));
  else
    Log::SetSink(nullptr);
}

// ---------------------------------------------------------------- start and end

std::unique_ptr<App> App::Init(AppConfig config, std::string& error) {
  std::unique_ptr<App> app(new App());
  if (!app->Start(config, error)) return nullptr;
  return app;
}

void RegisterComponents() {
  engine::RegisterEngineComponents();
  game::RegisterGameComponents();
}

// The order matters: components are registered before a scene can name them, and the data folder
// is settled before the world is given its path. The platform and audio are moved out of config,
// which is spent afterwards.
bool App::Start(AppConfig& config, std::string& error) {
  _options = config.options;
  RegisterComponents();
  std::string data = _options.dataDir;
  if (data.empty()) {
    // The run's own folder, gone when it ends: in memory where the system
    // keeps a place for that, so that a short run does not wait on the disk.
    // (Where none can be made, the store and analytics stay in memory.)
    for (const char* under : {"/dev/shm", "/tmp"}) {
      // mkdtemp writes the folder's real name over the X's, so it needs a writable string of our
      // own for each attempt.
      std::string pattern = std::string(under) + "/feast-sim-XXXXXX";
      if (char* made = ::mkdtemp(pattern.data())) {
        // Only a folder made here is recorded in _tempDir; one the caller named is never removed
        // by Cleanup.
        _tempDir = data = made;
        break;
      }
    }
  } else {
    std::error_code ec;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(data, ec);
    if (ec) {
      error = "cannot use the data folder " + data + ": " + ec.message();
      Log::Error(error);
      return false;
    }
  }
  engine::WorldConfig world;
  world.contentDir = _options.contentDir.empty() ? DefaultContentDir() : _options.contentDir;
  world.dataDir = data;
  world.seed = _options.seed;
  world.platform = std::move(config.platform);
  _world = engine::MakeWorld(std::move(world), std::move(config.audio));
  // Set ahead of the checks so that both failing returns below carry it; success clears it at the
  // end.
  error = "the game could not start (see the messages above)";
  if (!_world->content().errors().empty()) return false;
  if (!_options.bot.empty()) _bot = Bot::Make(_options.bot, _options.seed, _options.bad);
  if (!_world->LoadSceneNow(_options.scene >= 0 ? _options.scene : 0)) return false;
  error.clear();
  return true;
}

App::~App() { Cleanup(); }

// Giving up ownership first leaves the reset in Cleanup with nothing to destroy, while the rest of
// Cleanup still runs.
void App::CleanupForExit() {
  (void)_world.release();
  Cleanup();
}

// A second call finds no world and an empty _tempDir, so the destructor can follow an explicit
// call.
void App::Cleanup() {
  _world.reset();
  game::GameManager::Instance.Reset();
  if (!_tempDir.empty()) {
    // The error code keeps a failed removal from throwing, which matters because the destructor
    // comes through here.
    std::error_code ec;
    std::filesystem::remove_all(_tempDir, ec);
    _tempDir.clear();
  }
}

// ---------------------------------------------------------------- frames

engine::PointerState App::Input(float dt, const engine::PointerState& player) {
  engine::PointerState p = player;
  // The bot is asked only when the player neither presses nor lifts in this frame; its answer then
  // replaces the whole pointer, a held one included.
  if (_bot && !p.down && !p.up) p = _bot->Next(*_world);
  // The world has not stepped yet, so touches are matched against the time this frame will reach:
  // at 1.0 s with a dt of 0.1, a press scripted for 1.05 s goes out now.
  const double frameTime = _world->time() + dt;
  // The script's steps that fell due, in order; a press or a release takes
  // the frame's one edge, and the next step waits for the next frame.
  bool edge = false;
  while (_nextTouch < _options.touches.size() && !edge) {
    const TimedTouch& t = _options.touches[_nextTouch];
    if (t.time > frameTime + kSlack) break;
    ++_nextTouch;
    const engine::Vec2 at(t.x, t.y);
    switch (t.kind) {
      case TimedTouch::Kind::Press:
        edge = _fingerDown = true;
        p = engine::PointerState{};
        p.down = p.held = true;
        break;
      // A move is no edge, so the loop goes on: of several moves due in one frame only the last
      // point counts, unless a release follows.
      case TimedTouch::Kind::Move:
        break;
      case TimedTouch::Kind::Release:
        edge = true;
        _fingerDown = false;
        p = engine::PointerState{};
        p.up = true;
        break;
    }
    _fingerAt = at;
    _fingerAtTime = t.time;
    p.position = at;
  }
  if (_fingerDown && !edge) {
    // Held between two steps of a drag, the finger moves in a straight line
    // from the last point towards the next one.
    engine::Vec2 at = _fingerAt;
    // A press starts another gesture, so the finger rests at its last point rather than sliding
    // towards it.
    if (_nextTouch < _options.touches.size() && _options.touches[_nextTouch].kind != TimedTouch::Kind::Press) {
      const TimedTouch& next = _options.touches[_nextTouch];
      const double span = next.time - _fingerAtTime;
      // From x 100 at 1.0 s to x 200 at 1.5 s, a frame time of 1.1 s gives f = 0.2 and x = 120.
      // The clamp keeps the finger between the two points, also when slack took a step slightly
      // early.
      const float f = span > 0 ? float(std::clamp((frameTime - _fingerAtTime) / span, 0.0, 1.0)) : 1.0f;
      at = glm::mix(_fingerAt, engine::Vec2(next.x, next.y), f);
    }
    // While the scripted finger is down, it overrides whatever the player or the bot gave.
    p = engine::PointerState{};
    p.held = true;
    p.position = at;
  }
  return p;
}

void App::Frame(float dt, const engine::PointerState& player) { Advance(dt, Input(dt, player)); }

void App::Advance(float dt, const engine::PointerState& p) {
  _world->Step(dt, p);
  if (_options.counts) {
    // Taken after the step but before this frame's scripted calls. Each peak is kept by itself, so
    // the four may come from different frames.
    const engine::World::Census now = _world->TakeCensus();
    _peaks.objects = std::max(_peaks.objects, now.objects);
    _peaks.routines = std::max(_peaks.routines, now.routines);
    _peaks.calls = std::max(_peaks.calls, now.calls);
    _peaks.tweens = std::max(_peaks.tweens, size_t(_world->Service<engine::TweenService>().ActiveTweenCount()));
  }
  // The step has already moved the clock, and every call due by now runs in this frame, in list
  // order.
  while (_nextCall < _options.calls.size() && _options.calls[_nextCall].time <= _world->time() + kSlack) {
    const TimedCall& call = _options.calls[_nextCall++];
    const engine::ClassInfoBase* info = engine::ComponentRegistry::Find(call.className);
    engine::Component* target = nullptr;
    for (engine::Component* c : _world->ComponentsOf(*info))
      if (c && !c->IsDestroying()) {
        target = c;
        break;
      }
    if (!target) {
      // The index has already moved on, so a call without a target is dropped, not tried again
      // next frame.
      Log::Warning("sim: no " + call.className + " in the loaded scenes for " + call.className + "." + call.operation);
      continue;
    }
    Log::Info("sim: call " + call.className + "." + call.operation);
    target->SendCall(call.operation);
  }
}

// Views are drawn from the world as it stands now and stamped with its present time, so two that
// fell due since the last call show the same screen. Calling this after each frame keeps them
// apart.
std::string App::TakeViews() {
  std::string text;
  while (_nextView < _options.views.size() && _options.views[_nextView] <= _world->time() + kSlack) {
    ++_nextView;
    text += ScreenView::Look(*_world).Text(_world->time());
  }
  return text;
}

// Goes by what TakeViews has taken, so a view that is due but not yet taken is still listed.
std::vector<double> App::ViewsLeft() const {
  return std::vector<double>(_options.views.begin() + long(_nextView), _options.views.end());
}

// ---------------------------------------------------------------- the end of a run

bool App::HasEnd() const { return _options.seconds >= 0 || _options.frames >= 0 || !_options.bot.empty(); }

// With a bot, this also records when the result screen was first noticed, and the 4 s run from
// that call: noticed at 30 s, the run ends at 34 s. It therefore has to be asked every frame.
bool App::Finished() {
  if (_bot) {
    // A bot's run ends 4 s after the level's result screen comes up, even
    // when a longer time or frame count was given.
    if (_resultUpAt < 0 && ScreenView::ResultScreenUp()) _resultUpAt = _world->time();
    if (_resultUpAt >= 0 && _world->time() >= _resultUpAt + 4.0 - kSlack) return true;
  }
  // A frame count takes precedence over seconds and over the default time limits.
  if (_options.frames >= 0) return _world->frameCount() >= _options.frames;
  double seconds = _options.seconds >= 0 ? _options.seconds : _bot ? 180.0 : 10.0;
  return _world->time() >= seconds - kSlack;
}

SimResult App::Result() const {
  SimResult r;
  r.scene = _world->ActiveBuildIndex();
  r.time = _world->time();
  r.frames = _world->frameCount();
  if (auto* gm = game::GameManager::Instance.Get()) {
    // The first flag that holds wins, so a completed level reads as completed even if another flag
    // is set.
    r.state = gm->isCompleted ? "completed" : gm->isFailed ? "failed" : gm->isStart ? "playing" : "waiting";
    if (gm->uiController && gm->uiController->levelText) r.caption = gm->uiController->levelText->text;
  }
  if (_bot) {
    r.withCounters = true;
    r.stars = LitStars(*_world);
    r.viewers = game::ViewerController::Instance ? game::ViewerController::Instance->viewerCount : 0;
    r.mood = game::BarController::Instance ? game::BarController::Instance->Value() : 0;
    r.eaten = game::PlayerControllerV2::Instance ? game::PlayerControllerV2::Instance->bitten : 0;
    // The other two streamers count the foods they have eaten.
    if (game::PlayerController::Instance) r.eaten = game::PlayerController::Instance->foodCount;
    // The last streamer present in this order decides the count, overwriting the values taken
    // above.
    if (game::PlayerControllerV3::Instance) r.eaten = game::PlayerControllerV3::Instance->foodCount;
  }
  if (auto* gm = game::GameManager::Instance.Get(); gm && gm->cookingManager) {
    r.phase = game::CookingStateName(gm->cookingManager->currentCookingState());
    r.cut = gm->cookingManager->cutCounter;
  }
  return r;
}

// Reads the live world, so it has to come before either form of cleanup.
std::string App::Report() {
  std::string report = Result().Line();
  if (_options.hash) report += "\nhash: " + FingerprintText(*_world);
  if (_options.counts)
    report += "\ncounts: objects=" + std::to_string(_peaks.objects) + " tweens=" + std::to_string(_peaks.tweens) +
              " routines=" + std::to_string(_peaks.routines) + " calls=" + std::to_string(_peaks.calls);
  return report;
}

}  // namespace app
