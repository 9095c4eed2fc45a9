/*
 * Turns game objects into convex pieces that a plane can cut. ConvexPartsOf builds one closed
 * polygon shell per mesh renderer and moves it into the space of the food object; SplitPart then
 * divides such a shell in two and closes both halves with a cut face. Throughout, faces must wind
 * counter-clockwise seen from outside, since PartVolume reads the sign of the volume from that
 * winding. Corners keeps a cached list of distinct points, rebuilt when the faces differ from
 * those it last saw.
 */
#include "engine/render/FractureMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kRoundSegments = 12;

// Sums over all edges, so it also works for polygons that are not quite flat. The result is not
// normalised: its length is twice the area, and AddFace needs only its direction.
Vec3 NewellNormal(const std::vector<Vec3>& pts) {
  Vec3 n(0);
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vec3& a = pts[i];
    const Vec3& b = pts[(i + 1) % pts.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

// Adds a face of a shape centred on the origin, turned to face outwards.
void AddFace(FracturePart& part, std::vector<Vec3> pts, const Color& color) {
  // Neighbouring points that coincide are merged, including last with first. A quad touching a
  // pole thus becomes a triangle, and a face left with fewer than three points is dropped.
  std::vector<Vec3> clean;
  for (const Vec3& p : pts)
    if (clean.empty() || glm::length(p - clean.back()) > 1e-7f) clean.push_back(p);
  while (clean.size() > 1 && glm::length(clean.front() - clean.back()) <= 1e-7f) clean.pop_back();
  if (clean.size() < 3) return;
  Vec3 centroid(0);
  for (const Vec3& p : clean) centroid += p;
  centroid /= float(clean.size());
  // With the origin inside the convex shape, an outward normal points the same way as the face's
  // centroid; a negative dot product means the winding is inside out.
  if (glm::dot(NewellNormal(clean), centroid) < 0) std::reverse(clean.begin(), clean.end());
  part.faces.push_back(FractureFace{std::move(clean), color, false});
}

// A round shape as rings stacked along one axis: each ring is (height, radius
// scale); a radius of 0 is a pole.
FracturePart RingStack(const std::vector<Vec2>& rings, int axis, const Vec3& half, const Color& color) {
  FracturePart part;
  int u = (axis + 1) % 3, w = (axis + 2) % 3;
  auto at = [&](const Vec2& ring, int i) {
    float phi = 2 * kPi * float(i) / kRoundSegments;
    Vec3 p(0);
    // Ring heights are absolute, while the radius scale multiplies the half size of each cross
    // axis, so unequal sides give an elliptical section.
    p[axis] = ring.x;
    p[u] = half[u] * ring.y * std::cos(phi);
    p[w] = half[w] * ring.y * std::sin(phi);
    return p;
  };
  for (size_t r = 0; r + 1 < rings.size(); ++r)
    for (int i = 0; i < kRoundSegments; ++i)
      AddFace(part, {at(rings[r], i), at(rings[r + 1], i), at(rings[r + 1], i + 1), at(rings[r], i + 1)}, color);
  // Flat ends where the stack does not close in a pole.
  for (size_t r : {size_t(0), rings.size() - 1}) {
    // The sine of pi need not be exactly zero in floats, hence a test for zero or less rather than
    // equality.
    if (rings[r].y <= 0) continue;
    std::vector<Vec3> cap;
    for (int i = 0; i < kRoundSegments; ++i) cap.push_back(at(rings[r], i));
    AddFace(part, cap, color);
  }
  return part;
}

}  // namespace

// Each face is fanned into triangles, and each triangle spans a signed tetrahedron with the
// origin. For a unit cube around the origin every face adds 1, and 6 / 6 gives 1. The shell must
// be closed for the sum not to depend on where the origin lies.
float PartVolume(const FracturePart& part) {
  float v = 0;
  for (const auto& f : part.faces)
    for (size_t i = 1; i + 1 < f.points.size(); ++i)
      v += glm::dot(f.points[0], glm::cross(f.points[i], f.points[i + 1]));
  return v / 6.0f;
}

// An interior colour with zero alpha means none was chosen. The first uncut face's colour is then
// mixed 35% towards white, so a channel of 0.2 becomes 0.48; earlier cut faces are passed over so
// that repeated cuts don't keep getting paler.
Color CutColorOf(const FracturePart& part, const Color& interior) {
  if (interior.a > 0) return interior;
  Color outside = part.faces.empty() ? Color(1) : part.faces.front().color;
  for (const auto& f : part.faces)
    if (!f.cut) {
      outside = f.color;
      break;
    }
  return Color(glm::mix(Vec3(outside), Vec3(1), 0.35f), outside.a);
}

FracturePart ConvexShapePart(const std::string& shape, const Vec3& size, const Color& color) {
  // Half sizes, with a minimum thickness of 0.001 so that a flat quad still has volume to cut.
  Vec3 h = glm::max(glm::abs(size), Vec3(0.001f)) * 0.5f;
  std::vector<Vec2> rings;
  int axis = 1;
  if (shape == "sphere") {
    int stacks = kRoundSegments / 2;
    for (int j = 0; j <= stacks; ++j) {
      float theta = kPi * float(j) / float(stacks);
      rings.push_back({h.y * std::cos(theta), std::sin(theta)});
    }
  } else if (shape == "capsule") {
    // A rod along its longest side with round ends.
    axis = h.x >= h.y && h.x >= h.z ? 0 : (h.y >= h.z ? 1 : 2);
    // Half sizes of 0.5, 0.2, 0.2 give axis 0, radius 0.2 and core 0.3: the round ends are centred
    // at 0.3 and -0.3 and reach 0.5 and -0.5.
    float radius = std::min(h[(axis + 1) % 3], h[(axis + 2) % 3]);
    float core = std::max(0.0f, h[axis] - radius);
    int quarter = kRoundSegments / 4;
    for (int j = 0; j <= quarter; ++j) {
      float theta = 0.5f * kPi * float(j) / float(quarter);
      rings.push_back({core + radius * std::cos(theta), std::sin(theta)});
    }
    for (int j = 0; j <= quarter; ++j) {
      float theta = 0.5f * kPi + 0.5f * kPi * float(j) / float(quarter);
      rings.push_back({-core + radius * std::cos(theta), std::sin(theta)});
    }
  } else if (shape == "cylinder" || shape == "torus" || shape == "disc") {
    // A ring is cut as the drum around it.
    rings = {{h.y, 1}, {-h.y, 1}};
  } else if (shape == "cone") {
    rings = {{h.y, 0}, {-h.y, 1}};
  }
  if (rings.empty()) {
    // Boxes, flat quads and anything else: the box of the size.
    FracturePart part;
    for (int a = 0; a < 3; ++a)
      for (float s : {-1.0f, 1.0f}) {
        int u = (a + 1) % 3, w = (a + 2) % 3;
        std::vector<Vec3> face;
        for (Vec2 c : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
          Vec3 p(0);
          p[a] = s * h[a];
          p[u] = c.x * h[u];
          p[w] = c.y * h[w];
          face.push_back(p);
        }
        AddFace(part, face, color);
      }
    return part;
  }
  return RingStack(rings, axis, h, color);
}

// The front is the side where the dot product with n exceeds offset. Both outputs are cleared
// before the part is read, so neither may be the part itself.
void SplitPart(const FracturePart& part, const Vec3& n, float offset, const Color& cutColor, FracturePart& front,
               FracturePart& back) {
  front.faces.clear();
  back.faces.clear();
  std::vector<Vec3> onPlane;
  for (const auto& face : part.faces) {
    FractureFace f{{}, face.color, face.cut}, b{{}, face.color, face.cut};
    const auto& pts = face.points;
    for (size_t i = 0; i < pts.size(); ++i) {
      const Vec3& p = pts[i];
      const Vec3& q = pts[(i + 1) % pts.size()];
      float sp = glm::dot(p, n) - offset, sq = glm::dot(q, n) - offset;
      // A point exactly on the plane goes to both sides, so the two tests are not exclusive.
      if (sp >= 0) f.points.push_back(p);
      if (sp <= 0) b.points.push_back(p);
      if (sp == 0) onPlane.push_back(p);
      if ((sp < 0 && sq > 0) || (sp > 0 && sq < 0)) {
        // The distances have opposite signs here, so the divisor cannot be zero. With sp = 1 and
        // sq = -3 the crossing lies a quarter of the way from p to q.
        Vec3 x = p + (q - p) * (sp / (sp - sq));
        f.points.push_back(x);
        b.points.push_back(x);
        onPlane.push_back(x);
      }
    }
    if (f.points.size() >= 3) front.faces.push_back(std::move(f));
    if (b.points.size() >= 3) back.faces.push_back(std::move(b));
  }
  // A plane that misses the part leaves one side empty and the other with all the faces, so there
  // is no cut to close.
  if (front.faces.empty() || back.faces.empty()) return;
  // The cut face: the points on the plane in order around their middle.
  std::vector<Vec3> cap;
  // Two faces sharing a cut edge each report its crossing, possibly with slightly different
  // rounding, so points are merged by distance.
  for (const Vec3& p : onPlane)
    if (std::none_of(cap.begin(), cap.end(), [&](const Vec3& c) { return glm::length(c - p) < 1e-6f; }))
      cap.push_back(p);
  if (cap.size() < 3) return;
  Vec3 mid(0);
  for (const Vec3& p : cap) mid += p;
  mid /= float(cap.size());
  // The helper axis must not be parallel to n, or the cross product would vanish; n = (1, 0, 0)
  // therefore uses the y axis.
  Vec3 u = std::fabs(n.x) < 0.9f ? glm::normalize(glm::cross(n, Vec3(1, 0, 0))) : glm::normalize(glm::cross(n, Vec3(0, 1, 0)));
  Vec3 v = glm::cross(n, u);
  // The section of a convex part is convex, so sorting by angle around its middle traces the
  // outline.
  std::sort(cap.begin(), cap.end(), [&](const Vec3& a, const Vec3& b) {
    return std::atan2(glm::dot(a - mid, v), glm::dot(a - mid, u)) < std::atan2(glm::dot(b - mid, v), glm::dot(b - mid, u));
  });
  // Counter-clockwise around n faces out of the back piece.
  back.faces.push_back(FractureFace{cap, cutColor, true});
  std::reverse(cap.begin(), cap.end());
  front.faces.push_back(FractureFace{std::move(cap), cutColor, true});
}

// Parts are summed separately, so space where they overlap counts more than once.
float FractureMesh::Volume() const {
  float v = 0;
  for (const auto& p : parts) v += PartVolume(p);
  return v;
}

const std::vector<Vec3>& FractureMesh::Corners() const {
  // The same points to the bit (a corner moved to -0 is moved too).
  static_assert(sizeof(Vec3) == 3 * sizeof(uint32_t));
  auto same = [](const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0);
  };
  size_t face = 0;
  bool changed = false;
  for (const auto& part : parts)
    for (const auto& f : part.faces) {
      // The size test comes first because it guards the index when faces have been added.
      changed = changed || face >= _cornersOf.size() || !same(f.points, _cornersOf[face]);
      ++face;
    }
  // The loop cannot notice faces removed from the end; comparing the counts does.
  if (!changed && face == _cornersOf.size()) return _corners;
  _cornersOf.clear();
  _corners.clear();
  std::set<std::array<uint32_t, 3>> seen;
  for (const auto& part : parts)
    for (const auto& f : part.faces) {
      _cornersOf.push_back(f.points);
      for (const Vec3& p : f.points) {
        std::array<uint32_t, 3> bits;
        std::memcpy(bits.data(), &p, sizeof bits);
        // Corners shared by several faces are listed once, in the order first met.
        if (seen.insert(bits).second) _corners.push_back(p);
      }
    }
  return _corners;
}

std::vector<FracturePart> ConvexPartsOf(const GameObject& food) {
  std::vector<FracturePart> parts;
  // The inverse needs a food transform without zero scale.
  Mat4 toLocal = glm::inverse(food.transform().localToWorldMatrix());
  for (MeshRenderer* mr : food.GetComponentsInChildren<MeshRenderer>()) {
    Color color = !mr->materials.empty() && mr->materials[0] ? mr->materials[0]->color : Color(1);
    FracturePart part = ConvexShapePart(mr->shape, mr->size, color);
    // Applied right to left: the renderer's offset, its transform to world space, then into the
    // food's space. AddFace has already oriented the faces around the shape's own centre, which
    // this move may take away from the origin.
    Mat4 m = toLocal * mr->transform().localToWorldMatrix() * glm::translate(Mat4(1), mr->offset);
    for (auto& f : part.faces)
      for (Vec3& p : f.points) p = Vec3(m * Vec4(p, 1));
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace engine
