#include "engine/backend/web/WebCanvas.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

// The browser starts its audio suspended until the page is touched, and a
// touch counts as the player's gesture only when it ends: resume the sound
// then (the OpenAL context is emscripten's, over Web Audio).
void UnlockAudio() {
  EM_ASM({
    if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx.state !== 'running')
      AL.currentCtx.audioCtx.resume();
  });
}

// The name of the browser's GL, from a context of a canvas of its own: the
// game's canvas takes its context's settings once, and they depend on it.
// The graphics card's own name where the browser tells it ("WebKit WebGL"
// hides it otherwise); empty without WebGL2.
EM_JS(char*, TrialGraphicsName, (), {
  var gl = document.createElement('canvas').getContext('webgl2');
  if (!gl) return 0;
  var info = gl.getExtension('WEBGL_debug_renderer_info');
  var text = String(gl.getParameter(info ? info['UNMASKED_RENDERER_WEBGL'] : gl.RENDERER));
  var lose = gl.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

bool IsSoftware(const std::string& graphics) {
  for (const char* soft : {"SwiftShader", "llvmpipe", "softpipe", "Software"})
    if (graphics.find(soft) != std::string::npos) return true;
  return false;
}

}  // namespace

std::unique_ptr<WebCanvas> WebCanvas::Open(const WebCanvasSettings& settings, std::string& error) {
  char* name = TrialGraphicsName();
  std::string graphics = name ? name : "";
  std::free(name);
  const bool software = IsSoftware(graphics);
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = false;
  // With a graphics card the renderer draws into its own multisampled
  // framebuffer and copies the picture in; a software GL draws without
  // samples, straight into the canvas, which then needs a depth buffer (a
  // copy of the whole picture costs a software GL a good part of its frame).
  attributes.depth = software;
  attributes.stencil = false;
  attributes.antialias = false;
  attributes.premultipliedAlpha = false;
  attributes.preserveDrawingBuffer = false;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  // The game draws with WebGL 2's own calls only. Turning on every extension
  // the browser offers, as emscripten does unless told not to, asks the
  // browser's GL process for each in turn and waits for every answer (about
  // 60 ms of the start in headless Chromium).
  attributes.enableExtensionsByDefault = false;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(settings.selector.c_str(), &attributes);
  if (context <= 0) {
    error = "Feast Live needs WebGL2, and this browser gives it none (hardware acceleration may be turned off)";
    return nullptr;
  }
  emscripten_webgl_make_context_current(context);
  std::unique_ptr<WebCanvas> c(new WebCanvas());
  c->_settings = settings;
  c->_context = int(context);
  c->_graphicsName = graphics;
  c->_software = software;
  const char* target = c->_settings.selector.c_str();
  emscripten_set_touchstart_callback(target, c.get(), true, OnTouch);
  emscripten_set_touchmove_callback(target, c.get(), true, OnTouch);
  emscripten_set_touchend_callback(target, c.get(), true, OnTouch);
  emscripten_set_touchcancel_callback(target, c.get(), true, OnTouch);
  emscripten_set_mousedown_callback(target, c.get(), true, OnMouse);
  emscripten_set_mousemove_callback(target, c.get(), true, OnMouse);
  // A release outside the canvas still ends the press.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, c.get(), true, OnMouse);
  emscripten_set_visibilitychange_callback(c.get(), true, OnVisibility);
  EmscriptenVisibilityChangeEvent visibility;
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) c->_hidden = visibility.hidden;
  c->FollowElementSize();
  return c;
}

WebCanvas::~WebCanvas() {
  emscripten_cancel_main_loop();
  emscripten_html5_remove_all_event_listeners();
  if (_context > 0) emscripten_webgl_destroy_context(_context);
}

void WebCanvas::Run(FrameFn frame) {
  _frame = std::move(frame);
  // 0 frames a second: the browser's animation frames.
  emscripten_set_main_loop_arg([](void* self) { static_cast<WebCanvas*>(self)->Tick(); }, this, 0, false);
}

void WebCanvas::FollowElementSize() {
  emscripten_get_element_css_size(_settings.selector.c_str(), &_cssWidth, &_cssHeight);
  double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, 4.0);
  const double most = _software ? _settings.softwareBufferPixels : 0;
  if (most > 0 && _cssWidth * _cssHeight * ratio * ratio > most) ratio = std::sqrt(most / std::max(1.0, _cssWidth * _cssHeight));
  int width = std::max(1, int(std::lround(_cssWidth * ratio)));
  int height = std::max(1, int(std::lround(_cssHeight * ratio)));
  if (width != _bufferWidth || height != _bufferHeight) {
    emscripten_set_canvas_element_size(_settings.selector.c_str(), width, height);
    _bufferWidth = width;
    _bufferHeight = height;
  }
}

void WebCanvas::Tick() {
  if (_hidden) {
    _lastTick = -1;
    return;
  }
  double now = emscripten_get_now();
  float dt = _lastTick < 0 ? 1.0f / 60.0f : std::clamp(float((now - _lastTick) / 1000.0), 0.0f, _settings.maxDelta);
  _lastTick = now;
  FollowElementSize();
  if (_frame && !_frame(dt, NextPointer())) {
    _frame = nullptr;
    emscripten_cancel_main_loop();
  }
}

void WebCanvas::AddPress(bool down, Vec2 at) {
  _cursor = at;
  _edges.Add(down, at);
}

int WebCanvas::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto* c = static_cast<WebCanvas*>(self);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    Vec2 at(float(t.targetX), float(t.targetY));
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      // The first finger down is the pointer; a second one is ignored.
      if (t.isChanged && c->_primaryTouch < 0) {
        c->_primaryTouch = t.identifier;
        c->AddPress(true, at);
      }
    } else if (t.identifier == c->_primaryTouch) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        c->_cursor = at;
      } else if (t.isChanged) {  // end or cancel
        c->_primaryTouch = -1;
        c->AddPress(false, at);
        if (type == EMSCRIPTEN_EVENT_TOUCHEND) UnlockAudio();
      }
    }
  }
  return true;  // no scrolling, zooming or mouse events made up from the touch
}

int WebCanvas::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto* c = static_cast<WebCanvas*>(self);
  Vec2 at(float(e->targetX), float(e->targetY));
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) {  // caught on the document: measure from the canvas
    const char* selector = c->_settings.selector.c_str();
    at = Vec2(float(e->clientX - EM_ASM_DOUBLE({ return document.querySelector(UTF8ToString($0)).getBoundingClientRect().left; }, selector)),
              float(e->clientY - EM_ASM_DOUBLE({ return document.querySelector(UTF8ToString($0)).getBoundingClientRect().top; }, selector)));
  }
  if (c->_primaryTouch >= 0) return true;  // a finger is the pointer now
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e->button == 0 && !c->_mouseDown) {
    c->_mouseDown = true;
    c->AddPress(true, at);
  } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0 && c->_mouseDown) {
    c->_mouseDown = false;
    c->AddPress(false, at);
    UnlockAudio();
  } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    c->_cursor = at;
  }
  return type != EMSCRIPTEN_EVENT_MOUSEUP;  // leave the page's own releases alone
}

int WebCanvas::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  auto* c = static_cast<WebCanvas*>(self);
  c->_hidden = e->hidden;
  if (c->_hidden) {
    // Nothing stays held while nobody looks.
    c->_primaryTouch = -1;
    c->_mouseDown = false;
    c->_edges.ReleaseHeld(c->_cursor);
  }
  return false;
}

PointerState WebCanvas::NextPointer() { return _edges.Next(cssArea(), _cursor); }

}  // namespace engine
