// A pressable area: a press and a release over it call its bindings.
#pragma once
#include <vector>

#include "engine/core/ClassInfo.h"

namespace engine {

class Button : public Component {
 public:
  static constexpr const char* kClassName = "Button";
  static void Describe(ClassInfo<Button>& c) {
    c.Field("interactable", &Button::interactable).Field("size", &Button::size)
        .Field("onClick", &Button::onClick);
  }
  bool interactable = true;
  Vec2 size{0, 0};  // pixels; (0, 0) takes the size of the Image beside it
  std::vector<CallBinding> onClick;

  // The pressed area on screen, as min and max corners.
  bool Contains(const Vec2& screenPoint) const;
  void Click();
};

// A bar with a value between a minimum and a maximum.
class Slider : public Component {
 public:
  static constexpr const char* kClassName = "Slider";
  static void Describe(ClassInfo<Slider>& c) {
    c.Field("minValue", &Slider::minValue).Field("maxValue", &Slider::maxValue).Field("value", &Slider::_value)
        .Field("fill", &Slider::fill).Field("handle", &Slider::handle).Field("direction", &Slider::direction);
    c.Check([](const Slider& s, CheckReport& r) {
      if (s.direction != "LeftToRight" && s.direction != "RightToLeft")
        r.Error("direction", "a slider fills \"LeftToRight\" or \"RightToLeft\", not \"" + s.direction + "\"");
    });
  }
  float minValue = 0;
  float maxValue = 1;
  Ref<GameObject> fill;    // the image whose fill amount shows the value
  Ref<GameObject> handle;  // moved along the bar
  // Which end the fill grows from: "LeftToRight" (from the left end) or
  // "RightToLeft" (from the right end).
  std::string direction = "LeftToRight";
  bool FillsFromTheRight() const { return direction == "RightToLeft"; }

  float value() const { return Clamp(_value); }
  void SetValue(float v) { _value = Clamp(v); }
  // Where the value sits between the minimum and the maximum, 0..1.
  float normalizedValue() const;
  void SetNormalizedValue(float f) { SetValue(minValue + f * (maxValue - minValue)); }

 private:
  float Clamp(float v) const;
  float _value = 0;
};

}  // namespace engine
