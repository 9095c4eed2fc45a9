// A loaded animation controller file (format: content/anims/README.md):
// the parameters, the states with their clips, and the transitions between
// them. Everything that names something is resolved to an index when the
// file loads, so the animator never looks a name up while it plays.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"

namespace engine {

class AnimProperty;

class Content;

enum class AnimParamType { Trigger, Bool, Int, Float };
// "a bool", "an int": for messages.
const char* AnimParamTypeName(AnimParamType type);

struct AnimParameter {
  std::string name;
  AnimParamType type = AnimParamType::Float;
  // The starting value: bools and triggers 0 or 1, ints whole numbers.
  float defaultValue = 0;
};

struct AnimCondition {
  enum class Test { TriggerSet, IsTrue, IsFalse, Equals, NotEquals, Greater, Less };
  int parameter = 0;  // index into AnimController::parameters
  Test test = Test::TriggerSet;
  float value = 0;    // the number compared with (ints are whole)
};

struct AnimTransition {
  int to = 0;  // state index
  std::vector<AnimCondition> conditions;
  // Fraction of the source state's clip that must have played (a looping
  // clip counts its loops: 2 = twice through); negative when there is none.
  float exitTime = -1;
  // When false, the state entered plays its clip to the end before any
  // other transition is looked at.
  bool interruptible = true;
  // Seconds over which the state entered blends in from the pose the last
  // one left (0: it starts on its own first pose). For transitions that
  // interrupt a clip part way, where no clip can end on the pose the next
  // one starts from.
  float fade = 0;
  bool hasExitTime() const { return exitTime >= 0; }
};

// Where a clip's track writes, decided once from its property.
struct AnimTrackTarget {
  enum class Kind { Property, Parameter, BlendShape };
  Kind kind = Kind::Property;
  int index = -1;  // the float parameter, or the blend shape
  const AnimProperty* property = nullptr;  // what a Property track writes; none: nothing
};

struct AnimState {
  std::string name;
  std::string clipFile;
  AnimClipRef clip;
  float speed = 1;
  std::vector<AnimTrackTarget> targets;  // one per track of the clip
  std::vector<AnimEvent> events;         // the clip's events in time order
  std::vector<AnimTransition> transitions;
};

struct AnimController {
  std::string file;
  std::vector<AnimParameter> parameters;
  std::vector<AnimState> states;
  std::vector<AnimTransition> anyTransitions;  // from whatever state is playing
  int defaultState = 0;

  int FindState(const std::string& name) const;
  int FindParameter(const std::string& name) const;
};

using AnimControllerRef = std::shared_ptr<const AnimController>;

// Loads and validates a controller file of the content folder; nullptr and
// an error naming the file and the field when anything is wrong. Loaded
// controllers are kept while the content folder's copy of the file is.
AnimControllerRef LoadAnimController(Content& content, const std::string& file, std::string& error);

}  // namespace engine
