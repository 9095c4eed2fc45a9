// A perspective camera over the 540x960 portrait screen. Screen points are
// pixels with the origin at the top left; viewport points run from (0, 0)
// at the top left to (1, 1) at the bottom right; z is the distance in front
// of the camera. The camera looks along its forward (+z) axis.
#pragma once
#include "engine/core/ClassInfo.h"
#include "engine/core/Object.h"

namespace engine {

class Camera : public Component {
 public:
  static constexpr const char* kClassName = "Camera";
  static void Describe(ClassInfo<Camera>& c) {
    c.Field("fieldOfView", &Camera::fieldOfView).Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip).Field("background", &Camera::background);
  }

  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.05f;
  float farClip = 100;
  Color background{0.18f, 0.16f, 0.3f, 1};

  // The enabled camera tagged "MainCamera" (the first one taken in), or none.
  static Camera* Main(const World& world);

  float aspect() const;
  Ray ScreenPointToRay(const Vec2& screen) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // The drag tools measure viewport and screen y from the bottom edge (0 at
  // the bottom); the engine's points start at the top. Each conversion is its
  // own inverse, so it serves both ways.
  static float ViewportYFromBottom(float viewportY) { return 1 - viewportY; }
  static float ScreenYFromBottom(float screenY);
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;  // OpenGL clip space
};

// Projects many world points through one camera, and casts many rays from
// screen points through it: its pose and lens are read once, and each point
// and ray comes out exactly as WorldToViewportPoint, WorldToScreenPoint and
// ScreenPointToRay give it.
class CameraProjector {
 public:
  explicit CameraProjector(const Camera& camera);
  Vec3 ToViewport(const Vec3& world) const;
  Vec3 ToScreen(const Vec3& world) const;
  Ray ScreenRay(const Vec2& screen) const;

 private:
  Quat _rotation;
  Quat _inverseRotation;
  Vec3 _position;
  float _tanHalf;
  float _aspect;
};

}  // namespace engine
