// The food panel of bonus levels. Only its presence matters to the rest of
// the level flow so far: a level with a food panel is a bonus level.
#pragma once
#include "engine/core/ClassInfo.h"

namespace game {

class ScrollDetect : public engine::Component {
 public:
  static constexpr const char* kClassName = "ScrollDetect";
  static engine::Ref<ScrollDetect> Instance;
  bool isScrollBarEnable = false;  // the panel is up: the chat stays silent
  void Awake() override {
    if (!Instance) Instance = this;
  }
};

}  // namespace game
