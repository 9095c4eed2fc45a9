/*
 * Creates the one haptics wrapper on first use and hands out that same object afterwards.
 */
#include "game/core/Vibration.h"

namespace game {

std::unique_ptr<Vibration> Vibration::instance;

Vibration& Vibration::Instance() {
  if (!instance) instance.reset(new Vibration());
  return *instance;
}

}  // namespace game
