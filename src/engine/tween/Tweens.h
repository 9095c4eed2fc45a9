// Tweens of scene objects: moves, rotations and scales (the on-screen
// controls' fades and colours are in engine/ui/UiTweens.h). Each tween is
// bound to its object: it stops, without completing, when the object is
// destroyed, and killing by target reaches it.
#pragma once
#include <functional>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/tween/TweenService.h"

namespace engine {

// A tween of one value of a component, read and written through get and
// set, bound to the component's object.
template <class V, class C>
TweenHandle TweenOf(C& owner, V (*get)(C&), void (*set)(C&, V), const V& end, float duration) {
  C* p = &owner;
  return World::Current().Service<TweenService>()
      .template To<V>([p, get] { return get(*p); }, [p, set](V v) { set(*p, v); }, end, duration)
      .SetTarget(&owner.gameObject(), owner.LifeToken());
}

inline TweenHandle TweenLocalPosition(Transform& t, const Vec3& end, float duration) {
  return TweenOf<Vec3, Transform>(t, [](Transform& x) { return x.localPosition; },
                                  [](Transform& x, Vec3 v) { x.localPosition = v; }, end, duration);
}

inline TweenHandle TweenPosition(Transform& t, const Vec3& end, float duration) {
  return TweenOf<Vec3, Transform>(t, [](Transform& x) { return x.position(); },
                                  [](Transform& x, Vec3 v) { x.SetPosition(v); }, end, duration);
}

inline TweenHandle TweenScale(Transform& t, const Vec3& end, float duration) {
  return TweenOf<Vec3, Transform>(t, [](Transform& x) { return x.localScale; },
                                  [](Transform& x, Vec3 v) { x.localScale = v; }, end, duration);
}

inline TweenHandle TweenLocalRotation(Transform& t, const Quat& end, float duration) {
  return TweenOf<Quat, Transform>(t, [](Transform& x) { return x.localRotation; },
                                  [](Transform& x, Quat q) { x.localRotation = q; }, end, duration);
}

inline TweenHandle TweenRotation(Transform& t, const Quat& end, float duration) {
  return TweenOf<Quat, Transform>(t, [](Transform& x) { return x.rotation(); },
                                  [](Transform& x, Quat q) { x.SetRotation(q); }, end, duration);
}

// Kills the tweens bound to an object without completing them.
inline int KillTweensOf(GameObject& go) { return World::Current().Service<TweenService>().KillTarget(&go); }

}  // namespace engine
