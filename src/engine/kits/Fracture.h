// The mesh fracture kit: foods that a blade splits into pieces.
//
// A `Fracture` on a food makes it cuttable. While a `FractureBlade` cuts and
// its collider touches such a food, the kit splits the food along a plane
// through the contact point, across the blade. Each side becomes a fragment:
// a new scene object beside the original with the convex pieces of the
// food's look that fell on that side (their cut faces in the food's
// colours), its own box collider, rigid body and a Fracture one level
// deeper. Then the original raises its demolition event and is destroyed.
// A fragment is not cut again by the stroke that made it, and a food at
// its depth limit is not cut at all, so the pieces stay bounded: at most
// 2^depthLimit from one food.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/render/FractureMesh.h"

namespace engine {

class FractureBlade;

class Fracture : public Component {
 public:
  static constexpr const char* kClassName = "Fracture";
  static void Describe(ClassInfo<Fracture>& c) {
    c.Field("initializationMode", &Fracture::initializationMode).Field("demolitionType", &Fracture::demolitionType)
        .Field("depthLimit", &Fracture::depthLimit).Field("interiorColor", &Fracture::interiorColor)
        .Field("minimumSize", &Fracture::minimumSize);
  }
  static constexpr int kByMethod = 0;     // initializationMode: the pieces are worked out at the first cut
  static constexpr int kAtStart = 1;      // initializationMode: worked out before the first frame
  static constexpr int kNoDemolition = 0; // demolitionType: never cut
  static constexpr int kAtRunTime = 1;    // demolitionType: cut by blades while the game runs

  int initializationMode = kByMethod;
  int demolitionType = kNoDemolition;
  int depthLimit = 1;  // fragments of this depth are not cut again
  // The colour of the cut faces; with alpha 0 each part's inside is a lighter
  // shade of its outside.
  Color interiorColor{0, 0, 0, 0};
  // Pieces thinner than this across the cut are left whole (world units).
  float minimumSize = 0.01f;

  // 0 for a designer's food, one more for each cut that made this piece.
  int depth() const { return _depth; }
  // Called with this component once it has been split, before it goes.
  void OnDemolished(std::function<void(Fracture&)> listener);
  const std::string& ObjectName() const { return gameObject().name; }
  bool HasFragments() const { return !_fragments.empty(); }
  const std::vector<Ref<Fracture>>& fragments() const { return _fragments; }
  Vec3 contactPoint() const { return _contactPoint; }
  bool demolished() const { return _demolished; }
  // Enabled, cut at run time, above its depth limit and not yet split.
  bool CanBeCut() const;
  // Splits the object along the plane through a world point with a world
  // normal. False (nothing changes) when the piece is too thin across the
  // plane or the plane misses it.
  bool Demolish(const Vec3& point, const Vec3& normal, const FractureBlade* blade = nullptr);
  // Was this fragment made by the blade's stroke that is running now?
  bool MadeByStroke(const FractureBlade& blade) const;

  void Start() override;

 private:
  void Prepare();
  bool _prepared = false;
  std::vector<FracturePart> _parts;  // the look in the object's local space
  int _depth = 0;
  bool _demolished = false;
  Vec3 _contactPoint{0};
  std::vector<Ref<Fracture>> _fragments;
  std::vector<std::function<void(Fracture&)>> _listeners;
  Ref<FractureBlade> _madeBy;
  int _madeInStroke = -1;
};

// A blade: put it on the object of the knife's blade collider.
class FractureBlade : public Component {
 public:
  static constexpr const char* kClassName = "FractureBlade";
  static void Describe(ClassInfo<FractureBlade>& c) {
    c.Field("cutting", &FractureBlade::cutting).Field("whilePointerHeld", &FractureBlade::whilePointerHeld);
  }
  bool cutting = false;
  bool whilePointerHeld = false;  // also cuts while the primary pointer is held

  bool IsCutting() const;
  // Counts the strokes: a stroke runs from the start of cutting to its end.
  int stroke() const { return _stroke; }
  // The cut's normal: across the blade's thinnest side.
  Vec3 CutNormal() const;
  void FixedUpdate() override;

 private:
  bool _wasCutting = false;
  int _stroke = 0;
  std::vector<class Collider*> _touching;
};

// Makes the kits' component classes (the fracture kit, the camera rig) known to scene files.
void RegisterKitComponents();

}  // namespace engine
