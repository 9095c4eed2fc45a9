/*
 * Helpers without state of their own: one hands a delayed deactivation to the level's timer, the
 * others work out directions and bounded positions from their arguments.
 */
#include "game/core/Extensions.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/core/Timer.h"

namespace game {

void Extensions::Deactive(engine::GameObject* obj, float seconds) {
  Timer* timer = GameManager::Instance ? GameManager::Instance->GetTimer() : nullptr;
  if (!timer) return;
  engine::Ref<engine::GameObject> target(obj);
  timer->Add({obj, "Deactive", [target] {
                if (target) target->SetActive(false);
              }},
             seconds, "");
}

engine::Vec3 Support::GetDirection(const engine::GameObject& obj1, const engine::GameObject& obj2) {
  engine::Vec3 d = obj2.transform().position() - obj1.transform().position();
  float len = glm::length(d);
  // Points closer than 0.00001 count as meeting, which avoids dividing by a length near zero.
  return len > 0.00001f ? d / len : engine::Vec3(0);
}

engine::Vec3 Support::GetRandomUpwardsDirection() {
  int x = engine::Random::Range(-5, 5);
  int z = engine::Random::Range(-5, 5);
  // The fixed height of 2 keeps the length above zero, even when x and z are both 0.
  return glm::normalize(engine::Vec3(float(x), 2.0f, float(z)));
}

engine::Vec3 Support::KeepInArea(const engine::Vec3& point, const engine::Transform& area, const engine::Vec2& half) {
  const engine::Vec3 middle = area.position();
  // A mirrored area has a negative scale, which would swap the bounds that clamp needs in order.
  const engine::Vec3 scale = glm::abs(area.lossyScale());
  engine::Vec3 out = point;
  out.x = std::clamp(point.x, middle.x - half.x * scale.x, middle.x + half.x * scale.x);
  out.z = std::clamp(point.z, middle.z - half.y * scale.z, middle.z + half.y * scale.z);
  return out;
}

}  // namespace game
