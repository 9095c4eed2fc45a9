// Players for the simulator. A bot sees what a player sees (the screen's
// view, View.h: the chat's cards, the foods and where they are drawn, the
// buttons, the screens that are up) and acts only through pointer presses.
#pragma once
#include <memory>
#include <string>

#include "app/View.h"
#include "engine/core/World.h"

namespace app {

class Bot {
 public:
  virtual ~Bot() = default;
  // The pointer for the next frame.
  engine::PointerState Next(engine::World& world);
  static std::unique_ptr<Bot> Make(const std::string& name, uint64_t seed);
  // On a cooking level the good bot chooses this many disliked foods on the
  // shelf (0 to 3); -1 leaves the choice to the bot (the wrong bot takes 3).
  static std::unique_ptr<Bot> Make(const std::string& name, uint64_t seed, int badChoices);
  static bool Exists(const std::string& name);

 protected:
  // Where to press now, if anywhere.
  virtual bool Decide(engine::World& world, engine::Vec2& press) = 0;
  // A bot that holds and drags sets the whole pointer itself.
  virtual bool Drive(engine::World&, engine::PointerState&) { return false; }
  // Presses at a point now and lets go there on the next frame.
  void Tap(engine::Vec2 at, engine::PointerState& p);
  // Lets go of the last tap; false if there is none to let go of.
  bool ReleaseTap(engine::PointerState& p);

  engine::Vec2 _at{0};  // where the finger was last put down

 private:
  bool _releaseNext = false;
};

}  // namespace app
