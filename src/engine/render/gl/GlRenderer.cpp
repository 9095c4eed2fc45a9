#include "engine/render/gl/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

#include "engine/backend/GameWindow.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/gl/HudPainter.h"
#include "engine/render/gl/ScenePainter.h"

namespace engine {

namespace {
// The colour of the bars beside the game area when the window is wider or
// taller than 9:16.
constexpr float kBars[3] = {0.06f, 0.04f, 0.1f};
}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error, int samples) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->_scene = ScenePainter::Create(error);
  if (!r->_scene) return nullptr;
  r->_hud = HudPainter::Create(error);
  if (!r->_hud) return nullptr;
  if (samples == kAutoSamples) {
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    bool software = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
                    renderer.find("SwiftShader") != std::string::npos;
    samples = software ? 0 : 4;
  }
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  r->_samples = std::clamp(samples, 0, int(maxSamples));
  // Without samples the offscreen picture would only be copied into the
  // window, a copy that costs a software GL a tenth of its frame; so when
  // the window has a depth buffer as fine as the offscreen one, the picture
  // is drawn straight into it.
  if (r->_samples == 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depthBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    glGetError();  // a context whose window has no depth buffer may call the question an error
    r->_direct = depthBits >= 24;
  }
  return r;
}

GlRenderer::~GlRenderer() { ReleaseTargets(); }

void GlRenderer::SetFontAtlas(std::shared_ptr<const FontAtlas> atlas) { _hud->SetFontAtlas(std::move(atlas)); }

void GlRenderer::LoadFontAtlas(const std::string& path) {
  std::string error;
  std::shared_ptr<const FontAtlas> atlas = FontAtlas::Load(path, error);
  if (!atlas) Log::Error("texts cannot be drawn: " + error);
  SetFontAtlas(std::move(atlas));
}

std::vector<std::string> GlRenderer::BuiltInTexts() { return HudPainter::OverlayTexts(); }

void GlRenderer::ReleaseTargets() {
  if (_pictureFbo != _drawFbo) glDeleteFramebuffers(1, &_pictureFbo);
  glDeleteFramebuffers(1, &_drawFbo);
  glDeleteRenderbuffers(1, &_drawColor);
  glDeleteRenderbuffers(1, &_drawDepth);
  glDeleteRenderbuffers(1, &_pictureColor);
  _drawFbo = _drawColor = _drawDepth = _pictureFbo = _pictureColor = 0;
  _width = _height = 0;
}

bool GlRenderer::ResizeTargets(int width, int height, std::string& error) {
  if (width == _width && height == _height && _drawFbo) return true;
  ReleaseTargets();
  glGenRenderbuffers(1, &_drawColor);
  glBindRenderbuffer(GL_RENDERBUFFER, _drawColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &_drawDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, _drawDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &_drawFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _drawFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _drawColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _drawDepth);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  _pictureFbo = _drawFbo;
  if (_samples > 0) {  // the samples resolve into a plain picture
    glGenRenderbuffers(1, &_pictureColor);
    glBindRenderbuffer(GL_RENDERBUFFER, _pictureColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &_pictureFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _pictureFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _pictureColor);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    error = "a " + std::to_string(width) + "x" + std::to_string(height) + " picture framebuffer with " +
            std::to_string(_samples) + " samples is not complete on this GL";
    ReleaseTargets();
    return false;
  }
  _width = width;
  _height = height;
  return true;
}

void GlRenderer::Render(World& world, const GameWindow& window) {
  const GameArea area = window.framebufferArea();
  const int framebufferWidth = window.framebufferWidth(), framebufferHeight = window.framebufferHeight();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  bool bars = area.x > 0 || area.y > 0 || area.width < framebufferWidth || area.height < framebufferHeight;
  if (bars) {
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glClearColor(kBars[0], kBars[1], kBars[2], 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (area.width <= 0 || area.height <= 0) return;  // a minimised window

  if (_direct) {
    // Straight into the window at the area's place (GL counts rows from the bottom).
    _width = area.width;
    _height = area.height;
    _windowX = area.x;
    _windowY = framebufferHeight - (area.y + area.height);
    glViewport(_windowX, _windowY, _width, _height);
    if (bars) {
      glScissor(_windowX, _windowY, _width, _height);
      glEnable(GL_SCISSOR_TEST);
    }
    _scene->Draw(world, _width, _height);
    _hud->Draw(world);
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  std::string error;
  if (!ResizeTargets(area.width, area.height, error)) {
    if (!_reportedTargets) Log::Error("the picture cannot be drawn: " + error);
    _reportedTargets = true;
    return;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, _drawFbo);
  glViewport(0, 0, _width, _height);
  _scene->Draw(world, _width, _height);
  glBindFramebuffer(GL_FRAMEBUFFER, _drawFbo);
  glViewport(0, 0, _width, _height);
  _hud->Draw(world);

  if (_pictureFbo != _drawFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _drawFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _pictureFbo);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // The picture goes to its place in the window (GL counts rows from the bottom).
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _pictureFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  int y = framebufferHeight - (area.y + area.height);
  glBlitFramebuffer(0, 0, _width, _height, area.x, y, area.x + _width, y + _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<uint8_t> GlRenderer::ReadPixels(int& width, int& height) const {
  width = _width;
  height = _height;
  std::vector<uint8_t> rgba(size_t(_width) * size_t(_height) * 4);
  if (rgba.empty()) return rgba;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _direct ? 0 : _pictureFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const int x = _direct ? _windowX : 0, y = _direct ? _windowY : 0;
  glReadPixels(x, y, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's first row is the bottom one.
  size_t row = size_t(_width) * 4;
  std::vector<uint8_t> flipped(rgba.size());
  for (int r = 0; r < _height; ++r)
    std::memcpy(&flipped[size_t(r) * row], &rgba[size_t(_height - 1 - r) * row], row);
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;  // a picture of the screen is opaque
  return flipped;
}

}  // namespace engine
