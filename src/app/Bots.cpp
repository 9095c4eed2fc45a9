#include "app/Bots.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

namespace app {

// The cooking phases before the meal (CookingBot.cpp); the eating bot plays the meal.
std::unique_ptr<Bot> MakeCookingBot(std::unique_ptr<Bot> eater, int badChoices);
std::unique_ptr<Bot> MakeFingerBot(uint64_t seed);

using engine::Vec2;
using engine::World;

engine::PointerState Bot::Next(World& world) {
  engine::PointerState p;
  if (Drive(world, p)) return p;
  if (ReleaseTap(p)) return p;
  Vec2 at;
  if (Decide(world, at)) Tap(at, p);
  return p;
}

void Bot::Tap(Vec2 at, engine::PointerState& p) {
  char line[64];
  std::snprintf(line, sizeof line, "bot: tap %.0f,%.0f", at.x, at.y);
  engine::Log::Info(line);
  p.down = p.held = true;
  p.position = _at = at;
  _releaseNext = true;
}

bool Bot::ReleaseTap(engine::PointerState& p) {
  if (!_releaseNext) return false;
  _releaseNext = false;
  p.up = true;
  p.position = _at;
  return true;
}

namespace {

// Taps the start screen once it is up, like a player would after a moment.
class StartingBot : public Bot {
 protected:
  bool TapStart(World& world, const ScreenView& v, Vec2& press) {
    if (!v.startScreenUp) return false;
    if (world.time() < _startAfter) return false;
    _startAfter = world.time() + 1.0;  // one tap, then wait for the screen to go
    press = v.startTap;
    return true;
  }
  double _startAfter = 0.5;
};

// Chooses a food and waits, as a patient player does, for the streamer to
// take it before choosing again.
class FeedingBot : public StartingBot {
 protected:
  // The food to give from those on the table (Look's foods), asked about
  // one at a time.
  virtual const ScreenView::Food* Choose(const ScreenView& v, TableFoods& table) = 0;
  virtual const ScreenView::PanelButton* ChoosePanel(const ScreenView& v) = 0;
  // A moment that will not come back: act without the usual pause.
  virtual bool Hurry() const { return false; }
  bool Decide(World& world, Vec2& press) override {
    ScreenView v = ScreenView::Look(world, ScreenView::kPanel);
    if (TapStart(world, v, press)) return true;
    if (v.startScreenUp || v.resultScreenUp) return false;
    double now = _now = world.time();
    if (!v.panel.empty()) {
      // One press on the panel at a time, a moment apart, as a player reads it.
      if (now < _panelTapAt + 0.5) return false;
      const ScreenView::PanelButton* b = ChoosePanel(v);
      if (!b) return false;
      _panelTapAt = now;
      press = b->screen;
      return true;
    }
    TableFoods table(world);
    if (_waitingFor >= 0) {
      const int id = _waitingFor;
      bool stillThere = table.First([id](const std::string&, int food, bool) { return food == id; });
      if (stillThere && now < _tappedAt + 1.5) return false;  // the streamer has not taken it yet
      if (!stillThere) _calmUntil = now + 0.3;
      _waitingFor = -1;
    }
    if (now < _calmUntil && !Hurry()) return false;
    // It chooses now: what the chat asks for (a waiting bot need not read it).
    ScreenView::ReadChat(world, v);
    bool treatLeft = table.First([](const std::string&, int, bool treat) { return treat; });
    if (treatLeft) _treatSeenAt = now;
    // Nothing the chat could ask for is left, yet the stream goes on: after
    // a while a player tries the rest of the table.
    const ScreenView::Food* f = treatLeft || now < _treatSeenAt + 8.0
                                    ? Choose(v, table)
                                    : table.First([](const std::string&, int, bool) { return true; });
    if (!f) return false;
    press = f->screen;
    _waitingFor = f->id;
    _tappedAt = now;
    return true;
  }
  int _waitingFor = -1;
  double _panelTapAt = -1;
  double _treatSeenAt = 0;
  double _tappedAt = 0;
  double _calmUntil = 0;
  double _now = 0;
};

class GoodBot : public FeedingBot {
 protected:
  // A good food fills the table and closes the panel at once.
  const ScreenView::PanelButton* ChoosePanel(const ScreenView& v) override {
    for (const auto& b : v.panel)
      if (b.good && b.open) return &b;
    return nullptr;
  }
  const ScreenView::Food* Choose(const ScreenView& v, TableFoods& table) override {
    if (v.request.empty()) return nullptr;
    return table.First([&v](const std::string& name, int, bool) { return name == v.request; });
  }
};

// Never gives the chat what it asks for: while a request is open it eats
// another food; the food that was asked for it takes only in the moment
// right after the chat has judged a bite, before the next request opens.
class WrongBot : public FeedingBot {
 protected:
  bool Decide(World& world, Vec2& press) override {
    ScreenView v = ScreenView::Look(world, ScreenView::kChat);
    if (v.judgedCards > _judgedCards) _judgedAt = world.time();
    _judgedCards = v.judgedCards;
    if (!v.request.empty()) _lastRequest = v.request;
    return FeedingBot::Decide(world, press);
  }
  // Every bad food first (each locks its button), then the good one.
  const ScreenView::PanelButton* ChoosePanel(const ScreenView& v) override {
    for (bool good : {false, true})
      for (const auto& b : v.panel)
        if (b.open && b.good == good) return &b;
    return nullptr;
  }
  const ScreenView::Food* Choose(const ScreenView& v, TableFoods& table) override {
    _foods = table.All();
    int treats = 0;
    for (const auto& f : _foods) treats += f.treat;
    // Copies of one food dropped by a bonus level's panel lie in a pile: a
    // tap there takes whichever is on top.
    auto copies = [this](const std::string& name) {
      int n = 0;
      for (const auto& f : _foods) n += f.name == name;
      return n;
    };
    auto inPileOf = [this](const ScreenView::Food& food, const std::string& name) {
      for (const auto& f : _foods)
        if (f.name == name && glm::length(f.screen - food.screen) < 25) return true;
      return false;
    };
    // Right after a judgement no request is open, whatever cards still show:
    // the moment to finish the meal with the last treat, unasked, or to eat
    // from a pile of treats.
    if (Hurry()) {
      for (const auto& f : _foods)
        if (f.name == _lastRequest && f.treat && treats == 1) return &f;
      for (const auto& f : _foods)
        if (f.treat && copies(f.name) > 1) return &f;
      return nullptr;
    }
    // Only the asked-for treat is left and the chat keeps asking for it: a
    // time-out closes the request for a moment (no card says so), when the
    // treat goes unjudged.
    if (v.request.empty() && treats == 1 && _onlyAskedSince >= 0 && _now > _onlyAskedSince + 4.5)
      for (const auto& f : _foods)
        if (f.treat) return &f;
    if (v.request.empty()) return nullptr;
    // Anything but what was asked for: first the foods nobody wants, then
    // the other treats, so that the streamer is free when the chat judges;
    // of the treats, the pile first, while the chat asks for something else.
    const ScreenView::Food* best = nullptr;
    for (const auto& f : _foods) {
      if (f.name == v.request || inPileOf(f, v.request)) continue;
      if (!best || (best->treat && !f.treat) ||
          (best->treat == f.treat && copies(f.name) > copies(best->name)))
        best = &f;
    }
    if (best) return best;
    // Only a pile of what was asked for is left: there is no wrong food to
    // give, and no pause after a judgement would clear the pile.
    if (copies(v.request) > 1)
      for (const auto& f : _foods)
        if (f.name == v.request) return &f;
    if (treats == 1 && _onlyAskedSince < 0) _onlyAskedSince = _now;
    return nullptr;
  }
  bool Hurry() const override { return _now <= _judgedAt + 0.05; }
  std::vector<ScreenView::Food> _foods;  // the table's foods at the last choice
  double _onlyAskedSince = -1;
  std::string _lastRequest;
  int _judgedCards = 0;
  double _judgedAt = -1;
};

class IdleBot : public StartingBot {
 protected:
  bool Decide(World& world, Vec2& press) override { return TapStart(world, ScreenView::Look(world, 0), press); }
};

// Taps at random moments and places, with its own generator so that the
// game's random numbers stay the game's.
class RandomBot : public Bot {
 public:
  explicit RandomBot(uint64_t seed) : _state(seed * 2654435761u + 1) {}

 protected:
  bool Decide(World&, Vec2& press) override {
    if (Next01() > 0.08) return false;
    press = Vec2(float(Next01() * engine::kScreenWidth), float(Next01() * engine::kScreenHeight));
    return true;
  }

 private:
  double Next01() {
    _state ^= _state << 13;
    _state ^= _state >> 7;
    _state ^= _state << 17;
    return double(_state >> 11) / double(1ull << 53);
  }
  uint64_t _state;
};

// Bots for a level: the good and the wrong bot cook first on a cooking level.
std::unique_ptr<Bot> MakeLevelBot(const std::string& name, uint64_t seed, int badChoices) {
  if (name == "good") return MakeCookingBot(std::make_unique<GoodBot>(), badChoices < 0 ? 0 : badChoices);
  if (name == "wrong") return MakeCookingBot(std::make_unique<WrongBot>(), badChoices < 0 ? 3 : badChoices);
  if (name == "idle") return std::make_unique<IdleBot>();
  if (name == "random") return std::make_unique<RandomBot>(seed);
  if (name == "finger") return MakeFingerBot(seed);
  return nullptr;
}

}  // namespace

bool Bot::Exists(const std::string& name) {
  return name == "good" || name == "wrong" || name == "idle" || name == "random" || name == "finger";
}

std::unique_ptr<Bot> Bot::Make(const std::string& name, uint64_t seed) { return MakeLevelBot(name, seed, -1); }

std::unique_ptr<Bot> Bot::Make(const std::string& name, uint64_t seed, int badChoices) {
  return MakeLevelBot(name, seed, badChoices);
}

}  // namespace app
