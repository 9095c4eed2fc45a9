// An event without arguments: handlers subscribe, the owner raises it.
// A handler added while the event is being raised runs from the next raise on.
#pragma once
#include <functional>
#include <vector>

namespace game {

class Signal {
 public:
  void Subscribe(std::function<void()> handler) { _handlers.push_back(std::move(handler)); }
  bool HasSubscribers() const { return !_handlers.empty(); }
  void Raise() {
    const size_t count = _handlers.size();
    for (size_t i = 0; i < count; ++i) _handlers[i]();
  }

 private:
  std::vector<std::function<void()>> _handlers;
};

}  // namespace game
