// Presses on the on-screen controls: the topmost interactable button under
// the pointer takes the press, and is clicked when released over it.
#pragma once
#include "engine/core/Math.h"

namespace engine {

class World;
class Button;
class Component;

class UiInput {
 public:
  // True when a button took the press (the scene behind then gets no tap).
  static bool PointerDown(World& world, const Vec2& point);
  static void PointerUp(World& world, const Vec2& point);
  // The topmost interactable button under a point, or nullptr.
  static Button* ButtonAt(World& world, const Vec2& point);
  // The topmost element under a point that would take a press there (a
  // button or an element with pointer events), or nullptr.
  static Component* PressableAt(World& world, const Vec2& point);
};

// Makes the on-screen controls known to scene files.
void RegisterUiComponents();

}  // namespace engine
