/*
 * Draws the scene's mesh renderers in software into a small picture that records, per pixel, the
 * nearest owner and, per owner, the pixels it covers. ShapeOf turns a renderer into world-space
 * points, the constructor projects and fills its triangles, and Area, HiddenBy and SeenAt only
 * read the result, so a picture shows the world as it was when built. ScreenExtentOf and
 * WorldBoxOf measure the same shapes without filling pixels.
 */
#include "ScenePicture.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/ShapeMesh.h"

namespace test {

using engine::Vec3;

namespace {

Vec3 ColumnLengths(const engine::Mat4& m) {
  return Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
}

// The shape of a renderer as the renderer draws it: the mesh of its
// proportions, stretched to its size around its offset, in world space.
struct WorldShape {
  engine::ShapeMeshData mesh;
  std::vector<Vec3> points;
};

// On false, out keeps what it held before, so callers must skip the renderer.
bool ShapeOf(const engine::MeshRenderer& mr, int segments, WorldShape& out) {
  const engine::Mat4 toWorld = mr.transform().localToWorldMatrix();
  const Vec3 extent = glm::abs(mr.size) * ColumnLengths(toWorld);
  const bool flat = mr.shape == "disc" || mr.shape == "quad";
  if (!flat && std::min({extent.x, extent.y, extent.z}) < 1e-6f) return false;  // scaled away
  const Vec3 proportions = engine::ShapeProportions(extent);
  out.mesh = engine::BuildShapeMesh(mr.shape, proportions, segments);
  out.points.clear();
  for (const auto& v : out.mesh.vertices) {
    Vec3 local = mr.offset;
    // Dividing by the proportion undoes the mesh's own stretch: a vertex at 0.25 with proportion
    // 0.5 and size 2 lands 1 from the offset. A proportion of 0 adds nothing, which avoids a
    // division by zero.
    for (int i = 0; i < 3; ++i) local[i] += proportions[i] > 0 ? v.position[i] * mr.size[i] / proportions[i] : 0;
    out.points.push_back(Vec3(toWorld * engine::Vec4(local, 1)));
  }
  return true;
}

bool Drawn(const engine::MeshRenderer* mr) { return mr && !mr->IsDestroying() && mr->isActiveAndEnabled(); }

}  // namespace

// ownerOf gives each renderer a number; a negative one gets no cover mask but still hides what
// lies behind it. Without a main camera the picture stays empty.
ScenePicture::ScenePicture(engine::World& world, const OwnerOf& ownerOf, float scale)
    : _scale(scale),
      _width(int(engine::kScreenWidth * scale)),
      _height(int(engine::kScreenHeight * scale)),
      _nearness(size_t(_width * _height), 0.0f),
      _front(size_t(_width * _height), -1) {
  engine::Camera* camera = engine::Camera::Main(world);
  if (!camera) return;
  WorldShape shape;
  for (engine::Component* c : world.components()) {
    auto* mr = dynamic_cast<engine::MeshRenderer*>(c);
    if (!Drawn(mr) || !ShapeOf(*mr, 16, shape)) continue;
    const engine::ShapeMeshData& mesh = shape.mesh;
    const int owner = ownerOf(mr->transform());
    std::vector<bool>* covers = nullptr;
    if (owner >= 0) {
      auto& mask = _covers[owner];
      if (mask.empty()) mask.assign(_nearness.size(), false);
      covers = &mask;
    }
    std::vector<Vec3> screen;  // x, y in picture pixels, z the distance from the camera
    screen.reserve(shape.points.size());
    for (const Vec3& p : shape.points) {
      Vec3 s = camera->WorldToScreenPoint(p);
      screen.push_back(Vec3(s.x * scale, s.y * scale, s.z));
    }
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      const Vec3& a = screen[mesh.indices[t]];
      const Vec3& b = screen[mesh.indices[t + 1]];
      const Vec3& d = screen[mesh.indices[t + 2]];
      // A triangle with a corner before the near plane is left out whole, not clipped.
      if (a.z < camera->nearClip || b.z < camera->nearClip || d.z < camera->nearClip) continue;
      const float area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
      if (std::fabs(area) < 1e-9f) continue;
      const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, d.x}))));
      const int x1 = std::min(_width - 1, int(std::ceil(std::max({a.x, b.x, d.x}))));
      const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, d.y}))));
      const int y1 = std::min(_height - 1, int(std::ceil(std::max({a.y, b.y, d.y}))));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          // Pixel centres inside the triangle, either winding.
          const float px = float(x) + 0.5f, py = float(y) + 0.5f;
          // Weights of the corners, each a partial area over the whole; dividing by the signed
          // area makes either winding give positive weights inside. For corners (0, 0), (4, 0),
          // (0, 4) and the centre (0.5, 0.5) the area is 16 and the weights are 0.75, 0.125 and
          // 0.125.
          const float wa = ((b.x - px) * (d.y - py) - (b.y - py) * (d.x - px)) / area;
          const float wb = ((d.x - px) * (a.y - py) - (d.y - py) * (a.x - px)) / area;
          const float wd = 1 - wa - wb;
          if (wa < 0 || wb < 0 || wd < 0) continue;
          const size_t i = size_t(y * _width + x);
          const float nearness = wa / a.z + wb / b.z + wd / d.z;  // 1/z runs straight across the screen
          // Set before the depth test, so the mask also holds the pixels where something nearer is
          // in front; HiddenBy relies on this.
          if (covers) (*covers)[i] = true;
          if (nearness > _nearness[i]) {
            _nearness[i] = nearness;
            _front[i] = owner;
          }
        }
    }
  }
}

int ScenePicture::Area(int owner) const {
  auto it = _covers.find(owner);
  return it == _covers.end() ? 0 : int(std::count(it->second.begin(), it->second.end(), true));
}

// Counts the pixels the owner covers without being in front there. An empty list accepts whatever
// is in front, a negative owner included.
int ScenePicture::HiddenBy(int owner, const std::vector<int>& by) const {
  auto it = _covers.find(owner);
  if (it == _covers.end()) return 0;
  int hidden = 0;
  for (size_t i = 0; i < it->second.size(); ++i) {
    if (!it->second[i] || _front[i] == owner) continue;
    if (by.empty() || std::find(by.begin(), by.end(), _front[i]) != by.end()) ++hidden;
  }
  return hidden;
}

int ScenePicture::Pixel(float x, float y) const {
  const int px = int(x * _scale), py = int(y * _scale);
  if (px < 0 || py < 0 || px >= _width || py >= _height) return -1;
  return py * _width + px;
}

// -1 means a point outside the picture as well as a pixel nothing was drawn on.
int ScenePicture::SeenAt(float x, float y) const {
  const int i = Pixel(x, y);
  return i < 0 ? -1 : _front[size_t(i)];
}

ScreenExtent ScreenExtentOf(engine::World& world, const engine::Transform& root) {
  ScreenExtent e;
  engine::Camera* camera = engine::Camera::Main(world);
  if (!camera) return e;
  WorldShape shape;
  for (auto* mr : root.gameObject().GetComponentsInChildren<engine::MeshRenderer>()) {
    if (!Drawn(mr) || !ShapeOf(*mr, 8, shape)) continue;
    for (const Vec3& p : shape.points) {
      const Vec3 s = camera->WorldToScreenPoint(p);
      e.low = glm::min(e.low, engine::Vec2(s));
      e.high = glm::max(e.high, engine::Vec2(s));
      // The largest overshoot past the four edges: x at -30 gives 30 if no other edge is passed by
      // more.
      const float out = std::max({-s.x, s.x - engine::kScreenWidth, -s.y, s.y - engine::kScreenHeight});
      if (out > e.outside) {
        e.outside = out;
        e.outermost = mr->transform().Path();
      }
    }
  }
  return e;
}

// With nothing drawn at or below root, the box keeps its initial values.
WorldBox WorldBoxOf(const engine::Transform& root) {
  WorldBox box;
  WorldShape shape;
  for (auto* mr : root.gameObject().GetComponentsInChildren<engine::MeshRenderer>()) {
    if (!Drawn(mr) || !ShapeOf(*mr, 8, shape)) continue;
    for (const Vec3& p : shape.points) {
      box.low = glm::min(box.low, p);
      box.high = glm::max(box.high, p);
    }
  }
  return box;
}

}  // namespace test
