// Vectors, rotations and colours used across the engine and the game.
#pragma once
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // red, green, blue, alpha

namespace Colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color green{0, 1, 0, 1};
inline constexpr Color red{1, 0, 0, 1};
inline constexpr Color clear{0, 0, 0, 0};
}  // namespace Colors

// A half line in world space: ray casts and screen picking.
struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};
};

// Euler angles in degrees, applied z, then x, then y (the order scene files use).
inline Quat EulerDegrees(const Vec3& deg) {
  Vec3 r = glm::radians(deg);
  return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
         glm::angleAxis(r.z, Vec3(0, 0, 1));
}

// The inverse of EulerDegrees, each angle in [0, 360).
Vec3 ToEulerDegrees(const Quat& q);

}  // namespace engine
