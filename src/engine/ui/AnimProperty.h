// The properties a clip may animate. Each track's property is resolved once,
// when its clip is bound to a player or an animator, to the setter that
// writes it: the transform's local values, the object's activation, or a
// described field of the class that carries it (CanvasGroup.alpha,
// Image.color, Text.color, Image.fillAmount, Slider.value, Canvas.enabled).
// A frame then samples and writes, comparing no names.
#pragma once
#include <functional>
#include <string>

#include "engine/core/ClassInfo.h"

namespace engine {

class AnimProperty {
 public:
  // The property of that name; nullptr when no object takes it (such a
  // track writes nothing).
  static const AnimProperty* Find(const std::string& name);

  // Writes a sampled value into an object, when it has what takes it.
  void Apply(GameObject& target, const Vec4& value) const { _apply(target, value); }

  std::string name;
  bool stepped = false;  // "active" and "enabled" switch at a key, never blend
  // Which part of the transform's local pose it writes, for a cross-fade
  // from the pose before.
  enum class Pose { None, LocalPosition, LocalRotation, LocalScale };
  Pose pose = Pose::None;

 private:
  std::function<void(GameObject&, const Vec4&)> _apply;
  friend struct AnimPropertyTable;
};

// A track's value at a time: between keys a blend, or for an on/off
// property (stepped) the key before.
Vec4 SampleTrack(const AnimTrack& track, float time, bool stepped = false);

}  // namespace engine
