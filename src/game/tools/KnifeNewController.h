// The finger-driven tools of the kitchen: one drag behaviour shared by the
// knife and the spoon. While the tool is ready and the finger is down, the
// tool glides towards the point under the finger, inside a rectangle of the
// camera's view, at the depth at which it already is.
//
// The designer writes the view rectangle and the dead zone from the bottom
// edge of the screen (0 at the bottom, 1 at the top), as a phone player
// thinks of them; the engine's screen and viewport points start at the top.
#pragma once
#include "engine/core/ClassInfo.h"
#include "engine/render/Camera.h"

namespace game {

// Normalised linear interpolation of rotations, the short way round.
inline engine::Quat Nlerp(const engine::Quat& from, engine::Quat to, float t) {
  if (glm::dot(from, to) < 0) to = -to;
  return glm::normalize(from * (1 - t) + to * t);
}

class KnifeNewController : public engine::Component {
 public:
  static constexpr const char* kClassName = "KnifeNewController";
  static void Describe(engine::ClassInfo<KnifeNewController>& c);

  engine::Vec3 startPosition{0, 0, 0};
  engine::Vec3 startRotation{0, 0, 0};
  engine::Vec2 limitX{0, 1};  // viewport x range of the aim point (min, max)
  engine::Vec2 limitY{0, 1};  // viewport y range, measured from the bottom
  float deadZone = 0;         // screen pixels from the bottom edge
  bool lockX = false;
  bool lockY = false;
  bool lockZ = false;
  bool isSpoon = false;
  engine::Vec3 fingerUp{0, 0, 0};
  engine::Vec3 fingerDown{0, 0, 0};
  engine::Vec3 offset{0, 0, 0};
  float zCoord = 0;
  engine::Vec3 origPosition{0, 0, 0};
  engine::Quat origRotation{1, 0, 0, 0};
  bool ready = false;
  bool move = false;
  engine::Ref<engine::Camera> cam;

  // One drag step; the tools call it every frame.
  void Movement();
  // The world point the camera sees at a screen point, at depth zCoord.
  engine::Vec3 GetWorldPosition(const engine::Vec2& screen) const;
  // The screen point the tool aims at for a finger at `finger`: the finger
  // itself, unless the tool is steered some other way.
  virtual engine::Vec2 AimPoint(const engine::Vec2& finger) const { return finger; }
  // The finger went down on an on-screen button (COOK!, SERVE!): that press
  // is the button's, and the tool neither follows nor cuts until it lifts.
  bool pressOnButton = false;
  // Where the tool may go in the world, given where its limits on screen
  // would put it: there, unless the tool keeps to some place.
  virtual engine::Vec3 Confine(const engine::Vec3& target) const { return target; }
  // The most of the way to its aim the tool goes in one frame.
  virtual float MaxStep() const { return 1; }

  void Awake() override;

 protected:
  // The knife and the spoon record no pose at creation.
  virtual void OnCreated();
  // One step towards the finger at a screen point (the drag step's second
  // half, once the finger is known to be down).
  void Follow(const engine::Vec2& finger);
};

}  // namespace game
