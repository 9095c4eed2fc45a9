/*
 * Opens a GLFW window with its GL context and drives the game from it. Open hooks up callbacks
 * that store the cursor, the press edges and the window's state in the object they find through
 * the window's user pointer. They run while Run polls or waits for events, and the next frame
 * takes what they gathered through NextPointer. UpdatePause turns the window's state into a pause
 * of the clock, during which Run waits instead of calling the frame.
 */
#include "engine/backend/desktop/DesktopWindow.h"

#define GLFW_INCLUDE_NONE
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace engine {

namespace {

std::string g_lastGlfwError;
void OnGlfwError(int, const char* text) { g_lastGlfwError = text ? text : "unknown GLFW error"; }

DesktopWindow* Owner(GLFWwindow* w) { return static_cast<DesktopWindow*>(glfwGetWindowUserPointer(w)); }

}  // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowSettings& settings, std::string& error) {
  // GLFW allows this before glfwInit, so a failing init already leaves its reason in
  // g_lastGlfwError.
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) {
    error = "cannot open a window (" + g_lastGlfwError + "); without a display, run under xvfb-run";
    return nullptr;
  }
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, settings.visible ? GLFW_TRUE : GLFW_FALSE);
  std::unique_ptr<DesktopWindow> w(new DesktopWindow());
  w->_settings = settings;
  w->_clock = FrameClock(settings.fixedDelta, settings.maxDelta);
  w->_window = glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), nullptr, nullptr);
  if (!w->_window) {
    error = "cannot open an OpenGL ES 3.0 window (" + g_lastGlfwError + ")";
    glfwTerminate();
    return nullptr;
  }
  glfwMakeContextCurrent(w->_window);
  glfwSwapInterval(settings.vsync ? 1 : 0);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Compares the first 11 characters: "OpenGL ES 3.2" passes, "OpenGL ES 2.0" does not.
  if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
    error = std::string("the window's GL is not OpenGL ES 3 (it says \"") + (version ? version : "nothing") + "\")";
    return nullptr;  // the destructor closes the window
  }
  // Set before the callbacks, which reach the object through it. The address stays good when the
  // unique_ptr is handed to the caller, since the object itself does not move.
  glfwSetWindowUserPointer(w->_window, w.get());
  glfwSetMouseButtonCallback(w->_window, OnMouseButton);
  glfwSetCursorPosCallback(w->_window, OnCursor);
  glfwSetKeyCallback(w->_window, OnKey);
  // A hidden window (pictures) has no focus to lose: it never pauses.
  if (settings.visible) {
    glfwSetWindowIconifyCallback(w->_window, OnIconify);
    glfwSetWindowFocusCallback(w->_window, OnFocus);
  }
  return w;
}

// Also runs when Open fails. After a failed create _window is null and GLFW is already terminated;
// terminating it again does nothing.
DesktopWindow::~DesktopWindow() {
  if (_window) glfwDestroyWindow(_window);
  glfwTerminate();
}

void DesktopWindow::OnMouseButton(GLFWwindow* w, int button, int action, int) {
  if (button != GLFW_MOUSE_BUTTON_LEFT || (action != GLFW_PRESS && action != GLFW_RELEASE)) return;
  double x, y;
  glfwGetCursorPos(w, &x, &y);
  Owner(w)->_edges.Add(action == GLFW_PRESS, Vec2(float(x), float(y)));
}

void DesktopWindow::OnCursor(GLFWwindow* w, double x, double y) { Owner(w)->_cursor = Vec2(float(x), float(y)); }

void DesktopWindow::OnKey(GLFWwindow* w, int key, int, int action, int) {
  if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(w, GLFW_TRUE);
}

void DesktopWindow::OnIconify(GLFWwindow* w, int iconified) {
  Owner(w)->_minimised = iconified == GLFW_TRUE;
  Owner(w)->UpdatePause();
}

void DesktopWindow::OnFocus(GLFWwindow* w, int focused) {
  Owner(w)->_inBackground = focused != GLFW_TRUE;
  Owner(w)->UpdatePause();
}

void DesktopWindow::UpdatePause() {
  // Minimising can also take the focus, giving two events for one pause. The second leaves
  // paused() true, so the handler is not told again.
  if (!_clock.SetWindowState(_minimised, _inBackground)) return;
  if (_clock.paused()) {
    // A press held when the window went away is let go: the game would
    // otherwise wait for its release.
    _edges.Clear();
    _edges.ReleaseHeld(_cursor);
  }
  if (_onPause) _onPause(_clock.paused());
}

GameArea DesktopWindow::framebufferArea() const { return FitGameArea(framebufferWidth(), framebufferHeight()); }

int DesktopWindow::framebufferWidth() const {
  int w, h;
  glfwGetFramebufferSize(_window, &w, &h);
  return w;
}

int DesktopWindow::framebufferHeight() const {
  int w, h;
  glfwGetFramebufferSize(_window, &w, &h);
  return h;
}

PointerState DesktopWindow::NextPointer() {
  int ww, wh;
  // The cursor is in window coordinates, so the area is fitted to the window's size and not to the
  // framebuffer's, which can be larger on a scaled display.
  glfwGetWindowSize(_window, &ww, &wh);
  return _edges.Next(FitGameArea(ww, wh), _cursor);
}

void DesktopWindow::Run(FrameFn frame) {
  using Clock = std::chrono::steady_clock;
  // One frame at 60 a second. The wait at the loop's end stops 500 microseconds short of it, 16167
  // after the frame began.
  const auto frameTime = std::chrono::microseconds(16667);
  while (!glfwWindowShouldClose(_window)) {
    auto started = Clock::now();
    glfwPollEvents();
    // Esc or the close button may just have been polled: no further frame runs.
    if (glfwWindowShouldClose(_window)) break;
    if (_clock.paused()) {
      glfwWaitEventsTimeout(0.1);  // sleep until the window comes back (or is closed)
      continue;
    }
    // A frame that returns false ends the loop before the swap, so its picture is not shown.
    if (!frame(_clock.Tick(glfwGetTime()), NextPointer())) break;
    glfwSwapBuffers(_window);
    // Where vsync does not hold the loop back (some X servers), hold it at 60 frames a second.
    if (_settings.fixedDelta <= 0) std::this_thread::sleep_until(started + frameTime - std::chrono::microseconds(500));
  }
}

}  // namespace engine
