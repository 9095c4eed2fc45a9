#include "game/core/Timer.h"

#include "engine/core/World.h"

namespace game {

// Frame times are sums of deltas; this much slack lets 0.3 s after a call at
// 1.0 fall due on the frame stamped 1.3.
static constexpr double kSlack = 1e-5;

static double Now() { return engine::World::Current().time(); }

void Timer::Add(Callback method, float inSeconds, const std::string& tag) {
  events.push_back(TimedEvent{tag, float(Now() + inSeconds), std::move(method)});
}

void Timer::Dismiss(const Callback& method) {
  for (auto& e : events)
    if (!e.removed && e.Method == method) {
      e.removed = true;
      return;
    }
}

void Timer::Dismiss(const std::string& tag) {
  if (tag.empty()) return;
  for (auto& e : events)
    if (!e.removed && e.Tag == tag) {
      e.removed = true;
      return;
    }
}

int Timer::pendingCount() const {
  int n = 0;
  for (const auto& e : events) n += !e.removed;
  return n;
}

void Timer::Update() {
  for (auto it = events.begin(); it != events.end();) {
    if (!it->removed && double(it->TimeToExecute) <= Now() + kSlack) {
      // The entry stays in the list until its callback has returned.
      auto fn = it->Method.fn;
      if (fn) fn();
      it->removed = true;
    }
    if (it->removed) it = events.erase(it);
    else ++it;
  }
}

}  // namespace game
