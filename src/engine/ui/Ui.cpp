/*
 * Runs the on-screen controls: finding what a press lands on, following drags and playing
 * keyframed clips. UiInput::PointerDown asks PressableAt for the topmost element and keeps the
 * chosen button and pointer events in two file-wide references until PointerUp takes them back.
 * Hit tests share DrawnHalfSize, while walks up the parents give an element its canvas and group
 * state. AnimationStep advances a clip, writing its pose and firing the events passed. Bindings
 * and events may change the very object that calls them, so binding lists are copied and release
 * state is cleared first.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/AnimProperty.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiInput.h"

namespace engine {

// ---- canvas helpers ----

Canvas* CanvasOf(const GameObject& go) {
  for (const Transform* t = &go.transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) return c;
  return nullptr;
}

namespace {

// The enabled groups of an object and of every object above it, nearest
// first (asked for every shown element every frame: no list is made).
template <class F>
void ForEachGroupAbove(const GameObject& go, F&& fn) {
  // Starts at the object itself, so a group on the element counts too. A false from fn ends the
  // whole climb, not just this object's components.
  for (const Transform* t = &go.transform(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (IsComponentOf<CanvasGroup>(*c) && c->enabled())
        if (!fn(static_cast<const CanvasGroup&>(*c))) return;
}

}  // namespace

float GroupAlpha(const GameObject& go) {
  float a = 1;
  ForEachGroupAbove(go, [&](const CanvasGroup& g) {
    // Alphas multiply: 0.5 below a parent group of 0.8 gives 0.4, and an element without groups
    // stays at 1.
    a *= g.alpha;
    return true;
  });
  return a;
}

bool GroupInteractable(const GameObject& go) {
  bool interactable = true;
  ForEachGroupAbove(go, [&](const CanvasGroup& g) {
    // Overwriting is enough, because the walk stops at the first group that refuses.
    interactable = g.interactable && g.blocksRaycasts;
    return interactable;
  });
  return interactable;
}

// ---- button and slider ----

Vec2 DrawnHalfSize(const Component& c, Vec2 s) {
  // One side at zero or below discards both: (0, 40) beside a 100x100 image counts as 100x100,
  // which a scale of 0.5 turns into a half size of (25, 25).
  if (s.x <= 0 || s.y <= 0)
    if (const Image* img = c.GetComponent<Image>()) s = img->size;
  Vec3 scale = c.transform().lossyScale();
  return Vec2(std::fabs(s.x * scale.x) * 0.5f, std::fabs(s.y * scale.y) * 0.5f);
}

// An element shrunk to nothing, as a button is before its clip grows it in,
// shows nothing and takes no press.
static bool ElementContains(const Component& c, Vec2 s, const Vec2& p) {
  Vec2 half = DrawnHalfSize(c, s);
  if (half.x <= 0 || half.y <= 0) return false;
  Vec3 at = c.transform().position();
  return p.x >= at.x - half.x && p.x <= at.x + half.x && p.y >= at.y - half.y && p.y <= at.y + half.y;
}

bool Button::Contains(const Vec2& p) const { return ElementContains(*this, size, p); }

void Button::Click() {
  auto bindings = onClick;  // a binding may change this button
  for (const auto& b : bindings) b.Invoke();
}

float Slider::Clamp(float v) const {
  // The ends may come in reverse order, and std::clamp is undefined when its low bound exceeds its
  // high one.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  return std::clamp(v, lo, hi);
}

float Slider::normalizedValue() const {
  // Avoids dividing by zero on an empty range. With reversed ends the signs cancel: from 10 to 0,
  // a value of 4 gives -6 / -10 = 0.6.
  if (maxValue == minValue) return 0;
  return (value() - minValue) / (maxValue - minValue);
}

// ---- pointer events ----

bool PointerEvents::Contains(const Vec2& p) const { return ElementContains(*this, size, p); }

static void InvokeAll(std::vector<CallBinding> bindings) {  // a copy: a binding may change the list
  for (const auto& b : bindings) b.Invoke();
}

void PointerEvents::PointerDown(const Vec2& point) {
  _pressed = true;
  _dragging = false;
  _pressedAt = _last = point;
  InvokeAll(onPointerDown);
}

void PointerEvents::Update() {
  if (!_pressed || !world().pointer().held) return;
  Vec2 p = world().pointer().position;
  // A move of (3, 4) has length 5 and so meets the default threshold; onDrag is then called in
  // this same frame, as _last still holds the press point. Moving back does not end the drag.
  if (!_dragging && glm::length(p - _pressedAt) >= dragThreshold) _dragging = true;
  if (_dragging && p != _last) {
    _last = p;
    InvokeAll(onDrag);
  }
}

void PointerEvents::PointerUp(const Vec2&) {
  if (!_pressed) return;
  // Kept aside because the flags are cleared before the bindings run, which therefore see the
  // press as over.
  bool wasDragging = _dragging;
  _pressed = _dragging = false;
  InvokeAll(onPointerUp);
  if (wasDragging) InvokeAll(onEndDrag);
}

// An element switched off during a press forgets it, so the later release calls nothing.
void PointerEvents::OnDisable() { _pressed = _dragging = false; }

// ---- presses ----

namespace {
// What the current press landed on. There is one pair for the whole program, so a new press
// replaces the last, whichever world it is in.
Ref<Button> g_pressed;
Ref<PointerEvents> g_pressedEvents;
}  // namespace

// Later elements of the same canvas order draw over earlier ones.
Component* UiInput::PressableAt(World& world, const Vec2& point) {
  // The buttons and the other pointer-taking elements under the point, in
  // the order the world took them in.
  std::vector<Component*> under;
  auto take = [&](Component* c, bool interactable, bool contains) {
    if (interactable && contains) under.push_back(c);
  };
  for (Component* c : world.ComponentsOf(InfoOf<Button>()))
    if (c && c->isActiveAndEnabled() && !c->IsDestroying())
      take(c, static_cast<Button*>(c)->interactable, static_cast<Button*>(c)->Contains(point));
  for (Component* c : world.ComponentsOf(InfoOf<PointerEvents>()))
    if (c && c->isActiveAndEnabled() && !c->IsDestroying())
      take(c, static_cast<PointerEvents*>(c)->interactable, static_cast<PointerEvents*>(c)->Contains(point));
  // Merges the two class lists into creation order, which the tie-break below relies on.
  std::sort(under.begin(), under.end(),
            [](const Component* a, const Component* b) { return a->CreationOrder() < b->CreationOrder(); });
  Component* best = nullptr;
  int bestOrder = 0;
  for (Component* c : under) {
    Canvas* canvas = CanvasOf(c->gameObject());
    if (!canvas || !canvas->isActiveAndEnabled()) continue;
    if (!GroupInteractable(c->gameObject())) continue;
    // The >= lets the later-created element win a tie: sorting orders 0, 5, 5 pick the third.
    if (!best || canvas->sortingOrder >= bestOrder) {
      best = c;
      bestOrder = canvas->sortingOrder;
    }
  }
  return best;
}

Button* UiInput::ButtonAt(World& world, const Vec2& point) {
  Component* top = PressableAt(world, point);
  if (!top) return nullptr;
  if (auto* b = dynamic_cast<Button*>(top)) return b;
  // An element with pointer events and a button takes both.
  auto* b = top->GetComponent<Button>();
  return b && b->isActiveAndEnabled() && b->interactable ? b : nullptr;
}

bool UiInput::PointerDown(World& world, const Vec2& point) {
  Component* top = PressableAt(world, point);
  // Chosen before the onPointerDown bindings run, so what they change cannot alter which button
  // this press holds.
  g_pressed = Ref<Button>(ButtonAt(world, point));
  auto* events = top ? top->GetComponent<PointerEvents>() : nullptr;
  if (events && !(events->isActiveAndEnabled() && events->interactable)) events = nullptr;
  g_pressedEvents = Ref<PointerEvents>(events);
  if (events) events->PointerDown(point);
  return top != nullptr;
}

void UiInput::PointerUp(World& world, const Vec2& point) {
  Ref<Button> pressed = g_pressed;
  Ref<PointerEvents> events = g_pressedEvents;
  // Emptied before any binding runs, so a press begun inside one is not wiped afterwards.
  g_pressed.Reset();
  g_pressedEvents.Reset();
  if (events && events->isActiveAndEnabled()) events->PointerUp(point);
  // Looked up again after the onPointerUp bindings: if they disabled or covered the button, or the
  // pointer has left it, there is no click.
  if (pressed && ButtonAt(world, point) == pressed.Get()) pressed->Click();
}

// ---- clip player ----

const AnimClip* ClipPlayer::Find(const std::string& name) const {
  for (const auto& c : clips)
    if (c && c->name == name) return c.get();
  return nullptr;
}

void ClipPlayer::Start() {
  if (!playOnStart.empty()) Play(playOnStart);
}

void ClipPlayer::Play(const std::string& name) {
  const AnimClip* clip = Find(name);
  if (!clip) {
    // An unknown name leaves the current clip running.
    Log::Warning("no clip \"" + name + "\" on " + transform().Path());
    return;
  }
  if (_playing == clip) return;
  Log::Info("play clip \"" + name + "\" on " + transform().Path());
  _playing = clip;
  _time = 0;
  _properties.clear();
  // One entry per track, nulls included, since Apply uses the same index for both lists.
  for (const auto& track : clip->tracks) _properties.push_back(AnimProperty::Find(track.property));
  Apply(*clip, 0);
  // The lower bound is exclusive, so -1 lets events at time 0 run. _playing must be set by now, or
  // FireEvents would stop after its first event.
  FireEvents(*clip, -1, 0);
}

// Stopping leaves the animated properties at the values last written.
void ClipPlayer::Stop(const std::string& name) {
  if (_playing && _playing->name == name) _playing = nullptr;
}

void ClipPlayer::Stop() { _playing = nullptr; }

bool ClipPlayer::IsPlaying(const std::string& name) const { return _playing && _playing->name == name; }

void ClipPlayer::Apply(const AnimClip& clip, float time) {
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const AnimProperty* property = _properties[i];
    if (!property) continue;
    const AnimTrack& track = clip.tracks[i];
    Transform* t = track.path.empty() ? &transform() : transform().Find(track.path);
    if (t) property->Apply(t->gameObject(), SampleTrack(track, time, property->stepped));
  }
}

void ClipPlayer::FireEvents(const AnimClip& clip, float from, float to) {
  for (const auto& e : clip.events) {
    // The range excludes from and includes to, so an event exactly on a frame boundary is not
    // fired by both frames.
    if (!(e.time > from && e.time <= to)) continue;
    Transform* t = e.path.empty() ? &transform() : transform().Find(e.path);
    if (!t) {
      Log::Warning("clip \"" + clip.name + "\": no object \"" + e.path + "\" below " + transform().Path());
      continue;
    }
    CallBinding{Ref<GameObject>(&t->gameObject()), e.className, e.operation}.Invoke();
    if (_playing != &clip) return;  // the event started another clip
  }
}

void ClipPlayer::AnimationStep(float dt) {
  if (!_playing) return;
  const AnimClip& clip = *_playing;
  float from = _time;
  float to = _time + dt;
  if (clip.loop && clip.length > 0) {
    // With length 1, a step of 0.3 from 0.9 reaches 1.2: events in (0.9, 1] fire, then the pose is
    // written at 0.2 and events up to 0.2 fire.
    while (to > clip.length) {
      FireEvents(clip, from, clip.length);
      if (_playing != &clip) return;
      to -= clip.length;
      // Just below zero, so events at time 0 fire again on each pass.
      from = -1e-6f;
    }
    _time = to;
    Apply(clip, _time);
    FireEvents(clip, from, to);
    return;
  }
  // A looping clip of length zero also comes here, and ends after one step.
  _time = std::min(to, clip.length);
  Apply(clip, _time);
  FireEvents(clip, from, _time);
  // The last events may have started another clip, which must not be cleared here.
  if (_playing == &clip && _time >= clip.length) _playing = nullptr;
}

void RegisterUiComponents() {
  ComponentRegistry::Add<Canvas>();
  ComponentRegistry::Add<CanvasGroup>();
  ComponentRegistry::Add<Image>();
  ComponentRegistry::Add<Text>();
  ComponentRegistry::Add<Button>();
  ComponentRegistry::Add<Slider>();
  ComponentRegistry::Add<ClipPlayer>();
  ComponentRegistry::Add<PointerEvents>();
}

}  // namespace engine
