// The process-wide haptics wrapper; the game uses one medium impact pulse
// when a tap selects a food.
#pragma once
#include <memory>

#include "engine/kits/Haptics.h"

namespace game {

class Vibration {
 public:
  static Vibration& Instance();
  void Haptic(engine::HapticKind kind) { engine::Haptics::Pulse(kind); }
  void TransientHaptic(float intensity, float sharpness) { engine::Haptics::Transient(intensity, sharpness); }
  void ContinuousHaptic(float intensity, float sharpness, float duration) {
    engine::Haptics::Continuous(intensity, sharpness, duration);
  }

 private:
  static std::unique_ptr<Vibration> instance;
};

}  // namespace game
