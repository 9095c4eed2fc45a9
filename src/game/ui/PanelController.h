// Marks the sliding part of a food panel: the object that moves in and out.
#pragma once
#include "engine/core/ClassInfo.h"

namespace game {

class PanelController : public engine::Component {
 public:
  static constexpr const char* kClassName = "PanelController";
};

}  // namespace game
