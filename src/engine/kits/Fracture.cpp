#include "engine/kits/Fracture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/VirtualCamera.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace {
// Each fragment steps away from the cut, so the cut shows, and when it moves
// freely drifts apart: at least these, more for a larger piece (a share of
// its width across the cut).
constexpr float kGap = 0.004f, kGapShare = 0.03f;
constexpr float kPartingSpeed = 0.05f, kPartingShare = 0.5f;  // per second
constexpr float kKeepFromEdge = 0.2f;    // cuts keep this share of the piece's width on each side
}  // namespace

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
  _parts = ConvexPartsOf(gameObject());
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
  const float gap = std::max(kGap, kGapShare * (hi - lo));
  const float parting = std::max(kPartingSpeed, kPartingShare * (hi - lo));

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
  // Each fragment keeps the food's own scale, so that whatever later sizes
  // the pieces by their scale (the pan shrinks them a little) sizes them
  // as it would the food; their shapes are in the food's units.
  const Vec3 ownScale = transform().localScale;
  const float unit = std::max(std::fabs(transform().lossyScale().x), 1e-6f);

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
    t.localScale = ownScale;
    t.SetRotation(rotation);
    t.SetPosition(origin + n * (s == 0 ? gap : -gap));

    auto* mesh = go->AddComponent<FractureMesh>();
    for (auto& part : sides[s]) {
      for (auto& f : part.faces)
        for (Vec3& p : f.points) p = glm::transpose(frame) * (p - origin) / unit;
      mesh->parts.push_back(part);
    }
    auto* box = go->AddComponent<BoxCollider>();
    // The box around a piece cut more than once holds empty corners; shrunk
    // to the piece's own volume, neighbouring pieces' boxes do not overlap
    // where the pieces themselves do not.
    Vec3 extent = glm::max(hi3 - lo3, Vec3(0.002f));
    float fill = std::clamp(volumes[s] / (extent.x * extent.y * extent.z), 0.05f, 1.0f);
    box->size = extent * std::cbrt(fill) / unit;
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
    if (!rb->isKinematic) rb->velocity += n * (s == 0 ? parting : -parting);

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
  // Most steps of a stroke the blade lies among pieces it may not cut (cut
  // by this stroke, or too small to cut again). So it first asks only for
  // the foods it may cut: their check is far cheaper than working out the
  // shapes and testing them against the blade's. When none touches it, the cutting below,
  // which checks each touching food in this same state, would cut nothing.
  // When one does, the full list is asked for (nothing has changed yet) and
  // the foods are cut in its order, each checked as it comes, as a cut may
  // change what the next one may do.
  Physics& physics = world().Service<Physics>();
  physics.Overlap(*edge, _touching, [this](const Collider& c) {
    const Fracture* food = c.GetComponent<Fracture>();
    return food && food->CanBeCut() && !food->MadeByStroke(*this);
  });
  if (_touching.empty()) return;
  physics.Overlap(*edge, _touching);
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
