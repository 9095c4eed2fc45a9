// The game as every platform runs it: one heap-owned object that a backend
// makes at start-up (Init), drives one frame at a time (Frame) and ends
// (Cleanup, or destroying it). The backend owns the loop, the window if there
// is one, the input and the sound card; the app owns the world, the script of
// the run (timed taps and calls, a bot), the end of the run and its report.
//
//   app::AppConfig config;
//   config.options.scene = 1;                 // or app::ParseSimArgs(...)
//   std::unique_ptr<app::App> game = app::App::Init(std::move(config), error);
//   while (!game->Finished()) game->Frame(1.0f / 60, pointer);
//   std::cout << game->Report() << "\n";      // the result line (and the fingerprint)
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/Bots.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"

namespace app {

// One step of the finger's script: it goes down, moves while down, or
// lifts, at a point of the 540x960 portrait screen at a game time. A tap is
// a press and a release at the same point and time (the release comes on
// the next frame); a drag is a press, moves and a release.
struct TimedTouch {
  enum class Kind { Press, Move, Release };
  Kind kind;
  float x, y;
  double time;
  std::string option;  // as given on the command line, for messages
};

struct TimedCall {
  std::string className, operation;
  double time;
};

// A run's options, as the simulator's command line gives them.
struct SimOptions {
  int scene = -1;  // -1: start at build index 0 as the game does
  uint64_t seed = 1;
  double seconds = -1;
  long frames = -1;
  float dt = 1.0f / 60.0f;
  std::vector<TimedTouch> touches;  // in time order
  std::vector<double> views;        // --view: game times to print what the screen shows, in order
  std::vector<TimedCall> calls;
  std::string dataDir;     // empty: a fresh temporary folder
  std::string contentDir;  // empty: the shipped content
  std::string bot;         // empty: no bot
  int bad = -1;            // --bad N: disliked foods the bot chooses on a cooking level
  bool log = false;
  bool check = false;
  std::string compose;  // --compose FILE: print the scene a level file makes
  bool hash = false;  // the report ends with the fingerprint of the run
  bool counts = false;  // the report ends with the most objects, tweens, routines and calls held at once
  bool help = false;
};

// Makes the engine's and the game's component classes known to scene files
// (every entry point calls it before it loads a scene).
void RegisterComponents();

std::string DefaultContentDir();

// What the result line reports.
struct SimResult {
  int scene = -1;
  std::string state = "waiting";
  std::string caption;
  double time = 0;
  long frames = 0;
  // With a bot: the counters of the stream.
  bool withCounters = false;
  int stars = 0;
  int viewers = 0;
  float mood = 0;
  int eaten = 0;
  // On a cooking level: the last cooking phase and the pieces cut.
  std::string phase;
  int cut = 0;
  std::string Line() const;
};

struct AppConfig {
  SimOptions options;
  std::unique_ptr<engine::AudioDevice> audio;  // empty: the silent device
  std::unique_ptr<engine::Platform> platform;  // empty: a plain machine
};

// Echoes the log as the game's programs print it: with every line (the log
// option) each one stamped with its game time to out, else only warnings and
// errors to err. A backend calls it first thing; EchoLog(false, nullptr,
// nullptr) stops it (before the streams go).
void EchoLog(bool everyLine, std::ostream* out, std::ostream* err);

class App {
 public:
  // Starts the game: the data folder, the world, the first scene. Null, with
  // the reason, when it cannot start (the log has the details).
  static std::unique_ptr<App> Init(AppConfig config, std::string& error);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  // Ends the game: the world goes, and a temporary data folder with it.
  void Cleanup();
  // Ends the game of a process that ends next: the temporary data folder
  // goes, and the world is left to go with the process. Taking a level's
  // thousands of objects and parsed files apart one by one costs as much as
  // playing a short level, and nothing of it is seen: nothing is saved or
  // written as the world goes.
  void CleanupForExit();

  // One frame of dt seconds: scripted taps and the bot are merged with the
  // player's pointer, then the world steps, then scripted calls that fell due.
  void Frame(float dt, const engine::PointerState& player = {});
  // The same in two halves, for timing only the game's own step: what the
  // script and the bot press this frame, then the step.
  engine::PointerState Input(float dt, const engine::PointerState& player);
  void Advance(float dt, const engine::PointerState& pointer);

  // What the screen shows at each --view time that fell due in the frames
  // run so far and was not taken yet: ScreenView::Text lines.
  std::string TakeViews();
  // The --view times the run has not reached.
  std::vector<double> ViewsLeft() const;

  // Whether the run has an end of its own (a time, a frame count or a bot);
  // a player's run without one goes on until the player quits.
  bool HasEnd() const;
  // The run reached its end: the time or frame count given, 4 s after a
  // bot's result screen, else 10 s (a bot: 180 s).
  bool Finished();
  SimResult Result() const;
  // What a run prints at its end: the result line, and with the hash option
  // a line "hash: " and the run's fingerprint.
  std::string Report();

  engine::World& world() { return *_world; }
  // The most the run held at once (with the counts option).
  struct Peaks {
    size_t objects = 0, tweens = 0, routines = 0, calls = 0;
  };
  const Peaks& peaks() const { return _peaks; }
  const SimOptions& options() const { return _options; }

 private:
  App() = default;
  bool Start(AppConfig& config, std::string& error);

  SimOptions _options;
  std::string _tempDir;
  std::unique_ptr<engine::World> _world;
  size_t _nextCall = 0;
  size_t _nextView = 0;
  std::unique_ptr<Bot> _bot;
  double _resultUpAt = -1;
  Peaks _peaks;
  // The scripted finger: the next step of its script, whether it is down,
  // and the last point it went down or moved to, with that step's time.
  size_t _nextTouch = 0;
  bool _fingerDown = false;
  engine::Vec2 _fingerAt{0};
  double _fingerAtTime = 0;
};

}  // namespace app
