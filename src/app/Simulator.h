// The headless simulator: runs the game without a window from a scene, a
// seed and a script of taps and calls, and prints one result line. The
// windowed game and the tests share it.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/Bots.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/World.h"

namespace app {

struct TimedTap {
  float x, y;
  double time;
};

struct TimedCall {
  std::string className, operation;
  double time;
};

struct SimOptions {
  int scene = -1;  // -1: start at build index 0 as the game does
  uint64_t seed = 1;
  double seconds = -1;
  long frames = -1;
  float dt = 1.0f / 60.0f;
  std::vector<TimedTap> taps;
  std::vector<TimedCall> calls;
  std::string dataDir;     // empty: a fresh temporary folder
  std::string contentDir;  // empty: the shipped content
  std::string bot;         // empty: no bot
  bool log = false;
  bool check = false;
};

// Reads the command line; false with a message naming the bad argument.
bool ParseSimArgs(const std::vector<std::string>& args, SimOptions& options, std::string& error);
std::string SimUsage(const std::string& program);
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
  std::string Line() const;
};

// A run in progress: the world plus the script. The windowed game drives it
// with real frame deltas and pointer input; the simulator with a fixed delta.
class Session {
 public:
  // The world plays its sounds through the device given (the desktop's
  // sound card); without one, through the silent device.
  explicit Session(const SimOptions& options, std::unique_ptr<engine::AudioDevice> audio = nullptr);
  ~Session();
  bool ok() const { return _ok; }
  engine::World& world() { return *_world; }
  // One frame: scripted taps and calls are merged with the player's pointer.
  void Frame(float dt, const engine::PointerState& player = {});
  // The same in two halves: what the script and the bot press this frame,
  // then the game's own step (and the scripted calls after it).
  engine::PointerState Input(float dt, const engine::PointerState& player);
  void Advance(float dt, const engine::PointerState& pointer);
  bool Finished();
  SimResult Result() const;

 private:
  SimOptions _options;
  std::string _tempDir;
  std::unique_ptr<engine::World> _world;
  bool _ok = false;
  size_t _nextCall = 0;
  std::vector<bool> _tapDone;
  std::unique_ptr<Bot> _bot;
  double _resultUpAt = -1;
  bool _releasePending = false;
  engine::Vec2 _releaseAt{0};
};

// The simulator's main: returns the process exit code.
int RunSimulator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Loads every scene of the build and reports every problem; 0 when clean.
int CheckScenes(const std::string& contentDir, std::ostream& out);

}  // namespace app
