/*
 * Turns haptic requests into vibration times in milliseconds and hands them to the platform. The
 * switch, the pulse count and the last kind are shared by all callers; while the switch is off,
 * requests are dropped before they are counted.
 */
#include "engine/kits/Haptics.h"

#include <algorithm>

#include "engine/core/Platform.h"

namespace engine {

namespace {
bool g_enabled = true;
int g_pulses = 0;
HapticKind g_last = HapticKind::None;

void Vibrate(int milliseconds) { Platform::Current().Vibrate(milliseconds); }

int Milliseconds(HapticKind kind) {
  switch (kind) {
    case HapticKind::Selection: return 8;
    case HapticKind::LightImpact: return 12;
    case HapticKind::MediumImpact: return 20;
    case HapticKind::HeavyImpact: return 35;
    case HapticKind::RigidImpact: return 15;
    case HapticKind::SoftImpact: return 25;
    case HapticKind::Success: return 30;
    case HapticKind::Warning: return 40;
    case HapticKind::Failure: return 60;
    case HapticKind::None: return 0;
  }
  return 0;
}
}  // namespace

void Haptics::Pulse(HapticKind kind) {
  if (!g_enabled || kind == HapticKind::None) return;
  ++g_pulses;
  g_last = kind;
  Vibrate(Milliseconds(kind));
}

void Haptics::Transient(float intensity, float sharpness) {
  if (!g_enabled) return;
  ++g_pulses;
  // Zero intensity gives 10 ms whatever the sharpness. Full intensity gives 10 + 30 * 1.5 = 55 at
  // sharpness 0 and 10 + 30 * 0.5 = 25 at sharpness 1.
  Vibrate(int(10 + 30 * std::clamp(intensity, 0.0f, 1.0f) * (1.5f - std::clamp(sharpness, 0.0f, 1.0f))));
}

void Haptics::Continuous(float, float, float duration) {
  if (!g_enabled) return;
  ++g_pulses;
  // A negative duration becomes 0 ms, though it has been counted.
  Vibrate(int(std::max(0.0f, duration) * 1000));
}

void Haptics::SetEnabled(bool on) { g_enabled = on; }
bool Haptics::enabled() { return g_enabled; }
int Haptics::pulseCount() { return g_pulses; }
HapticKind Haptics::lastKind() { return g_last; }

}  // namespace engine
