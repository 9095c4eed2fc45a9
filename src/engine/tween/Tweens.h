// Tweens of scene objects: moves, rotations, scales, fades and colours.
// Each tween is bound to its object: it stops, without completing, when the
// object is destroyed, and killing by target reaches it.
#pragma once
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace engine {

inline TweenHandle TweenLocalPosition(Transform& t, const Vec3& end, float duration) {
  Transform* p = &t;
  return World::Current().tweens()
      .To<Vec3>([p] { return p->localPosition; }, [p](Vec3 v) { p->localPosition = v; }, end, duration)
      .SetTarget(&t.gameObject(), t.LifeToken());
}

inline TweenHandle TweenPosition(Transform& t, const Vec3& end, float duration) {
  Transform* p = &t;
  return World::Current().tweens()
      .To<Vec3>([p] { return p->position(); }, [p](Vec3 v) { p->SetPosition(v); }, end, duration)
      .SetTarget(&t.gameObject(), t.LifeToken());
}

inline TweenHandle TweenScale(Transform& t, const Vec3& end, float duration) {
  Transform* p = &t;
  return World::Current().tweens()
      .To<Vec3>([p] { return p->localScale; }, [p](Vec3 v) { p->localScale = v; }, end, duration)
      .SetTarget(&t.gameObject(), t.LifeToken());
}

inline TweenHandle TweenLocalRotation(Transform& t, const Quat& end, float duration) {
  Transform* p = &t;
  return World::Current().tweens()
      .To<Quat>([p] { return p->localRotation; }, [p](Quat q) { p->localRotation = q; }, end, duration)
      .SetTarget(&t.gameObject(), t.LifeToken());
}

inline TweenHandle TweenRotation(Transform& t, const Quat& end, float duration) {
  Transform* p = &t;
  return World::Current().tweens()
      .To<Quat>([p] { return p->rotation(); }, [p](Quat q) { p->SetRotation(q); }, end, duration)
      .SetTarget(&t.gameObject(), t.LifeToken());
}

inline TweenHandle TweenAlpha(CanvasGroup& g, float end, float duration) {
  CanvasGroup* p = &g;
  return World::Current().tweens()
      .To<float>([p] { return p->alpha; }, [p](float v) { p->alpha = v; }, end, duration)
      .SetTarget(&g.gameObject(), g.LifeToken());
}

inline TweenHandle TweenColor(Text& text, const Color& end, float duration) {
  Text* p = &text;
  return World::Current().tweens()
      .To<Vec4>([p] { return p->color; }, [p](Vec4 v) { p->color = v; }, end, duration)
      .SetTarget(&text.gameObject(), text.LifeToken());
}

inline TweenHandle TweenColor(Image& image, const Color& end, float duration) {
  Image* p = &image;
  return World::Current().tweens()
      .To<Vec4>([p] { return p->color; }, [p](Vec4 v) { p->color = v; }, end, duration)
      .SetTarget(&image.gameObject(), image.LifeToken());
}

// Kills the tweens bound to an object without completing them.
inline int KillTweensOf(GameObject& go) { return World::Current().tweens().KillTarget(&go); }

}  // namespace engine
