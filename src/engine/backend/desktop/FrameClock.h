// The game time a desktop frame advances, and the pause of a window that
// left the screen. A frame advances the real time since the last one (a
// stall counts as maxDelta at most), or a fixed delta for pictures. While
// the game is paused no frame runs, and the first frame after it advances
// one ordinary frame: the time spent minimised or in the background never
// reaches the game.
#pragma once
#include <algorithm>

namespace engine {

class FrameClock {
 public:
  static constexpr float kFirstDelta = 1.0f / 60.0f;

  FrameClock(float fixedDelta, float maxDelta) : _fixedDelta(fixedDelta), _maxDelta(maxDelta) {}

  // The delta of the frame that runs at real time `now` (seconds).
  float Tick(double now) {
    float dt = _fixedDelta > 0 ? _fixedDelta
               : _fresh        ? kFirstDelta
                               : std::clamp(float(now - _last), 0.0f, _maxDelta);
    _last = now;
    _fresh = false;
    return dt;
  }

  // The window's state: minimised, and whether it lost the focus (a window
  // that never had it is not in the background). True when that changed
  // whether the game is paused.
  bool SetWindowState(bool minimised, bool inBackground) {
    bool was = paused();
    _minimised = minimised;
    _inBackground = inBackground;
    if (paused()) _fresh = true;  // the next frame starts the clock again
    return paused() != was;
  }
  bool paused() const { return _minimised || _inBackground; }

 private:
  float _fixedDelta, _maxDelta;
  bool _fresh = true;
  double _last = 0;
  bool _minimised = false, _inBackground = false;
};

}  // namespace engine
