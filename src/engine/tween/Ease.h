// Easing curves for tweens: how a tween's progress (0..1 in time) becomes
// progress in value. The curves are tweeny's; Back and Elastic leave 0..1
// on purpose (the pop of a button, the wobble of a counter).
#pragma once
#include <string_view>

namespace engine {

enum class Ease {
  Default,  // the tween service's default ease, resolved when a tween is made
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// The curve of `ease` at time `t`; t is clamped to 0..1 and every curve
// gives exactly 0 at 0 and 1 at 1. Ease::Default has no curve of its own
// (only the tween service knows what it stands for) and plays as Linear.
float EaseValue(Ease ease, float t);

// The name of an ease as written here ("OutBack"), for messages.
std::string_view EaseName(Ease ease);

}  // namespace engine
