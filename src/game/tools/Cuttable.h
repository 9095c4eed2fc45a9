// The game's side of a cut. When the knife splits a food, its Cuttable shows
// a cut effect, throws a few vegetable bits into the air, makes every new
// piece cuttable in turn, gathers the pieces under one parent, marks spoiled
// food with its effect, plays the chop and counts every piece towards the
// end of the cutting phase. Force is the kick given to the bits.
#pragma once
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/ClassInfo.h"
#include "engine/physics/Collider.h"

namespace engine {
class Fracture;
}

namespace game {

class TargetFood;

class Cuttable : public engine::Component {
 public:
  static constexpr const char* kClassName = "Cuttable";
  static void Describe(engine::ClassInfo<Cuttable>& c);
  // How many cuts deep the fragments of a food may still be cut.
  static constexpr int kFragmentDepthLimit = 7;

  engine::TemplateRef cutEffect;               // spawned where the food was cut, for 5 s
  engine::Ref<engine::Transform> homeTransform;  // every piece of this food gathers here
  bool willFreezeOnCollide = true;
  engine::Ref<engine::Collider> freezer;
  bool isCutted = false;
  std::vector<engine::TemplateRef> extraVegetables;  // bits thrown out at each piece
  bool badFood = false;                              // a spoiled food
  engine::TemplateRef badFx;  // the spoiled look, copied onto every piece
  engine::Ref<engine::GameObject> badFxInstance;  // this piece's own copy of it

  TargetFood* myFoodData() const;
  void CutMe(engine::Fracture& demolished);

  void OnEnable() override;

 private:
  void ThrowExtraVegetables();
  bool _subscribed = false;
};

class Force : public engine::Component {
 public:
  static constexpr const char* kClassName = "Force";
  static void Describe(engine::ClassInfo<Force>& c) { c.Field("force", &Force::force); }
  float force = 1;
  engine::Ref<engine::Rigidbody> rb;
  void Awake() override { rb = GetComponent<engine::Rigidbody>(); }
  void ApplyForce();
};

}  // namespace game
