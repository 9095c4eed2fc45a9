// Presses, drags and releases on an on-screen element, bound by name in the
// scene like a button's clicks. The element takes the press like a button
// does (the topmost under the pointer); a drag starts once the pointer has
// moved `dragThreshold` pixels from where it went down, and then every frame
// in which it moves calls onDrag. The release calls onPointerUp, and
// onEndDrag after it when a drag was running, wherever the pointer is.
#pragma once
#include <vector>

#include "engine/core/ClassInfo.h"

namespace engine {

class PointerEvents : public Component {
 public:
  static constexpr const char* kClassName = "PointerEvents";
  static void Describe(ClassInfo<PointerEvents>& c) {
    c.Field("interactable", &PointerEvents::interactable).Field("size", &PointerEvents::size)
        .Field("dragThreshold", &PointerEvents::dragThreshold).Field("onPointerDown", &PointerEvents::onPointerDown)
        .Field("onPointerUp", &PointerEvents::onPointerUp).Field("onDrag", &PointerEvents::onDrag)
        .Field("onEndDrag", &PointerEvents::onEndDrag);
  }
  bool interactable = true;
  Vec2 size{0, 0};  // pixels; (0, 0) takes the size of the Image beside it
  float dragThreshold = 5;
  std::vector<CallBinding> onPointerDown;
  std::vector<CallBinding> onPointerUp;
  std::vector<CallBinding> onDrag;
  std::vector<CallBinding> onEndDrag;

  bool Contains(const Vec2& screenPoint) const;
  bool pressed() const { return _pressed; }
  bool dragging() const { return _dragging; }

  // Called by the frame's input step.
  void PointerDown(const Vec2& point);
  void PointerUp(const Vec2& point);
  void Update() override;
  void OnDisable() override;

 private:
  bool _pressed = false;
  bool _dragging = false;
  Vec2 _pressedAt{0}, _last{0};
};

}  // namespace engine
