#include "engine/kits/Fracture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/VirtualCamera.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kRoundSegments = 12;
constexpr float kGap = 0.004f;           // each fragment steps this far from the cut, so the cut shows
constexpr float kPartingSpeed = 0.05f;   // and, when it moves freely, drifts apart this fast
constexpr float kKeepFromEdge = 0.2f;    // cuts keep this share of the piece's width on each side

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
  std::vector<Vec3> clean;
  for (const Vec3& p : pts)
    if (clean.empty() || glm::length(p - clean.back()) > 1e-7f) clean.push_back(p);
  while (clean.size() > 1 && glm::length(clean.front() - clean.back()) <= 1e-7f) clean.pop_back();
  if (clean.size() < 3) return;
  Vec3 centroid(0);
  for (const Vec3& p : clean) centroid += p;
  centroid /= float(clean.size());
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
    if (rings[r].y <= 0) continue;
    std::vector<Vec3> cap;
    for (int i = 0; i < kRoundSegments; ++i) cap.push_back(at(rings[r], i));
    AddFace(part, cap, color);
  }
  return part;
}

float PartVolume(const FracturePart& part) {
  float v = 0;
  for (const auto& f : part.faces)
    for (size_t i = 1; i + 1 < f.points.size(); ++i)
      v += glm::dot(f.points[0], glm::cross(f.points[i], f.points[i + 1]));
  return v / 6.0f;
}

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

}  // namespace

FracturePart ConvexShapePart(const std::string& shape, const Vec3& size, const Color& color) {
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
      if (sp >= 0) f.points.push_back(p);
      if (sp <= 0) b.points.push_back(p);
      if (sp == 0) onPlane.push_back(p);
      if ((sp < 0 && sq > 0) || (sp > 0 && sq < 0)) {
        Vec3 x = p + (q - p) * (sp / (sp - sq));
        f.points.push_back(x);
        b.points.push_back(x);
        onPlane.push_back(x);
      }
    }
    if (f.points.size() >= 3) front.faces.push_back(std::move(f));
    if (b.points.size() >= 3) back.faces.push_back(std::move(b));
  }
  if (front.faces.empty() || back.faces.empty()) return;
  // The cut face: the points on the plane in order around their middle.
  std::vector<Vec3> cap;
  for (const Vec3& p : onPlane)
    if (std::none_of(cap.begin(), cap.end(), [&](const Vec3& c) { return glm::length(c - p) < 1e-6f; }))
      cap.push_back(p);
  if (cap.size() < 3) return;
  Vec3 mid(0);
  for (const Vec3& p : cap) mid += p;
  mid /= float(cap.size());
  Vec3 u = std::fabs(n.x) < 0.9f ? glm::normalize(glm::cross(n, Vec3(1, 0, 0))) : glm::normalize(glm::cross(n, Vec3(0, 1, 0)));
  Vec3 v = glm::cross(n, u);
  std::sort(cap.begin(), cap.end(), [&](const Vec3& a, const Vec3& b) {
    return std::atan2(glm::dot(a - mid, v), glm::dot(a - mid, u)) < std::atan2(glm::dot(b - mid, v), glm::dot(b - mid, u));
  });
  // Counter-clockwise around n faces out of the back piece.
  back.faces.push_back(FractureFace{cap, cutColor, true});
  std::reverse(cap.begin(), cap.end());
  front.faces.push_back(FractureFace{std::move(cap), cutColor, true});
}

float FractureMesh::Volume() const {
  float v = 0;
  for (const auto& p : parts) v += PartVolume(p);
  return v;
}

// ---- Fracture ----

void Fracture::OnDemolished(std::function<void(Fracture&)> listener) {
  if (listener) _listeners.push_back(std::move(listener));
}

bool Fracture::CanBeCut() const {
  return isActiveAndEnabled() && !IsDestroying() && !_demolished && demolitionType == kAtRunTime && _depth < depthLimit;
}

bool Fracture::MadeByStroke(const FractureBlade& blade) const {
  return _madeBy.Get() == &blade && _madeInStroke == blade.stroke() && blade.IsCutting();
}

void Fracture::Start() {
  if (initializationMode == kAtStart) Prepare();
}

void Fracture::Prepare() {
  if (_prepared) return;
  _prepared = true;
  _parts.clear();
  if (const auto* mesh = GetComponent<FractureMesh>()) {
    _parts = mesh->parts;
    return;
  }
  // The look of a designer's food: every shape drawn below it, in its local space.
  Mat4 toLocal = glm::inverse(transform().localToWorldMatrix());
  for (MeshRenderer* mr : gameObject().GetComponentsInChildren<MeshRenderer>()) {
    Color color = !mr->materials.empty() && mr->materials[0] ? mr->materials[0]->color : Color(1);
    FracturePart part = ConvexShapePart(mr->shape, mr->size, color);
    Mat4 m = toLocal * mr->transform().localToWorldMatrix() * glm::translate(Mat4(1), mr->offset);
    for (auto& f : part.faces)
      for (Vec3& p : f.points) p = Vec3(m * Vec4(p, 1));
    _parts.push_back(std::move(part));
  }
}

bool Fracture::Demolish(const Vec3& point, const Vec3& normal, const FractureBlade* blade) {
  if (_demolished || IsDestroying() || glm::length(normal) < 1e-6f) return false;
  Prepare();
  if (_parts.empty()) {
    Log::Warning("Fracture on " + transform().Path() + " has no shape to cut");
    return false;
  }
  Vec3 n = glm::normalize(normal);
  Mat4 toWorld = transform().localToWorldMatrix();
  std::vector<FracturePart> parts = _parts;
  float lo = 1e30f, hi = -1e30f;
  for (auto& part : parts)
    for (auto& f : part.faces)
      for (Vec3& p : f.points) {
        p = Vec3(toWorld * Vec4(p, 1));
        float d = glm::dot(p, n);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
  if (hi - lo < minimumSize) return false;
  float margin = kKeepFromEdge * (hi - lo);
  float offset = std::clamp(glm::dot(point, n), lo + margin, hi - margin);

  std::vector<FracturePart> sides[2];  // 0 in front of the plane, 1 behind
  float volumes[2] = {0, 0};
  for (const auto& part : parts) {
    FracturePart front, back;
    SplitPart(part, n, offset, CutColorOf(part, interiorColor), front, back);
    if (front.faces.empty() && back.faces.empty()) continue;
    if (!front.faces.empty()) {
      volumes[0] += std::fabs(PartVolume(front));
      sides[0].push_back(std::move(front));
    }
    if (!back.faces.empty()) {
      volumes[1] += std::fabs(PartVolume(back));
      sides[1].push_back(std::move(back));
    }
  }
  if (sides[0].empty() || sides[1].empty()) return false;

  Rigidbody* body = GetComponent<Rigidbody>();
  Collider* shape = GetComponent<Collider>();
  float mass = body ? body->mass : 0.2f;
  float total = std::max(volumes[0] + volumes[1], 1e-12f);
  // Each fragment's frame has its x axis across the cut, so its box fits the cut face.
  Vec3 up = transform().up();
  if (std::fabs(glm::dot(up, n)) > 0.99f) up = transform().forward();
  Vec3 y = glm::normalize(up - n * glm::dot(up, n));
  glm::mat3 frame(n, y, glm::cross(n, y));
  Quat rotation = glm::quat_cast(frame);
  Transform* parent = transform().parent();
  Vec3 parentScale = parent ? parent->lossyScale() : Vec3(1);

  _fragments.clear();
  for (int s = 0; s < 2; ++s) {
    Vec3 lo3(1e30f), hi3(-1e30f);
    for (const auto& part : sides[s])
      for (const auto& f : part.faces)
        for (const Vec3& p : f.points) {
          Vec3 q = glm::transpose(frame) * p;
          lo3 = glm::min(lo3, q);
          hi3 = glm::max(hi3, q);
        }
    Vec3 origin = frame * ((lo3 + hi3) * 0.5f);
    GameObject* go = world().CreateObject(gameObject().name + "_" + std::to_string(s + 1), parent);
    go->tag = gameObject().tag;
    go->layer = gameObject().layer;
    Transform& t = go->transform();
    for (int i = 0; i < 3; ++i) t.localScale[i] = std::fabs(parentScale[i]) > 1e-6f ? 1 / parentScale[i] : 1;
    t.SetRotation(rotation);
    t.SetPosition(origin + n * (s == 0 ? kGap : -kGap));

    auto* mesh = go->AddComponent<FractureMesh>();
    for (auto& part : sides[s]) {
      for (auto& f : part.faces)
        for (Vec3& p : f.points) p = glm::transpose(frame) * (p - origin);
      mesh->parts.push_back(part);
    }
    auto* box = go->AddComponent<BoxCollider>();
    box->size = glm::max(hi3 - lo3, Vec3(0.002f));
    if (shape) {
      box->friction = shape->friction;
      box->bounciness = shape->bounciness;
    }
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = std::max(0.005f, mass * volumes[s] / total);
    if (body) {
      rb->useGravity = body->useGravity;
      rb->isKinematic = body->isKinematic;
      rb->drag = body->drag;
      rb->angularDrag = body->angularDrag;
      rb->collisionDetectionMode = body->collisionDetectionMode;
      rb->velocity = body->velocity;
      rb->angularVelocity = body->angularVelocity;
    }
    // Small pieces look ahead so they never pass through what they fall on.
    if (rb->collisionDetectionMode == CollisionDetection::Discrete) rb->collisionDetectionMode = CollisionDetection::Continuous;
    if (!rb->isKinematic) rb->velocity += n * (s == 0 ? kPartingSpeed : -kPartingSpeed);

    auto* piece = go->AddComponent<Fracture>();
    piece->initializationMode = initializationMode;
    piece->demolitionType = demolitionType;
    piece->depthLimit = depthLimit;
    piece->interiorColor = interiorColor;
    piece->minimumSize = minimumSize;
    piece->_depth = _depth + 1;
    piece->_parts = mesh->parts;
    piece->_prepared = true;
    piece->_madeBy = Ref<FractureBlade>(const_cast<FractureBlade*>(blade));
    piece->_madeInStroke = blade ? blade->stroke() : -1;
    _fragments.emplace_back(piece);
  }
  _demolished = true;
  _contactPoint = point;
  auto listeners = _listeners;  // a listener may subscribe more
  for (auto& l : listeners) l(*this);
  world().Destroy(&gameObject());
  return true;
}

// ---- FractureBlade ----

bool FractureBlade::IsCutting() const {
  return isActiveAndEnabled() && (cutting || (whilePointerHeld && world().pointer().held));
}

Vec3 FractureBlade::CutNormal() const {
  if (const auto* box = GetComponent<BoxCollider>()) {
    Shape s = box->WorldShape();
    int thin = s.half.x <= s.half.y && s.half.x <= s.half.z ? 0 : (s.half.y <= s.half.z ? 1 : 2);
    return s.axes[thin];
  }
  return transform().right();
}

void FractureBlade::FixedUpdate() {
  bool now = IsCutting();
  if (now && !_wasCutting) ++_stroke;
  _wasCutting = now;
  if (!now) return;
  const Collider* edge = GetComponent<Collider>();
  if (!edge) return;
  world().physics().Overlap(*edge, _touching);
  if (_touching.empty()) return;
  Vec3 normal = CutNormal();
  std::vector<Ref<Collider>> hits(_touching.begin(), _touching.end());
  for (const auto& hit : hits) {
    if (!hit) continue;
    Fracture* food = hit->GetComponent<Fracture>();
    if (!food || !food->CanBeCut() || food->MadeByStroke(*this)) continue;
    Vec3 contact = hit->ClosestPoint(edge->ClosestPoint(hit->WorldCenter()));
    food->Demolish(contact, normal, this);
  }
}

void RegisterKitComponents() {
  ComponentRegistry::Add<Fracture>();
  ComponentRegistry::Add<FractureBlade>();
  ComponentRegistry::Add<VirtualCamera>();
}

}  // namespace engine
