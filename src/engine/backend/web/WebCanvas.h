// The web platform: the page's canvas with a WebGL2 (OpenGL ES 3.0) context,
// the first finger or the left mouse button as the game's pointer, and the
// frame loop, which belongs to the browser: it calls the frame callback from
// its animation frames. The canvas's drawing buffer follows the element's
// size at the device's pixel ratio; the 540x960 game screen is letterboxed
// inside it at 9:16 as on the desktop. While the tab is hidden no frame
// runs, and the first frame after it shows again advances the game by one
// ordinary frame, so no time passes for the game while nobody looks.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/backend/GameWindow.h"
#include "engine/backend/PointerEdges.h"
#include "engine/core/World.h"

struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;
struct EmscriptenVisibilityChangeEvent;

namespace engine {

struct WebCanvasSettings {
  std::string selector = "#canvas";
  float maxDelta = 0.1f;  // a stall (a busy phone) counts as this much
  // On a software GL the drawing buffer has at most this many pixels (0: no
  // limit), and the page scales the picture up to the element's size.
  int softwareBufferPixels = 0;
};

class WebCanvas : public GameWindow {
 public:
  // nullptr and an error when the browser gives no WebGL2 context.
  static std::unique_ptr<WebCanvas> Open(const WebCanvasSettings& settings, std::string& error);
  ~WebCanvas();
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  // Returns at once: the browser calls the callback from then on, until it
  // returns false or the page goes.
  void Run(FrameFn frame) override;

  // The game area in drawing-buffer pixels and the buffer's size, updated
  // before each frame.
  GameArea framebufferArea() const override { return FitGameArea(_bufferWidth, _bufferHeight); }
  int framebufferWidth() const override { return _bufferWidth; }
  int framebufferHeight() const override { return _bufferHeight; }
  // The game area in CSS pixels of the canvas element.
  GameArea cssArea() const { return FitGameArea(int(_cssWidth), int(_cssHeight)); }
  bool hidden() const { return _hidden; }
  // The graphics card's own name where the browser tells it ("WebKit WebGL"
  // hides it otherwise), and whether it is a software GL, which draws every
  // pixel on the processor.
  const std::string& graphicsName() const { return _graphicsName; }
  bool softwareGraphics() const { return _software; }

 private:
  WebCanvas() = default;
  void Tick();
  void FollowElementSize();
  PointerState NextPointer();
  void AddPress(bool down, Vec2 at);
  static int OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
  static int OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static int OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);

  WebCanvasSettings _settings;
  int _context = 0;
  FrameFn _frame;
  double _lastTick = -1;  // ms; -1: the next frame is a first one
  bool _hidden = false;
  double _cssWidth = 0, _cssHeight = 0;
  int _bufferWidth = 0, _bufferHeight = 0;
  std::string _graphicsName;
  bool _software = false;
  PointerEdges _edges;                // at CSS pixels of the canvas
  long _primaryTouch = -1;            // the finger that is the pointer; -1: none
  bool _mouseDown = false;
  Vec2 _cursor{0, 0};  // CSS pixels of the canvas
};

}  // namespace engine
