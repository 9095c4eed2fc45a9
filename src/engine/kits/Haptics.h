// Haptic pulses. The platform does the shaking (the web build asks the
// browser; the desktop has nothing to shake); the kit counts every pulse.
// The player can turn haptics off.
#pragma once

namespace engine {

enum class HapticKind { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact, RigidImpact, SoftImpact, None };

class Haptics {
 public:
  static void Pulse(HapticKind kind);
  static void Transient(float intensity, float sharpness);
  static void Continuous(float intensity, float sharpness, float duration);
  static void SetEnabled(bool on);
  static bool enabled();
  // Pulses asked for since the start (for tests and tools).
  static int pulseCount();
  static HapticKind lastKind();
};

}  // namespace engine
