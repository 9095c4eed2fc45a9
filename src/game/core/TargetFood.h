// The record on every edible object: what the food is called, whether the
// streamer wants it, whether it is hot, how it is eaten and how it sits in
// the hand. It also highlights the food while it is chosen, freezes it while
// the hand reaches for it, and rescues it when it falls out of the world.
#pragma once
#include <string>

#include "engine/core/ClassInfo.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace game {

// A pair of whole numbers (x, y), as the designer sets ranges.
struct IntPair {
  int x = 0;
  int y = 0;
  static void DescribeStruct(engine::StructInfo<IntPair>& s) { s.Field("x", &IntPair::x).Field("y", &IntPair::y); }
};

class TargetFood : public engine::Component {
 public:
  static constexpr const char* kClassName = "TargetFood";
  static void Describe(engine::ClassInfo<TargetFood>& c);

  std::string name;
  float eatTime = 1;
  IntPair chewIndex{12, 15};
  engine::MaterialRef gloveMat;
  bool happyFood = false;
  bool isHot = false;
  engine::Vec3 soketPosition{0, 0, 0};
  engine::Vec3 soketRotation{0, 0, 0};
  engine::Ref<engine::MeshRenderer> mesh;
  engine::Ref<engine::Rigidbody> rb;
  int chewingSoundIndex = 1;

  const std::string& GetName() const { return name; }
  engine::MaterialRef glowMat() const { return gloveMat; }
  void SetGlowMat(engine::MaterialRef m) { gloveMat = std::move(m); }

  void ShowGlove();
  void HideGlove();

  void Awake() override;
  void Update() override;
};

// Markers without data: a shelf food that can still be chosen, the chopping
// block, and an object that is not food.
class ShelvedFood : public engine::Component {
 public:
  static constexpr const char* kClassName = "ShelvedFood";
};
class ChoppingBlock : public engine::Component {
 public:
  static constexpr const char* kClassName = "ChoppingBlock";
};
class Uneatable : public engine::Component {
 public:
  static constexpr const char* kClassName = "Uneatable";
};

}  // namespace game
