// The desktop platform: a GLFW window with an OpenGL ES 3.0 context, the
// mouse as the game's pointer, and the frame loop. The loop belongs to the
// platform: the game hands it one frame callback and the loop calls it once
// a frame with the frame's delta and pointer, then shows the picture.
// A visible window pauses the game while it is minimised or has lost the
// focus, as a phone game does when it leaves the screen: no frame runs and
// no game time passes until it comes back.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/backend/GameWindow.h"
#include "engine/backend/PointerEdges.h"
#include "engine/backend/desktop/FrameClock.h"
#include "engine/core/World.h"

struct GLFWwindow;

namespace engine {

struct WindowSettings {
  std::string title = "Feast Live";
  int width = 540, height = 960;  // the window's size at start; the player may resize it
  bool visible = true;            // hidden windows still draw (pictures without a display)
  bool vsync = true;
  // Above 0: every frame advances game time by exactly this (pictures that
  // must not depend on the machine's speed). 0: the real time between frames.
  float fixedDelta = 0;
  float maxDelta = 0.1f;  // a stall (a dragged window, a breakpoint) counts as this much
};

class DesktopWindow : public GameWindow {
 public:
  // nullptr and an error naming what failed when there is no display or no
  // OpenGL ES 3 context.
  static std::unique_ptr<DesktopWindow> Open(const WindowSettings& settings, std::string& error);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Runs frames until the callback returns false, Esc is pressed or the
  // window is closed.
  void Run(FrameFn frame) override;
  // Told when the game pauses (true) and resumes (false).
  void SetPauseHandler(std::function<void(bool paused)> handler) { _onPause = std::move(handler); }

  // The game area in framebuffer pixels (what the renderer draws into) and
  // the framebuffer's size.
  GameArea framebufferArea() const override;
  int framebufferWidth() const override;
  int framebufferHeight() const override;

 private:
  DesktopWindow() = default;
  PointerState NextPointer();
  static void OnMouseButton(GLFWwindow* w, int button, int action, int mods);
  static void OnCursor(GLFWwindow* w, double x, double y);
  static void OnKey(GLFWwindow* w, int key, int scancode, int action, int mods);
  static void OnIconify(GLFWwindow* w, int iconified);
  static void OnFocus(GLFWwindow* w, int focused);
  void UpdatePause();

  WindowSettings _settings;
  GLFWwindow* _window = nullptr;
  PointerEdges _edges;         // mouse edges, at window coordinates
  Vec2 _cursor{0, 0};          // window coordinates
  FrameClock _clock{0, 0.1f};
  bool _minimised = false, _inBackground = false;
  std::function<void(bool)> _onPause;
};

}  // namespace engine
