// What a player would see go wrong during a meal, checked frame by frame on
// a running level: a second food in the streamer's hand, a hand copy left
// showing after its bite, a food left glowing and frozen on the table, and
// the chat judging a food twice or under another food's name.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/audience/CommentsController.h"
#include "game/core/TargetFood.h"
#include "game/eater/PlayerControllerV2.h"

namespace test {

class MealChecks {
 public:
  // Takes the table as it stands before the first tap.
  explicit MealChecks(engine::World& world) : _world(world) {
    for (game::TargetFood* f : world.FindObjectsOfType<game::TargetFood>()) _table.push_back({f, Look(*f)});
  }

  // The foods the chat judged so far, in order, from its log lines (the
  // time-outs left out).
  static std::vector<std::string> Judged() {
    const std::string mark = " food: ";
    const game::CommentsController* feed = game::CommentsController::Instance.Get();
    std::vector<std::string> judged;
    for (const auto& l : engine::Log::Captured()) {
      // A bot that completes a level goes on to the next: its table is new.
      if (l.text.rfind("scene ", 0) == 0 && l.text.find(" loaded: ") != std::string::npos) judged.clear();
      if (l.text.rfind("select food: ", 0) != 0) continue;
      size_t at = l.text.rfind(mark);
      std::string food = l.text.substr(at + mark.size());
      if (!feed || food != feed->stillNotSelect) judged.push_back(food);
    }
    return judged;
  }

  // Each food judged at most once.
  static std::vector<std::string> JudgedTwice() {
    std::map<std::string, int> count;
    std::vector<std::string> twice;
    for (const std::string& food : Judged())
      if (++count[food] == 2) twice.push_back(food);
    return twice;
  }

  // Checks this frame; a problem goes to `faults` with the game time.
  void Frame() {
    game::PlayerControllerV2* p = game::PlayerControllerV2::Instance.Get();
    if (!p) return;
    const game::TargetFood* taken = p->food.Get();
    std::vector<std::string> shown = HandCopiesShown();
    if (shown.size() > 1) Fault("two hand copies shown: " + shown[0] + " and " + shown[1]);
    for (const std::string& copy : shown)
      if (!taken || copy != taken->name) Fault("the hand copy of " + copy + " shows while the taken food is " + Name(taken));
    for (const auto& [f, rest] : _table)
      if (OnTable(f) && Look(*f) != rest && f.Get() != taken)
        Fault(f->name + " is left glowing or frozen on the table while the taken food is " + Name(taken));
  }

  // Once the streamer is ready again (or the meal is over): nothing in the
  // hand, nothing glowing or frozen on the table.
  void AtRest() {
    for (const std::string& copy : HandCopiesShown()) Fault("the hand copy of " + copy + " still shows");
    for (const auto& [f, rest] : _table)
      if (OnTable(f) && Look(*f) != rest) Fault(f->name + " is still glowing or frozen on the table");
  }

  std::vector<std::string> faults;

 private:
  // Whether a food is frozen (kinematic) and how many materials it wears.
  static std::pair<bool, size_t> Look(const game::TargetFood& f) {
    return {f.rb && f.rb->isKinematic, f.mesh ? f.mesh->materials.size() : 0};
  }
  static std::string Name(const game::TargetFood* f) { return f ? f->name : "none"; }
  static bool OnTable(const engine::Ref<game::TargetFood>& f) { return f && f->gameObject().activeInHierarchy(); }
  static std::vector<std::string> HandCopiesShown() {
    std::vector<std::string> shown;
    if (game::PlayerControllerV2* p = game::PlayerControllerV2::Instance.Get())
      for (const auto& copy : p->targetFoods)
        if (copy && copy->activeSelf()) shown.push_back(copy->name);
    return shown;
  }
  void Fault(const std::string& what) {
    // Each problem once, from the frame it is first seen.
    if (!_seen.insert(what).second) return;
    faults.push_back("at " + std::to_string(_world.time()) + " s: " + what);
  }

  engine::World& _world;
  // The foods on the table with how they looked at rest.
  std::vector<std::pair<engine::Ref<game::TargetFood>, std::pair<bool, size_t>>> _table;
  std::set<std::string> _seen;
};

}  // namespace test
