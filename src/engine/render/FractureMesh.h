// The look of a food as convex pieces with flat faces, each face in its own
// colour: how a fragment of a cut food is drawn. The fracture kit cuts them;
// the renderer draws them.
#pragma once
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"

namespace engine {

// One flat face of a convex piece: its corners counter-clockwise seen from
// outside, in the owning object's local space.
struct FractureFace {
  std::vector<Vec3> points;
  Color color{1, 1, 1, 1};
  bool cut = false;  // made by a cut (the inside of the food)
};

// A convex piece of a food's look.
struct FracturePart {
  std::vector<FractureFace> faces;
};

// The look of a fragment: the pieces of the food's parts on its side of the cuts.
class FractureMesh : public Component {
 public:
  static constexpr const char* kClassName = "FractureMesh";
  std::vector<FracturePart> parts;
  // The volume of all pieces, in the object's local units.
  float Volume() const;
  // Every corner of the pieces once (a corner is shared by the faces that
  // meet there), in the order first met: what bounds the drawn fragment.
  // Worked out again when the pieces change.
  const std::vector<Vec3>& Corners() const;

 private:
  mutable std::vector<Vec3> _corners;
  mutable std::vector<std::vector<Vec3>> _cornersOf;  // the faces' points _corners was worked out from
};

// The convex pieces that stand for a primitive shape of the given size
// (see MeshRenderer), centred on the origin.
FracturePart ConvexShapePart(const std::string& shape, const Vec3& size, const Color& color);
// The look of an object and its children as drawn (every MeshRenderer's
// shape), as convex pieces in the object's local space, in the colours of
// their materials.
std::vector<FracturePart> ConvexPartsOf(const GameObject& food);
// Splits a convex piece by the plane dot(p, normal) = offset into the part
// in front of it (dot >= offset) and the part behind it; the new faces on
// the plane take cutColor. An empty result side has no faces.
void SplitPart(const FracturePart& part, const Vec3& normal, float offset, const Color& cutColor, FracturePart& front,
               FracturePart& back);
// The volume a closed convex piece encloses.
float PartVolume(const FracturePart& part);
// The colour of a piece's cut faces: the given interior colour, or with alpha
// 0 a lighter shade of the piece's outside.
Color CutColorOf(const FracturePart& part, const Color& interior);

}  // namespace engine
