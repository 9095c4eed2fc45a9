#include "engine/render/gl/ShapeMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// Segments around and along the round shapes.
struct Detail {
  int around, along;
};

Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback) {
  float len = glm::length(v);
  return len > 1e-8f ? v / len : fallback;
}

// A grid of rows x cols vertices, already in the mesh, becomes triangles.
void AddGrid(ShapeMeshData& m, uint32_t first, int rows, int cols) {
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < cols; ++c) {
      uint32_t a = first + uint32_t(r * cols + c), b = a + 1, d = a + uint32_t(cols), e = d + 1;
      m.indices.insert(m.indices.end(), {a, d, b, b, d, e});
    }
}

// A surface of revolution around y, given as a profile of rings: each ring
// has a radius factor (times the half extents in x and z), a height and
// the y part of the normal before scaling.
struct Ring {
  float radius;  // 0..1 of the half extents
  float y;
  // The normal before normalising: (normalRadial * cos / hx, normalY, normalRadial * sin / hz).
  float normalY;
  float normalRadial;
};

void AddRevolution(ShapeMeshData& m, const std::vector<Ring>& rings, float hx, float hz, const Detail& d) {
  uint32_t first = uint32_t(m.vertices.size());
  for (const Ring& ring : rings)
    for (int j = 0; j <= d.around; ++j) {
      float a = 2 * kPi * float(j) / d.around;
      float c = std::cos(a), s = std::sin(a);
      Vec3 p(hx * ring.radius * c, ring.y, hz * ring.radius * s);
      Vec3 n(ring.normalRadial * c / std::max(hx, 1e-6f), ring.normalY, ring.normalRadial * s / std::max(hz, 1e-6f));
      m.vertices.push_back({p, SafeNormalize(n, Vec3(0, ring.normalY >= 0 ? 1 : -1, 0))});
    }
  AddGrid(m, first, int(rings.size()), d.around + 1);
}

// A flat ellipse at height y facing up or down.
void AddCap(ShapeMeshData& m, float y, float hx, float hz, bool up, const Detail& d) {
  uint32_t centre = uint32_t(m.vertices.size());
  Vec3 n(0, up ? 1 : -1, 0);
  m.vertices.push_back({Vec3(0, y, 0), n});
  for (int j = 0; j <= d.around; ++j) {
    float a = 2 * kPi * float(j) / d.around;
    m.vertices.push_back({Vec3(hx * std::cos(a), y, hz * std::sin(a)), n});
  }
  for (int j = 0; j < d.around; ++j) m.indices.insert(m.indices.end(), {centre, centre + 1 + uint32_t(j), centre + 2 + uint32_t(j)});
}

void BuildSphere(ShapeMeshData& m, const Vec3& h, const Detail& d) {
  uint32_t first = uint32_t(m.vertices.size());
  for (int i = 0; i <= d.along; ++i) {
    float t = kPi * float(i) / d.along;
    for (int j = 0; j <= d.around; ++j) {
      float a = 2 * kPi * float(j) / d.around;
      Vec3 d(std::sin(t) * std::cos(a), std::cos(t), std::sin(t) * std::sin(a));
      m.vertices.push_back({d * h, SafeNormalize(d / glm::max(h, Vec3(1e-6f)), d)});
    }
  }
  AddGrid(m, first, d.along + 1, d.around + 1);
}

void BuildCylinder(ShapeMeshData& m, const Vec3& h, const Detail& d) {
  AddRevolution(m, {{1, h.y, 0, 1}, {1, -h.y, 0, 1}}, h.x, h.z, d);
  AddCap(m, h.y, h.x, h.z, true, d);
  AddCap(m, -h.y, h.x, h.z, false, d);
}

void BuildCone(ShapeMeshData& m, const Vec3& h, const Detail& d) {
  // The side's normal is the gradient of sqrt((x/hx)^2 + (z/hz)^2) - (hy - y) / (2 hy):
  // (cos / hx, 1 / (2 hy), sin / hz), the same along each line from base to tip.
  std::vector<Ring> rings;
  const int rows = 8;
  for (int i = 0; i <= rows; ++i) {
    float t = float(i) / rows;
    rings.push_back({1 - t, -h.y + 2 * h.y * t, 1 / std::max(2 * h.y, 1e-6f), 1});
  }
  AddRevolution(m, rings, h.x, h.z, d);
  AddCap(m, -h.y, h.x, h.z, false, d);
}

void BuildCapsule(ShapeMeshData& m, const Vec3& h, const Detail& d) {
  // Built upright along y, then turned so the rod runs along the longest side.
  int axis = h.y >= h.x && h.y >= h.z ? 1 : h.x >= h.z ? 0 : 2;
  float len = h[axis];
  float ca = axis == 0 ? h.y : h.x;  // cross half extents in the upright frame (x, z)
  float cb = axis == 2 ? h.y : h.z;
  float end = std::min({ca, cb, len});  // how far the round ends reach along the rod
  std::vector<Ring> rings;
  const int capRows = std::max(3, d.along / 3);
  for (int i = 0; i <= capRows; ++i) {  // top end, tip to equator
    float t = 0.5f * kPi * float(i) / capRows;
    rings.push_back({std::sin(t), len - end + end * std::cos(t), std::cos(t) / std::max(end, 1e-6f), std::sin(t)});
  }
  for (int i = capRows; i >= 0; --i) {  // bottom end, equator to tip
    float t = 0.5f * kPi * float(i) / capRows;
    rings.push_back({std::sin(t), -(len - end) - end * std::cos(t), -std::cos(t) / std::max(end, 1e-6f), std::sin(t)});
  }
  size_t first = m.vertices.size();
  AddRevolution(m, rings, ca, cb, d);
  for (size_t i = first; i < m.vertices.size(); ++i) {
    auto turn = [axis](Vec3 v) { return axis == 1 ? v : axis == 0 ? Vec3(v.y, v.x, v.z) : Vec3(v.x, v.z, v.y); };
    m.vertices[i].position = turn(m.vertices[i].position);
    m.vertices[i].normal = turn(m.vertices[i].normal);
  }
}

void BuildTorus(ShapeMeshData& m, const Vec3& h, const Detail& d) {
  float tube = std::min(h.y, 0.5f * std::min(h.x, h.z));
  float rx = std::max(h.x - tube, 1e-4f), rz = std::max(h.z - tube, 1e-4f);
  uint32_t first = uint32_t(m.vertices.size());
  for (int i = 0; i <= d.around; ++i) {
    float u = 2 * kPi * float(i) / d.around;
    Vec3 centre(rx * std::cos(u), 0, rz * std::sin(u));
    Vec3 out = SafeNormalize(Vec3(rz * std::cos(u), 0, rx * std::sin(u)), Vec3(1, 0, 0));
    for (int j = 0; j <= d.along; ++j) {
      float v = 2 * kPi * float(j) / d.along;
      Vec3 p = centre + out * (tube * std::cos(v)) + Vec3(0, h.y * std::sin(v), 0);
      Vec3 n = out * (std::cos(v) / std::max(tube, 1e-6f)) + Vec3(0, std::sin(v) / std::max(h.y, 1e-6f), 0);
      m.vertices.push_back({p, SafeNormalize(n, out)});
    }
  }
  AddGrid(m, first, d.around + 1, d.along + 1);
}

void BuildDisc(ShapeMeshData& m, const Vec3& h, const Detail& d) {
  AddCap(m, 0, h.x, h.z, true, d);
  m.twoSided = true;
}

void BuildQuad(ShapeMeshData& m, const Vec3& h) {
  Vec3 n(0, 0, -1);
  m.vertices = {{Vec3(-h.x, -h.y, 0), n}, {Vec3(h.x, -h.y, 0), n}, {Vec3(h.x, h.y, 0), n}, {Vec3(-h.x, h.y, 0), n}};
  m.indices = {0, 1, 2, 0, 2, 3};
  m.twoSided = true;
}

// A box whose edges and corners are rounded with a radius of a fraction of
// its thinnest side. Each face is a grid whose outer rows bend round the
// edge; positions come from the inner box plus the radius along the normal.
void BuildBox(ShapeMeshData& m, const Vec3& h) {
  float minSide = std::min({h.x, h.y, h.z});
  float r = std::min(0.35f * minSide, 0.03f);
  const int arc = r > 1e-5f ? 3 : 0;  // rows per rounded edge
  const int flat = 1;                 // rows across the flat middle
  Vec3 inner = h - Vec3(r);
  auto coords = [&](float hi) {
    std::vector<float> c;
    for (int k = arc; k >= 1; --k) c.push_back(-hi - r * std::tan(0.25f * kPi * float(k) / arc));
    for (int k = 0; k <= flat; ++k) c.push_back(-hi + 2 * hi * float(k) / flat);
    for (int k = 1; k <= arc; ++k) c.push_back(hi + r * std::tan(0.25f * kPi * float(k) / arc));
    return c;
  };
  for (int axis = 0; axis < 3; ++axis)
    for (int side = -1; side <= 1; side += 2) {
      int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      std::vector<float> us = coords(inner[ua]), vs = coords(inner[va]);
      uint32_t first = uint32_t(m.vertices.size());
      for (float v : vs)
        for (float u : us) {
          Vec3 p(0);
          p[axis] = float(side) * h[axis];
          p[ua] = u;
          p[va] = v;
          Vec3 face(0);
          face[axis] = float(side);
          if (r <= 1e-5f) {
            m.vertices.push_back({p, face});
            continue;
          }
          Vec3 core = glm::clamp(p, -inner, inner);
          Vec3 n = SafeNormalize(p - core, face);
          m.vertices.push_back({core + n * r, n});
        }
      AddGrid(m, first, int(vs.size()), int(us.size()));
    }
}

// Every triangle faces the way its vertex normals point (counter-clockwise
// seen from outside), whatever order the builders wrote it in.
void OrientTriangles(ShapeMeshData& m) {
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const ShapeVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
    Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(face, a.normal + b.normal + c.normal) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
  }
}

}  // namespace

bool IsKnownShape(const std::string& shape) {
  for (const char* s : {"box", "sphere", "capsule", "cylinder", "cone", "torus", "disc", "quad"})
    if (shape == s) return true;
  return false;
}

Vec3 ShapeProportions(const Vec3& size) {
  Vec3 s = glm::abs(size);
  float largest = std::max({s.x, s.y, s.z});
  if (!(largest > 0)) return Vec3(1);
  Vec3 q;
  for (int i = 0; i < 3; ++i)
    q[i] = s[i] <= 0 ? 0 : std::max(std::round(s[i] / largest * 64) / 64, 1.0f / 128);
  return q;
}

int SegmentsForPixels(float pixels) {
  // About one segment every eighteen pixels of outline, in steps: smooth
  // normals hide the facets, and every triangle counts on a software GL.
  for (int steps : {12, 16, 24, 32})
    if (pixels * 3.14159f / 18 <= float(steps)) return steps;
  return 48;
}

ShapeMeshData BuildShapeMesh(const std::string& shape, const Vec3& proportions, int segments) {
  Detail d{std::clamp(segments, 8, 96), 0};
  d.along = std::max(4, d.around / 2);
  ShapeMeshData m;
  Vec3 h = proportions * 0.5f;
  if (shape == "sphere") BuildSphere(m, h, d);
  else if (shape == "capsule") BuildCapsule(m, h, d);
  else if (shape == "cylinder") BuildCylinder(m, h, d);
  else if (shape == "cone") BuildCone(m, h, d);
  else if (shape == "torus") BuildTorus(m, h, d);
  else if (shape == "disc") BuildDisc(m, h, d);
  else if (shape == "quad") BuildQuad(m, h);
  else BuildBox(m, h);
  OrientTriangles(m);
  return m;
}

}  // namespace engine
