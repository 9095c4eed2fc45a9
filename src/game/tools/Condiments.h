// Two small mechanics of the kitchen. A condiment bottle can be picked up
// in the cooking phase: it turns upside down, slides along a fixed line
// under the finger while it pours, and goes home when let go. A movement
// limit keeps a loose object inside a box in the horizontal plane and above
// a floor height.
#pragma once
#include "engine/core/ClassInfo.h"

namespace game {

class Condiments : public engine::Component {
 public:
  static constexpr const char* kClassName = "Condiments";
  static void Describe(engine::ClassInfo<Condiments>& c);

  engine::Vec3 ogPos{0, 0, 0};
  engine::Vec3 ogRot{0, 0, 0};          // Euler degrees, each in [0, 360)
  engine::Ref<engine::GameObject> restrainer;  // its y and z fix the line of the slide
  bool isDragged = false;
  engine::Ref<engine::GameObject> effects;     // the pouring effect

  void OnTouch();
  void OnTouchExit();
  void OnDrag();

  void Start() override;
  void Update() override { OnDrag(); }
};

// A box around its own position: from position - min to position + max.
class RestrainerReference : public engine::Component {
 public:
  static constexpr const char* kClassName = "RestrainerReference";
  static void Describe(engine::ClassInfo<RestrainerReference>& c) {
    c.Field("min", &RestrainerReference::min).Field("max", &RestrainerReference::max);
  }
  engine::Vec3 min{0, 0, 0};
  engine::Vec3 max{0, 0, 0};
};

class TransformRestrainer : public engine::Component {
 public:
  static constexpr const char* kClassName = "TransformRestrainer";
  static void Describe(engine::ClassInfo<TransformRestrainer>& c) {
    c.Field("willBeLate", &TransformRestrainer::willBeLate).Field("reference", &TransformRestrainer::reference);
  }
  bool willBeLate = true;  // correct after all per-frame work, not with it
  engine::Ref<RestrainerReference> reference;

  engine::Vec3 min() const { return reference ? reference->min : engine::Vec3(0); }
  engine::Vec3 max() const { return reference ? reference->max : engine::Vec3(0); }

  void Update() override {
    if (!willBeLate) Restrain();
  }
  void LateUpdate() override {
    if (willBeLate) Restrain();
  }

 private:
  void Restrain();
};

}  // namespace game
