// The level's delay service: runs callbacks once at a game time. Entries
// carry an optional tag so they can be cancelled by tag or by callback.
#pragma once
#include <functional>
#include <list>
#include <string>

#include "engine/core/ClassInfo.h"

namespace game {

class Timer : public engine::Component {
 public:
  static constexpr const char* kClassName = "Timer";

  // A callback bound to an object and an operation; two callbacks are equal
  // when both are the same.
  struct Callback {
    const void* object = nullptr;
    std::string operation;
    std::function<void()> fn;
    bool operator==(const Callback& o) const { return object == o.object && operation == o.operation; }
  };

  struct TimedEvent {
    std::string Tag;
    float TimeToExecute = 0;
    Callback Method;
    bool removed = false;
  };

  void Add(Callback method, float inSeconds, const std::string& tag);
  void Dismiss(const Callback& method);
  void Dismiss(const std::string& tag);
  int pendingCount() const;

  void Update() override;

 private:
  // A list so that entries appended during a walk are reached by the same
  // walk and removals never move the others.
  std::list<TimedEvent> events;
};

}  // namespace game
