/*
 * Converts points between the world, the viewport and the screen, and builds the matrices for
 * drawing. CameraProjector copies the camera's pose and lens when it is made, so it must be
 * rebuilt after the camera moves or changes its field of view. The camera's own projection methods
 * make one for each call, while the way back from viewport to world reads the transform directly.
 * Both directions flip y, because viewport and screen points start at the top.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/World.h"

namespace engine {

Camera* Camera::Main(const World& world) {
  for (Component* c : world.ComponentsOf(InfoOf<Camera>()))
    if (c && c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return static_cast<Camera*>(c);
  return nullptr;
}

float Camera::aspect() const { return kScreenWidth / kScreenHeight; }

static float TanHalf(float fovDeg) { return std::tan(glm::radians(fovDeg) * 0.5f); }

CameraProjector::CameraProjector(const Camera& camera)
    : _rotation(camera.transform().rotation()),
      _inverseRotation(glm::inverse(_rotation)),
      _position(camera.transform().position()),
      _tanHalf(TanHalf(camera.fieldOfView)),
      _aspect(camera.aspect()) {}

Vec3 CameraProjector::ToViewport(const Vec3& world) const {
  Vec3 local = _inverseRotation * (world - _position);
  float z = local.z;
  // A point level with the camera would divide by zero. The true depth is still returned as z, so
  // a caller can tell points in front from points behind, which also get x and y.
  if (std::fabs(z) < 1e-6f) z = 1e-6f;
  float ndcX = local.x / (z * _tanHalf * _aspect);
  float ndcY = local.y / (z * _tanHalf);
  return Vec3((ndcX + 1) * 0.5f, (1 - ndcY) * 0.5f, local.z);
}

Vec3 CameraProjector::ToScreen(const Vec3& world) const {
  Vec3 v = ToViewport(world);
  return Vec3(v.x * kScreenWidth, v.y * kScreenHeight, v.z);
}

// The point a screen point shows at distance 1, as ViewportToWorldPoint
// finds it, and the ray from the camera through it.
Ray CameraProjector::ScreenRay(const Vec2& screen) const {
  float ndcX = screen.x / kScreenWidth * 2 - 1;
  float ndcY = 1 - screen.y / kScreenHeight * 2;
  Vec3 local(ndcX * _tanHalf * _aspect, ndcY * _tanHalf, 1);
  Vec3 far = _position + _rotation * local;
  Ray r;
  r.origin = _position;
  r.direction = glm::normalize(far - r.origin);
  return r;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const { return CameraProjector(*this).ToViewport(world); }

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return CameraProjector(*this).ToScreen(world); }

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  float t = TanHalf(fieldOfView);
  float ndcX = viewport.x * 2 - 1;
  float ndcY = 1 - viewport.y * 2;
  // The view widens in proportion to depth, so x and y are scaled by z, undoing the division in
  // ToViewport.
  Vec3 local(ndcX * t * aspect() * viewport.z, ndcY * t * viewport.z, viewport.z);
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
  return ViewportToWorldPoint(Vec3(s.x / kScreenWidth, s.y / kScreenHeight, s.z));
}

float Camera::ScreenYFromBottom(float screenY) { return kScreenHeight - screenY; }

Ray Camera::ScreenPointToRay(const Vec2& screen) const { return CameraProjector(*this).ScreenRay(screen); }

Mat4 Camera::ViewMatrix() const {
  // Camera space for GL: x right, y up, looking down -z; ours looks down +z.
  Mat4 world = glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), aspect(), nearClip, farClip);
}

}  // namespace engine
