// What the app asks of a window on every platform (the desktop's GLFW
// window, the page's canvas): the loop that calls the game once a frame
// with its delta and pointer, and where the 540x960 game screen sits in the
// framebuffer the renderer draws into. The loop belongs to the platform: on
// the desktop Run returns when the loop ends, in the browser it returns at
// once and the browser's animation frames call the game from then on.
#pragma once
#include <functional>

#include "engine/backend/GameArea.h"
#include "engine/core/World.h"

namespace engine {

class GameWindow {
 public:
  virtual ~GameWindow() = default;
  // The frame callback: false ends the loop.
  using FrameFn = std::function<bool(float deltaTime, const PointerState& pointer)>;
  virtual void Run(FrameFn frame) = 0;
  // The game area in framebuffer pixels and the framebuffer's size.
  virtual GameArea framebufferArea() const = 0;
  virtual int framebufferWidth() const = 0;
  virtual int framebufferHeight() const = 0;
};

}  // namespace engine
