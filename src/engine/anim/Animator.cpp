#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "engine/anim/AnimController.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/AnimProperty.h"
#include "engine/ui/ClipPlayer.h"

namespace engine {

namespace {
constexpr float kReachArc = 0.2f;  // how high a reach arcs, in arm lengths
}  // namespace


namespace {

// More switches than this in one frame means states that hand over to each
// other at once forever (say two empty clips with exit times); the frame
// stops there and the next one goes on.
constexpr int kMaxSwitchesPerStep = 16;

bool IsBelow(const Transform& t, const Transform& ancestor) {
  for (const Transform* p = t.parent(); p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

// The rotation that turns direction `from` onto direction `to`.
Quat RotationBetween(const Vec3& from, const Vec3& to) { return glm::rotation(glm::normalize(from), glm::normalize(to)); }

// The content folder a scene file lies in: the nearest folder above it that
// holds build.json. The checker names the scene file first in `where`.
std::string ContentFolderOf(const std::string& where) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::path p = fs::path(where.substr(0, where.find(": "))).parent_path(); !p.empty(); p = p.parent_path()) {
    if (fs::exists(p / "build.json", ec)) return p.string();
    if (p == p.root_path()) break;
  }
  return "";
}

}  // namespace

struct Animator::Impl {
  AnimControllerRef controller;
  std::vector<float> values;  // per parameter; bools and triggers 0 or 1
  std::set<std::string> warned;

  int state = -1;
  double time = 0;     // playback seconds of the state's clip, loops not wrapped
  double seconds = 0;  // game seconds since the state was entered
  bool holdUntilEnd = false;  // entered through a transition that may not be interrupted
  bool entryEventsPending = false;
  // Counts state entries. An event handler that restarts the animator
  // (switching the character off and on) changes it, which tells the step
  // that was firing the events to stop.
  unsigned entries = 0;
  // Per state, per track: the object written, found on the state's first use.
  std::vector<std::vector<Ref<GameObject>>> trackTargets;
  std::vector<bool> trackTargetsFound;
  // A cross-fade into the current state: over its first `fade` seconds
  // each of its tracks blends from what was there when it was entered.
  struct FadeFrom {
    Quat rotation{1, 0, 0, 0};
    Vec3 position{0}, scale{1};
    float value = 0;  // a parameter or a blend shape
  };
  float fade = 0;
  std::vector<FadeFrom> fadeFrom;  // per track of the state's clip

  Vec3 ikPosition{0, 0, 0};
  Quat ikRotation{1, 0, 0, 0};
  float ikPositionWeight = 0;
  float ikRotationWeight = 0;
  // What the last IK solve wrote over the animated pose, to take it back
  // before the next frame when no clip writes those bones again.
  struct SolvedBone {
    Ref<Transform> bone;
    Quat animated;
    Quat solved;
  };
  std::vector<SolvedBone> solvedBones;

  const AnimState& Current() const { return controller->states[size_t(state)]; }
  float ClipLength() const { return Current().clip->length; }
  // How far the clip has played: 1 = once through.
  double NormalizedTime() const {
    float length = ClipLength();
    return length > 0 ? time / length : std::numeric_limits<double>::infinity();
  }
  void WarnOnce(const std::string& key, const std::string& text) {
    if (warned.insert(key).second) Log::Warning(text);
  }

  bool Holds(const AnimTransition& t) const {
    if (t.hasExitTime() && time + 1e-9 < double(t.exitTime) * ClipLength()) return false;
    for (const AnimCondition& c : t.conditions) {
      float v = values[size_t(c.parameter)];
      bool ok = false;
      switch (c.test) {
        case AnimCondition::Test::TriggerSet:
        case AnimCondition::Test::IsTrue: ok = v != 0; break;
        case AnimCondition::Test::IsFalse: ok = v == 0; break;
        case AnimCondition::Test::Equals: ok = v == c.value; break;
        case AnimCondition::Test::NotEquals: ok = v != c.value; break;
        case AnimCondition::Test::Greater: ok = v > c.value; break;
        case AnimCondition::Test::Less: ok = v < c.value; break;
      }
      if (!ok) return false;
    }
    return true;
  }

  // The first transition that may be taken now: "any" ones first, then the
  // current state's, each in file order.
  const AnimTransition* FindTransition() {
    if (holdUntilEnd) {
      if (NormalizedTime() < 1) return nullptr;
      holdUntilEnd = false;
    }
    for (const AnimTransition& t : controller->anyTransitions)
      if (t.to != state && Holds(t)) return &t;
    for (const AnimTransition& t : Current().transitions)
      if (Holds(t)) return &t;
    return nullptr;
  }

  // The earliest exit time after `from` and before `to` (playback seconds),
  // where the step pauses to look at the transitions; else `to`.
  double NextExitPoint(double from, double to) const {
    double length = ClipLength();
    if (length <= 0) return to;
    double stop = to;
    auto consider = [&](const AnimTransition& t) {
      if (!t.hasExitTime()) return;
      double at = double(t.exitTime) * length;
      if (at > from && at < stop) stop = at;
    };
    for (const AnimTransition& t : controller->anyTransitions) consider(t);
    for (const AnimTransition& t : Current().transitions) consider(t);
    return stop;
  }

  // The value slot of a parameter of the given type, or nullptr with one
  // warning per name. Without a controller (it failed to load, and said so)
  // the calls are quietly ignored.
  float* Slot(const Animator& owner, const std::string& name, AnimParamType type) {
    if (!controller) return nullptr;
    int i = controller->FindParameter(name);
    if (i >= 0 && controller->parameters[size_t(i)].type == type) return &values[size_t(i)];
    std::string what = i < 0 ? "no parameter \"" + name + "\""
                             : "\"" + name + "\" is " + AnimParamTypeName(controller->parameters[size_t(i)].type) + ", not " +
                                   AnimParamTypeName(type);
    WarnOnce("param:" + name, owner.transform().Path() + ": Animator: " + what + " (" + controller->file + ")");
    return nullptr;
  }
};

Animator::Animator() : _impl(std::make_unique<Impl>()) {}
Animator::~Animator() = default;

void Animator::Describe(ClassInfo<Animator>& c) {
  c.Field("controllerFile", &Animator::controllerFile).Field("speed", &Animator::speed)
      .Field("upperArm", &Animator::upperArm).Field("lowerArm", &Animator::lowerArm).Field("hand", &Animator::hand);
  c.Check([](const Animator& a, CheckReport& r) {
    if (a.speed < 0) r.Error("speed", "must be 0 or more");
    int bones = bool(a.upperArm) + bool(a.lowerArm) + bool(a.hand);
    if (bones != 0 && bones != 3) r.Error("upperArm", "the IK arm needs all of upperArm, lowerArm and hand, or none");
    if (bones == 3) {
      if (!IsBelow(a.lowerArm->transform(), a.upperArm->transform()))
        r.Error("lowerArm", "must be an object below upperArm, so that turning the shoulder moves the elbow");
      if (!IsBelow(a.hand->transform(), a.lowerArm->transform()))
        r.Error("hand", "must be an object below lowerArm, so that turning the elbow moves the hand");
    }
    if (a.controllerFile.empty()) {
      r.Error("controllerFile", "names no controller file");
      return;
    }
    std::string root = ContentFolderOf(r.where);
    if (root.empty()) {
      r.Warning("controllerFile", "no content folder found above the scene file; the controller was not checked");
      return;
    }
    Content content(root);
    std::string error;
    AnimControllerRef controller = LoadAnimController(content, a.controllerFile, error);
    if (!controller) {
      r.Error("controllerFile", error);
      return;
    }
    std::set<std::string> missing;
    for (const AnimState& s : controller->states)
      for (const AnimTrack& t : s.clip->tracks)
        if (!t.path.empty() && !a.transform().Find(t.path) && missing.insert(t.path).second)
          r.Warning("controllerFile", "the clip of state \"" + s.name + "\" (" + s.clipFile + ") animates \"" + t.path +
                                          "\", which is not below this object");
  });
}

// ---- parameters ----

void Animator::SetTrigger(const std::string& name) {
  if (float* v = _impl->Slot(*this, name, AnimParamType::Trigger)) *v = 1;
}
void Animator::ResetTrigger(const std::string& name) {
  if (float* v = _impl->Slot(*this, name, AnimParamType::Trigger)) *v = 0;
}
void Animator::SetBool(const std::string& name, bool value) {
  if (float* v = _impl->Slot(*this, name, AnimParamType::Bool)) *v = value ? 1.f : 0.f;
}
bool Animator::GetBool(const std::string& name) const {
  float* v = _impl->Slot(*this, name, AnimParamType::Bool);
  return v && *v != 0;
}
void Animator::SetInteger(const std::string& name, int value) {
  if (float* v = _impl->Slot(*this, name, AnimParamType::Int)) *v = float(value);
}
int Animator::GetInteger(const std::string& name) const {
  float* v = _impl->Slot(*this, name, AnimParamType::Int);
  return v ? int(*v) : 0;
}
void Animator::SetFloat(const std::string& name, float value) {
  if (float* v = _impl->Slot(*this, name, AnimParamType::Float)) *v = value;
}
float Animator::GetFloat(const std::string& name) const {
  float* v = _impl->Slot(*this, name, AnimParamType::Float);
  return v ? *v : 0;
}

std::string Animator::CurrentStateName(int layer) const {
  if (layer != 0 || !_impl->controller || _impl->state < 0) return "";
  return _impl->Current().name;
}

float Animator::stateTime() const { return float(_impl->seconds); }

void Animator::SetIKPosition(const Vec3& worldPosition) { _impl->ikPosition = worldPosition; }
void Animator::SetIKRotation(const Quat& worldRotation) { _impl->ikRotation = worldRotation; }
void Animator::SetIKPositionWeight(float weight) { _impl->ikPositionWeight = std::clamp(weight, 0.f, 1.f); }
void Animator::SetIKRotationWeight(float weight) { _impl->ikRotationWeight = std::clamp(weight, 0.f, 1.f); }

// ---- loading and lifecycle ----

bool Animator::LoadController(std::string& error) {
  Impl& m = *_impl;
  const unsigned entries = m.entries;
  m = Impl();
  m.entries = entries + 1;  // a step that was firing events stops there
  if (controllerFile.empty()) {
    error = "controllerFile: names no controller file";
    return false;
  }
  AnimControllerRef controller = LoadAnimController(world().content(), controllerFile, error);
  if (!controller) return false;
  m.controller = controller;
  for (const AnimParameter& p : controller->parameters) m.values.push_back(p.defaultValue);
  m.trackTargets.resize(controller->states.size());
  m.trackTargetsFound.resize(controller->states.size(), false);
  Restart();
  return true;
}

void Animator::Awake() {
  std::string error;
  if (!LoadController(error)) Log::Error(transform().Path() + ": Animator: " + error);
}

void Animator::OnEnable() {
  if (_impl->controller) Restart();
}

void Animator::Restart() {
  Impl& m = *_impl;
  // The default state's first events come with the next step, inside the
  // frame's animation phase like every other event.
  m.state = m.controller->defaultState;
  m.time = m.seconds = 0;
  m.holdUntilEnd = false;
  m.fade = 0;
  m.entryEventsPending = true;
  ++m.entries;
}

// ---- the step ----

// Calls an event's operation; false when the handler took the animator out
// of this step (restarted, switched off or destroyed it).
bool Animator::FireEvent(const AnimEvent& e) {
  Impl& m = *_impl;
  unsigned entries = m.entries;
  AnimControllerRef keep = m.controller;
  Transform* target = e.path.empty() ? &transform() : transform().Find(e.path);
  if (!target) {
    m.WarnOnce("event:" + e.path, transform().Path() + ": Animator: clip of state \"" + m.Current().name +
                                      "\" calls " + e.className + "." + e.operation + " on \"" + e.path +
                                      "\", which is not below this object");
    return true;
  }
  CallBinding{Ref<GameObject>(&target->gameObject()), e.className, e.operation}.Invoke();
  return m.entries == entries && m.controller == keep && isActiveAndEnabled() && !IsDestroying();
}

bool Animator::FireEntryEvents() {
  for (const AnimEvent& e : _impl->Current().events)
    if (e.time <= 0 && !FireEvent(e)) return false;
  return true;
}

// Fires the events that playback passes going from `from` to `to`. A
// looping clip's events come again on every loop; an event at the start of
// a loop belongs to the loop it starts.
bool Animator::FireEvents(double from, double to) {
  const AnimState& s = _impl->Current();
  if (s.events.empty()) return true;
  const double length = s.clip->length;
  if (!s.clip->loop || length <= 0) {
    for (const AnimEvent& e : s.events)
      if (e.time > 0 && e.time > from && e.time <= to && !FireEvent(e)) return false;
    return true;
  }
  for (double loop = std::floor(from / length); loop * length <= to; ++loop) {
    const double base = loop * length;
    for (const AnimEvent& e : s.events) {
      const double at = base + e.time;
      bool passed = e.time <= 0 ? loop >= 1 && at >= from && at < to : at > from && at <= to;
      if (passed && !FireEvent(e)) return false;
    }
  }
  return true;
}

bool Animator::TakeTransitions(int& switches) {
  Impl& m = *_impl;
  while (const AnimTransition* t = m.FindTransition()) {
    if (++switches > kMaxSwitchesPerStep) {
      m.WarnOnce("loop", transform().Path() + ": Animator: states of " + m.controller->file +
                             " hand over to each other without end; check their exit times");
      return false;
    }
    for (const AnimCondition& c : t->conditions)
      if (m.controller->parameters[size_t(c.parameter)].type == AnimParamType::Trigger)
        m.values[size_t(c.parameter)] = 0;
    m.state = t->to;
    m.time = m.seconds = 0;
    m.holdUntilEnd = !t->interruptible;
    m.fade = t->fade;
    if (m.fade > 0) CaptureFadeFrom();
    ++m.entries;
    if (!FireEntryEvents()) return false;
  }
  return true;
}

void Animator::ApplyPose() {
  Impl& m = *_impl;
  const AnimState& s = m.Current();
  const AnimClip& clip = *s.clip;
  float at = float(m.time);
  if (clip.length > 0) at = clip.loop ? float(std::fmod(m.time, double(clip.length))) : std::min(at, clip.length);
  const auto& targets = TrackTargets();
  // Part way into a cross-fade, smoothly from the old pose to the clip's.
  float w = 1;
  if (m.fade > 0 && m.seconds < m.fade) {
    const float f = float(m.seconds / m.fade);
    w = f * f * (3 - 2 * f);
  } else {
    m.fade = 0;
  }
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const AnimTrack& track = clip.tracks[i];
    const AnimTrackTarget& target = s.targets[i];
    Vec4 v = SampleTrack(track, at, target.property && target.property->stepped);
    const Impl::FadeFrom* from = w < 1 && i < m.fadeFrom.size() ? &m.fadeFrom[i] : nullptr;
    if (target.kind != AnimTrackTarget::Kind::Property && from) v.x = glm::mix(from->value, v.x, w);
    if (target.kind == AnimTrackTarget::Kind::Parameter) {
      m.values[size_t(target.index)] = v.x;
      continue;
    }
    GameObject* go = targets[i].Get();
    if (!go) continue;
    if (target.kind == AnimTrackTarget::Kind::BlendShape) {
      if (auto* mesh = go->GetComponent<SkinnedMesh>()) mesh->SetBlendShapeWeight(target.index, v.x);
      else
        m.WarnOnce("mesh:" + track.path, transform().Path() + ": Animator: \"" + track.path + "\" has no SkinnedMesh for " +
                                             track.property);
      continue;
    }
    if (!target.property) continue;
    target.property->Apply(*go, v);
    if (!from) continue;
    Transform& t = go->transform();
    using Pose = AnimProperty::Pose;
    if (target.property->pose == Pose::LocalRotation) t.localRotation = glm::slerp(from->rotation, t.localRotation, w);
    else if (target.property->pose == Pose::LocalPosition) t.localPosition = glm::mix(from->position, t.localPosition, w);
    else if (target.property->pose == Pose::LocalScale) t.localScale = glm::mix(from->scale, t.localScale, w);
  }
}

const std::vector<Ref<GameObject>>& Animator::TrackTargets() {
  Impl& m = *_impl;
  const AnimState& s = m.Current();
  auto& targets = m.trackTargets[size_t(m.state)];
  if (m.trackTargetsFound[size_t(m.state)]) return targets;
  m.trackTargetsFound[size_t(m.state)] = true;
  for (const AnimTrack& track : s.clip->tracks) {
    Transform* t = track.path.empty() ? &transform() : transform().Find(track.path);
    if (!t)
      m.WarnOnce("path:" + track.path, transform().Path() + ": Animator: clip of state \"" + s.name + "\" (" +
                                           s.clipFile + ") animates \"" + track.path +
                                           "\", which is not below this object");
    targets.push_back(Ref<GameObject>(t ? &t->gameObject() : nullptr));
  }
  return targets;
}

void Animator::CaptureFadeFrom() {
  Impl& m = *_impl;
  const AnimState& s = m.Current();
  const auto& targets = TrackTargets();
  m.fadeFrom.assign(s.clip->tracks.size(), Impl::FadeFrom{});
  for (size_t i = 0; i < s.clip->tracks.size(); ++i) {
    const AnimTrackTarget& target = s.targets[i];
    Impl::FadeFrom& from = m.fadeFrom[i];
    if (target.kind == AnimTrackTarget::Kind::Parameter) {
      from.value = m.values[size_t(target.index)];
      continue;
    }
    GameObject* go = targets[i].Get();
    if (!go) continue;
    if (target.kind == AnimTrackTarget::Kind::BlendShape) {
      if (auto* mesh = go->GetComponent<SkinnedMesh>()) from.value = mesh->GetBlendShapeWeight(target.index);
      continue;
    }
    from.rotation = go->transform().localRotation;
    from.position = go->transform().localPosition;
    from.scale = go->transform().localScale;
  }
}

void Animator::AnimationStep(float deltaTime) {
  Impl& m = *_impl;
  if (!m.controller || m.state < 0) return;
  // The frame's events see the pose as it was last drawn, reach included:
  // the hand closes on a food where the player saw it. Only then does last
  // frame's IK give way to the clips.
  const bool played = PlayClips(deltaTime);
  TakeBackIK();
  if (!played) return;
  ApplyPose();
  if (isActiveAndEnabled()) SolveIK();
}

// Puts back the animated pose under last frame's IK, where no clip has
// written the bones since.
void Animator::TakeBackIK() {
  Impl& m = *_impl;
  for (const auto& b : m.solvedBones)
    if (b.bone && b.bone->localRotation == b.solved) b.bone->localRotation = b.animated;
  m.solvedBones.clear();
}

// Plays the frame's time: events and transitions. False when a handler took
// the animator out of this step.
bool Animator::PlayClips(float deltaTime) {
  Impl& m = *_impl;
  if (m.entryEventsPending) {
    m.entryEventsPending = false;
    if (!FireEntryEvents()) return false;
  }
  int switches = 0;
  if (!TakeTransitions(switches)) return false;
  // Play the frame's time, pausing at exit times to switch states there, so
  // that the next state gets the rest of the frame.
  const double animatorSpeed = std::max(0.0f, speed);
  double left = deltaTime;
  while (left > 0) {
    const double rate = animatorSpeed * m.Current().speed;
    if (rate <= 0) {
      m.seconds += left;
      break;
    }
    const double to = m.time + left * rate;
    const double stop = m.NextExitPoint(m.time, to);
    if (!FireEvents(m.time, stop)) return false;
    const double used = stop < to ? (stop - m.time) / rate : left;
    left -= used;
    m.seconds += used;
    m.time = stop;
    if (!TakeTransitions(switches)) return false;
  }
  return true;
}

// ---- the IK pass ----

void Animator::SolveIK() {
  Impl& m = *_impl;
  std::vector<Component*> listeners;
  for (const auto& c : gameObject().components())
    if (dynamic_cast<IKListener*>(c.get())) listeners.push_back(c.get());
  for (Component* c : listeners)
    if (c->enabled() && !c->IsDestroying()) dynamic_cast<IKListener*>(c)->OnAnimatorIK(0);

  const float positionWeight = m.ikPositionWeight;
  const float rotationWeight = m.ikRotationWeight;
  // Goals last one frame: whoever wants the reach sets it again next frame.
  m.ikPositionWeight = m.ikRotationWeight = 0;
  if (positionWeight <= 0 && rotationWeight <= 0) return;
  if (!upperArm || !lowerArm || !hand) {
    m.WarnOnce("ik", transform().Path() + ": Animator: an IK goal was set but upperArm, lowerArm or hand is missing");
    return;
  }
  Transform& upper = upperArm->transform();
  Transform& lower = lowerArm->transform();
  Transform& wrist = hand->transform();
  m.solvedBones = {{&upper, upper.localRotation, {}}, {&lower, lower.localRotation, {}}, {&wrist, wrist.localRotation, {}}};

  const Quat animatedHand = wrist.rotation();
  if (positionWeight > 0) {
    const Vec3 shoulder = upper.position();
    const Vec3 elbow = lower.position();
    const Vec3 palm = wrist.position();
    const float upperLength = glm::length(elbow - shoulder);
    const float lowerLength = glm::length(palm - elbow);
    // Part of the weight takes the hand part of the way from where the clip
    // has it to the goal, so that a reach fading in or out moves the hand
    // along one path, and not along whatever a mix of the two arm poses
    // would sweep. The path arcs up (a fifth of the arm's length at its
    // middle), so that the hand and forearm go over the foods between.
    const float arc = kReachArc * (upperLength + lowerLength) * 4 * positionWeight * (1 - positionWeight);
    const Vec3 goal = glm::mix(palm, m.ikPosition, positionWeight) + transform().up() * arc;
    const Vec3 toGoal = goal - shoulder;
    const float distance = glm::length(toGoal);
    if (upperLength > 1e-5f && lowerLength > 1e-5f && distance > 1e-5f) {
      const Vec3 along = toGoal / distance;
      // Out of reach: the arm points straight at the goal, as far as it goes.
      // Too close: as folded as the bones allow.
      const float reach = std::clamp(distance, std::fabs(upperLength - lowerLength) + 1e-4f, upperLength + lowerLength);
      // The elbow bends down and back, away from where the hand goes, the
      // way an arm reaching over a table does. "Back" is taken from the
      // reach itself, so it does not matter which way the character was built.
      const Vec3 up = transform().up();
      Vec3 across = along - up * glm::dot(along, up);
      Vec3 pole = glm::length(across) > 1e-4f ? -up - glm::normalize(across) : -up;
      Vec3 bend = pole - along * glm::dot(pole, along);
      if (glm::length(bend) < 1e-4f) bend = transform().right() - along * glm::dot(transform().right(), along);
      bend = glm::normalize(bend);
      // A part weight keeps that much of the clip's own bend, so that the
      // elbow does not jump when a reach starts or ends.
      const Vec3 clipBend = (elbow - shoulder) - along * glm::dot(elbow - shoulder, along);
      if (positionWeight < 1 && glm::length(clipBend) > 1e-4f) {
        const Vec3 mixed = glm::mix(glm::normalize(clipBend), bend, positionWeight);
        if (glm::length(mixed) > 1e-4f) bend = glm::normalize(mixed);
      }
      // The triangle shoulder-elbow-hand by the law of cosines.
      const float cosShoulder = std::clamp(
          (upperLength * upperLength + reach * reach - lowerLength * lowerLength) / (2 * upperLength * reach), -1.f, 1.f);
      const float sinShoulder = std::sqrt(1 - cosShoulder * cosShoulder);
      const Vec3 newElbow = shoulder + upperLength * (cosShoulder * along + sinShoulder * bend);
      upper.SetRotation(RotationBetween(elbow - shoulder, newElbow - shoulder) * upper.rotation());
      const Vec3 elbowNow = lower.position();
      lower.SetRotation(RotationBetween(wrist.position() - elbowNow, shoulder + along * reach - elbowNow) * lower.rotation());
    }
  }
  // The hand turns from the clip's turn in the world towards the goal's,
  // whatever the reach did to the arm above it.
  if (rotationWeight > 0) wrist.SetRotation(glm::slerp(animatedHand, m.ikRotation, rotationWeight));
  m.solvedBones[0].solved = upper.localRotation;
  m.solvedBones[1].solved = lower.localRotation;
  m.solvedBones[2].solved = wrist.localRotation;
}

void RegisterAnimComponents() { ComponentRegistry::Add<Animator>(); }

}  // namespace engine
