/*
 * Awake caches the mesh and body that ShowGlove and HideGlove work on, and Update checks the
 * food's height.
 */
#include "game/core/TargetFood.h"

namespace game {

void TargetFood::Describe(engine::ClassInfo<TargetFood>& c) {
  c.Field("name", &TargetFood::name).Field("eatTime", &TargetFood::eatTime).Field("chewIndex", &TargetFood::chewIndex)
      .Field("gloveMat", &TargetFood::gloveMat).Field("happyFood", &TargetFood::happyFood)
      .Field("isHot", &TargetFood::isHot).Field("soketPosition", &TargetFood::soketPosition)
      .Field("soketRotation", &TargetFood::soketRotation).Field("chewingSoundIndex", &TargetFood::chewingSoundIndex);
  c.Call("ShowGlove", &TargetFood::ShowGlove).Call("HideGlove", &TargetFood::HideGlove);
}

void TargetFood::Awake() {
  mesh = gameObject().GetComponentInChildren<engine::MeshRenderer>(true);
  rb = GetComponent<engine::Rigidbody>();
}

void TargetFood::Update() {
  engine::Vec3 p = transform().position();
  // A food that fell out of the world comes back at the height of the table top.
  if (p.y <= -100) transform().SetPosition(engine::Vec3(p.x, 0, p.z));
}

// Adds gloveMat after the existing materials and stops all motion. HideGlove takes only the
// material off; the body stays kinematic.
void TargetFood::ShowGlove() {
  if (rb) rb->isKinematic = true;
  if (mesh) mesh->materials.push_back(gloveMat);
  if (rb) {
    rb->velocity = engine::Vec3(0);
    rb->angularVelocity = engine::Vec3(0);
  }
}

void TargetFood::HideGlove() {
  // Index 1 is the added material when the mesh began with one: [own, glove] becomes [own]. The
  // size check keeps slot 0, so a repeated call changes nothing.
  if (mesh && mesh->materials.size() > 1) mesh->materials.erase(mesh->materials.begin() + 1);
}

}  // namespace game
