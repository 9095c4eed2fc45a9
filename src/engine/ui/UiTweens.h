// Tweens of the on-screen controls: fades of canvas groups and colours of
// texts and images, bound to their objects like every object tween.
#pragma once
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace engine {

inline TweenHandle TweenAlpha(CanvasGroup& g, float end, float duration) {
  return TweenOf<float, CanvasGroup>(g, [](CanvasGroup& x) { return x.alpha; },
                                     [](CanvasGroup& x, float v) { x.alpha = v; }, end, duration);
}

inline TweenHandle TweenColor(Text& text, const Color& end, float duration) {
  return TweenOf<Vec4, Text>(text, [](Text& x) { return x.color; }, [](Text& x, Vec4 v) { x.color = v; }, end,
                             duration);
}

inline TweenHandle TweenColor(Image& image, const Color& end, float duration) {
  return TweenOf<Vec4, Image>(image, [](Image& x) { return x.color; }, [](Image& x, Vec4 v) { x.color = v; }, end,
                              duration);
}

}  // namespace engine
