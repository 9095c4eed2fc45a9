// A clumsy person at the screen. It reads only what is drawn (the screen
// view) and acts only with one finger: taps that land a little off, drags
// that wobble, overshoot and lift halfway, pauses of its own. On any level
// it taps the start screen and then the foods (and a bonus level's panel);
// in a cooking level's kitchen it taps foods on the shelf, drags back and
// forth over the foods on the block where they show, taps COOK! when it
// has had enough of cutting, holds and stirs, serves, and eats. It has its
// own generator, so the game's random numbers stay the game's.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/Bots.h"
#include "app/View.h"
#include "engine/core/Log.h"

namespace app {

using engine::PointerState;
using engine::Vec2;
using engine::World;

namespace {

class FingerBot : public Bot {
 public:
  explicit FingerBot(uint64_t seed) : _state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

 protected:
  bool Decide(World&, Vec2&) override { return false; }

  bool Drive(World& world, PointerState& p) override {
    const double now = world.time();
    if (!_path.empty()) return Follow(now, p);
    if (now < _nextAt) return true;
    ScreenView v = ScreenView::Look(world);
    if (v.resultScreenUp) return true;
    if (v.startScreenUp) {
      TapAt(v.startTap + Jitter(25), now);
      Rest(now, 0.8, 1.6);
      return Follow(now, p);
    }
    Plan(v, now);
    if (_path.empty()) {
      Rest(now, 0.05, 0.2);
      return true;
    }
    return Follow(now, p);
  }

 private:
  // What to do next, from what shows.
  void Plan(const ScreenView& v, double now) {
    std::vector<const Seen*> panel = Open(v.All(Seen::Kind::Panel));
    if (!panel.empty()) {
      TapAt(Pick(panel)->at + Jitter(15), now);
      Rest(now, 0.5, 1.2);
      return;
    }
    if (TapOnceDue(Shown(v, "SERVE!"), _serveSeenAt, 18, 0.4, 1.0, now)) return;
    const Seen* stir = Shown(v, "STIR");
    if (stir) {
      StirAround(stir->at + Jitter(12), Seconds(0.8, 2.6), now);
      Rest(now, 0.1, 0.5);
      return;
    }
    if (TapOnceDue(Shown(v, "COOK!"), _cookSeenAt, 20, 0.3, 0.8, now)) return;
    std::vector<const Seen*> foods = v.All(Seen::Kind::Food);
    if (Knife(v) && !foods.empty()) {
      ChopOver(*Pick(foods), now);
      Rest(now, 0.05, 0.45);
      return;
    }
    // The shelf still shows at the top of the cutting view: only while no
    // knife is out is it the thing to tap.
    std::vector<const Seen*> shelf = v.All(Seen::Kind::Shelf);
    if (!shelf.empty() && !Knife(v)) {
      // Now and then a tap beside everything.
      Vec2 at = Chance(0.15) ? Vec2(Uniform(0, 540), Uniform(100, 900)) : Pick(shelf)->at + Jitter(14);
      TapAt(at, now);
      Rest(now, 0.3, 1.1);
      return;
    }
    if (foods.empty() || Knife(v)) return;
    TapAt(Pick(foods)->at + Jitter(8), now);
    Rest(now, 0.3, 1.4);
  }

  // Taps a button once it has shown for the bot's patience (`shownSince`
  // follows it while it is away), then rests; false if it is not time yet.
  bool TapOnceDue(const Seen* button, double& shownSince, float jitter, double restLo, double restHi, double now) {
    if (!button) {
      shownSince = now;
      return false;
    }
    if (now < shownSince + _patience) return false;
    TapAt(button->at + Jitter(jitter), now);
    Rest(now, restLo, restHi);
    return true;
  }
  static std::vector<const Seen*> Open(std::vector<const Seen*> all) {
    all.erase(std::remove_if(all.begin(), all.end(), [](const Seen* s) { return s->locked; }), all.end());
    return all;
  }
  static const Seen* Shown(const ScreenView& v, const char* caption) {
    for (const Seen* b : v.All(Seen::Kind::Button))
      if (!b->locked && b->name.find(caption) != std::string::npos) return b;
    return nullptr;
  }
  static bool Knife(const ScreenView& v) {
    for (const Seen* t : v.All(Seen::Kind::Tool))
      if (t->name.find("Knife") != std::string::npos) return true;
    return false;
  }

  // A stroke back and forth across a food, starting near it, each swing a
  // little too far, the finger wandering up and down.
  void ChopOver(const Seen& food, double now) {
    Vec2 start = food.at + Jitter(30);
    std::vector<Vec2> points{start};
    int swings = 2 + int(Uniform(0, 5));
    float side = Chance(0.5) ? 1.0f : -1.0f;
    for (int i = 0; i < swings; ++i, side = -side)
      points.push_back(food.at + Vec2(side * Uniform(50, 150), Uniform(-35, 35)));
    Drag(points, Seconds(0.25, 1.3), now);
  }
  void StirAround(Vec2 centre, double seconds, double now) {
    std::vector<Vec2> points;
    float radius = Uniform(15, 55), turn = Uniform(0, 6.3f);
    int steps = int(seconds * 8);
    for (int i = 0; i <= steps; ++i) {
      float a = turn + float(i) * Uniform(0.4f, 1.2f);
      points.push_back(centre + radius * Vec2(std::cos(a), std::sin(a)) + Jitter(6));
    }
    Drag(points, seconds, now);
  }
  void TapAt(Vec2 at, double now) { Drag({at}, 0, now); }
  void Drag(std::vector<Vec2> points, double seconds, double now) {
    for (Vec2& q : points) q = glm::clamp(q, Vec2(0), Vec2(engine::kScreenWidth, engine::kScreenHeight));
    _path = std::move(points);
    _from = now;
    _seconds = seconds;
    _pressed = false;
  }
  // The finger along the path: down at its start, up at its end (or, a
  // clumsy moment, halfway).
  bool Follow(double now, PointerState& p) {
    double t = _seconds > 0 ? (now - _from) / _seconds : 1;
    Vec2 at = _path.back();
    if (t < 1 && _path.size() > 1) {
      double along = t * double(_path.size() - 1);
      size_t i = size_t(along);
      float f = float(along - double(i));
      at = _path[i] + (_path[i + 1] - _path[i]) * f + Jitter(4);
      at = glm::clamp(at, Vec2(0), Vec2(engine::kScreenWidth, engine::kScreenHeight));
    }
    if (!_pressed) {
      _pressed = true;
      char line[64];
      std::snprintf(line, sizeof line, "bot: finger down %.0f,%.0f", at.x, at.y);
      engine::Log::Info(line);
      p.down = p.held = true;
      p.position = _at = at;
      return true;
    }
    bool liftEarly = _path.size() > 2 && t > 0.3 && Chance(0.01);
    if (t >= 1 || liftEarly) {
      p.up = true;
      p.position = _at;
      _path.clear();
      return true;
    }
    p.held = true;
    p.position = _at = at;
    return true;
  }
  void Rest(double now, double lo, double hi) { _nextAt = std::max(_nextAt, now + _seconds + Seconds(lo, hi)); }

  template <class T>
  const T* Pick(const std::vector<const T*>& from) {
    return from[std::min(from.size() - 1, size_t(Uniform(0, float(from.size()))))];
  }
  Vec2 Jitter(float r) { return Vec2(Uniform(-r, r), Uniform(-r, r)); }
  bool Chance(double p) { return Next01() < p; }
  float Uniform(float lo, float hi) { return lo + float(Next01()) * (hi - lo); }
  double Seconds(double lo, double hi) { return lo + Next01() * (hi - lo); }
  double Next01() {
    _state += 0x9E3779B97F4A7C15ull;
    uint64_t z = _state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return double(z >> 11) / double(1ull << 53);
  }

  uint64_t _state;
  std::vector<Vec2> _path;  // the running gesture; empty when the finger is up
  double _from = 0, _seconds = 0;
  bool _pressed = false;
  double _nextAt = 0.3;
  double _cookSeenAt = 0, _serveSeenAt = 0;
  // How long it cuts after COOK! shows, and looks at the meatballs before serving.
  double _patience = 0.5 + Seconds(0.0, 3.0);
};

}  // namespace

std::unique_ptr<Bot> MakeFingerBot(uint64_t seed) { return std::make_unique<FingerBot>(seed); }

}  // namespace app
