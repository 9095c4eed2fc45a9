// A screen-space canvas: the root of an on-screen layer. Its children are
// laid out in pixels of the 540x960 screen (origin top left, y down).
#pragma once
#include "engine/core/ClassInfo.h"

namespace engine {

class Canvas : public Component {
 public:
  static constexpr const char* kClassName = "Canvas";
  static void Describe(ClassInfo<Canvas>& c) { c.Field("sortingOrder", &Canvas::sortingOrder); }
  int sortingOrder = 0;  // higher draws on top and takes presses first
};

// Fades and locks a whole subtree of the on-screen controls.
class CanvasGroup : public Component {
 public:
  static constexpr const char* kClassName = "CanvasGroup";
  static void Describe(ClassInfo<CanvasGroup>& c) {
    c.Field("alpha", &CanvasGroup::alpha).Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  }
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// The canvas an on-screen element belongs to (nearest above it), or nullptr.
Canvas* CanvasOf(const GameObject& go);
// Product of the alphas of every canvas group from the element up.
float GroupAlpha(const GameObject& go);
// Every canvas group from the element up lets presses through.
bool GroupInteractable(const GameObject& go);
// Half the size an on-screen element is drawn at: its size (its picture's
// when unset) under its transform's scale; zero while it is shrunk to nothing.
Vec2 DrawnHalfSize(const Component& element, Vec2 size);

}  // namespace engine
