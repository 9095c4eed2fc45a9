#include "engine/render/ScreenRegions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

using Polygon = std::vector<Vec3>;

// The eight corners of a box, corner i taking the high side of axis a when
// bit a of i is set.
void Corners(const Mat4& box, Vec3 (&out)[8]) {
  for (int i = 0; i < 8; ++i)
    out[i] = Vec3(box * Vec4(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 1.0f));
}

// The six faces of a box from its corners, each a quad in order round it.
std::vector<Polygon> Faces(const Vec3 (&c)[8]) {
  return {{c[0], c[2], c[6], c[4]}, {c[1], c[3], c[7], c[5]}, {c[0], c[1], c[5], c[4]},
          {c[2], c[3], c[7], c[6]}, {c[0], c[1], c[3], c[2]}, {c[4], c[5], c[7], c[6]}};
}

// What of a convex polygon lies where dot(normal, p) <= limit.
Polygon Clip(const Polygon& polygon, const Vec3& normal, float limit) {
  Polygon kept;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec3& a = polygon[i];
    const Vec3& b = polygon[(i + 1) % polygon.size()];
    float da = glm::dot(normal, a) - limit, db = glm::dot(normal, b) - limit;
    if (da <= 0) kept.push_back(a);
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) kept.push_back(a + (b - a) * (da / (da - db)));
  }
  return kept;
}

struct HalfSpace {
  Vec3 normal;
  float limit;
};

Polygon ClipAll(Polygon polygon, const std::vector<HalfSpace>& sides) {
  for (const HalfSpace& side : sides) {
    if (polygon.empty()) break;
    polygon = Clip(polygon, side.normal, side.limit);
  }
  return polygon;
}

// The pixels round points of the world, as PixelsOf takes a box's corners.
class PixelBounds {
 public:
  PixelBounds(const Mat4& viewProjection, int width, int height)
      : _viewProjection(viewProjection), _width(width), _height(height) {}
  void Add(const Vec3& world) {
    Vec4 clip = _viewProjection * Vec4(world, 1);
    // At the eye's plane or behind it the point has no place on screen, and
    // the part of the shape in front may reach any edge.
    if (!(clip.w > 1e-4f)) {
      _everywhere = true;
      return;
    }
    float x = (clip.x / clip.w * 0.5f + 0.5f) * float(_width);
    float y = (clip.y / clip.w * 0.5f + 0.5f) * float(_height);
    _low = glm::min(_low, Vec2(x, y));
    _high = glm::max(_high, Vec2(x, y));
  }
  PixelRect Rect() const {
    if (_everywhere) return {0, 0, _width, _height};
    if (_low.x > _high.x) return {};
    // A pixel is drawn when its centre is inside: one more on each side
    // also takes in the rounding of the corners' places.
    auto clamp = [](float v, int most) { return int(std::clamp(v, -1.0f, float(most) + 1.0f)); };
    PixelRect r{clamp(std::floor(_low.x) - 1, _width), clamp(std::floor(_low.y) - 1, _height),
                clamp(std::ceil(_high.x) + 1, _width), clamp(std::ceil(_high.y) + 1, _height)};
    r.x0 = std::max(r.x0, 0);
    r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, _width);
    r.y1 = std::min(r.y1, _height);
    return r.empty() ? PixelRect{} : r;
  }

 private:
  Mat4 _viewProjection;
  int _width, _height;
  bool _everywhere = false;
  Vec2 _low{std::numeric_limits<float>::max()}, _high{-std::numeric_limits<float>::max()};
};

ShadowRoom Union(const ShadowRoom& a, const ShadowRoom& b) {
  return {glm::min(a.low, b.low), glm::max(a.high, b.high)};
}
float Area(const ShadowRoom& r) { return std::max(r.high.x - r.low.x, 0.0f) * std::max(r.high.y - r.low.y, 0.0f); }

}  // namespace

void JoinRooms(std::vector<ShadowRoom>& boxes, size_t most) {
  most = std::max<size_t>(most, 1);
  // The pair that costs least, while that costs nothing or there are too many.
  while (boxes.size() > 1) {
    size_t bestA = 0, bestB = 0;
    double bestCost = std::numeric_limits<double>::max();
    for (size_t a = 0; a < boxes.size(); ++a)
      for (size_t b = a + 1; b < boxes.size(); ++b) {
        double cost = double(Area(Union(boxes[a], boxes[b]))) - double(Area(boxes[a])) - double(Area(boxes[b]));
        if (cost < bestCost) {
          bestCost = cost;
          bestA = a;
          bestB = b;
        }
      }
    if (bestCost > 0 && boxes.size() <= most) break;
    boxes[bestA] = Union(boxes[bestA], boxes[bestB]);
    boxes.erase(boxes.begin() + std::ptrdiff_t(bestB));
  }
}

PixelRect PixelsOf(const Mat4& viewProjection, const Mat4& box, int width, int height) {
  Vec3 corners[8];
  Corners(box, corners);
  PixelBounds bounds(viewProjection, width, height);
  for (const Vec3& c : corners) bounds.Add(c);
  return bounds.Rect();
}

ShadowRoom ShadowRoomOf(const Mat4& lightViewProjection, const Mat4& box, float margin) {
  Vec3 corners[8];
  Corners(lightViewProjection * box, corners);
  ShadowRoom room{corners[0], corners[0]};
  for (const Vec3& c : corners) {
    room.low = glm::min(room.low, c);
    room.high = glm::max(room.high, c);
  }
  room.low -= Vec3(margin);
  room.high = Vec3(room.high.x + margin, room.high.y + margin, 1.0f);
  return room;
}

PixelRect ShadowedPixels(const Mat4& viewProjection, const Mat4& lightViewProjection, const ShadowRoom& room,
                         const Mat4& receiver, int width, int height) {
  // In the light's space the room is a box along the axes and the receiver
  // a turned one; their common part is bounded by the receiver's faces cut
  // to the room and the room's faces cut to the receiver.
  const Mat4 receiverInLight = lightViewProjection * receiver;
  Vec3 corners[8];
  Corners(receiverInLight, corners);
  Vec3 low = corners[0], high = corners[0];
  for (const Vec3& c : corners) {
    low = glm::min(low, c);
    high = glm::max(high, c);
  }
  if (glm::any(glm::lessThan(high, room.low)) || glm::any(glm::greaterThan(low, room.high))) return {};

  std::vector<HalfSpace> roomSides;
  for (int axis = 0; axis < 3; ++axis) {
    Vec3 n(0);
    n[axis] = 1;
    roomSides.push_back({n, room.high[axis]});
    roomSides.push_back({-n, -room.low[axis]});
  }
  std::vector<Vec3> inside;
  for (const Polygon& face : Faces(corners))
    for (const Vec3& p : ClipAll(face, roomSides)) inside.push_back(p);

  // The receiver's sides: its own coordinates stay within -1..1. A flat
  // receiver has no inside, and its faces already gave all of it.
  glm::mat3 linear(receiverInLight);
  if (std::fabs(glm::determinant(linear)) > 1e-12f) {
    Mat4 toReceiver = glm::inverse(receiverInLight);
    std::vector<HalfSpace> receiverSides;
    for (int axis = 0; axis < 3; ++axis) {
      Vec3 n(toReceiver[0][axis], toReceiver[1][axis], toReceiver[2][axis]);
      float offset = toReceiver[3][axis];
      receiverSides.push_back({n, 1 - offset});
      receiverSides.push_back({-n, 1 + offset});
    }
    Vec3 roomCorners[8];
    Corners(glm::translate(Mat4(1), (room.low + room.high) * 0.5f) * glm::scale(Mat4(1), (room.high - room.low) * 0.5f),
            roomCorners);
    for (const Polygon& face : Faces(roomCorners))
      for (const Vec3& p : ClipAll(face, receiverSides)) inside.push_back(p);
  }
  if (inside.empty()) return {};
  const Mat4 lightToWorld = glm::inverse(lightViewProjection);
  PixelBounds bounds(viewProjection, width, height);
  for (const Vec3& p : inside) bounds.Add(Vec3(lightToWorld * Vec4(p, 1)));
  return bounds.Rect();
}

}  // namespace engine
