#include "engine/render/gl/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
static double T(){glFinish();return std::chrono::duration<double,std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();}
static double acc[8]; static int nacc=0;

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

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->_scene = ScenePainter::Create(error);
  if (!r->_scene) return nullptr;
  r->_hud = HudPainter::Create(error);
  if (!r->_hud) return nullptr;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  r->_samples = getenv("NOMSAA") ? 0 : std::clamp(int(maxSamples), 0, 4);
  return r;
}

GlRenderer::~GlRenderer() { ReleaseTargets(); }

void GlRenderer::SetFontAtlas(std::shared_ptr<const FontAtlas> atlas) { _hud->SetFontAtlas(std::move(atlas)); }

std::vector<std::string> GlRenderer::BuiltInTexts() { return HudPainter::OverlayTexts(); }

void GlRenderer::ReleaseTargets() {
  glDeleteFramebuffers(1, &_msaaFbo);
  glDeleteRenderbuffers(1, &_msaaColor);
  glDeleteRenderbuffers(1, &_msaaDepth);
  glDeleteFramebuffers(1, &_resolveFbo);
  glDeleteRenderbuffers(1, &_resolveColor);
  _msaaFbo = _msaaColor = _msaaDepth = _resolveFbo = _resolveColor = 0;
  _width = _height = 0;
}

bool GlRenderer::ResizeTargets(int width, int height, std::string& error) {
  if (width == _width && height == _height && _msaaFbo) return true;
  ReleaseTargets();
  glGenRenderbuffers(1, &_msaaColor);
  glBindRenderbuffer(GL_RENDERBUFFER, _msaaColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &_msaaDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, _msaaDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &_msaaFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _msaaFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msaaColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _msaaDepth);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glGenRenderbuffers(1, &_resolveColor);
  glBindRenderbuffer(GL_RENDERBUFFER, _resolveColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenFramebuffers(1, &_resolveFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _resolveFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _resolveColor);
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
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

void GlRenderer::Render(World& world, const Viewport& area, int framebufferWidth, int framebufferHeight) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, framebufferWidth, framebufferHeight);
  glClearColor(kBars[0], kBars[1], kBars[2], 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (area.width <= 0 || area.height <= 0) return;  // a minimised window
  std::string error;
  if (!ResizeTargets(area.width, area.height, error)) {
    if (!_reportedTargets) Log::Error("the picture cannot be drawn: " + error);
    _reportedTargets = true;
    return;
  }

  double t0=T();
  glBindFramebuffer(GL_FRAMEBUFFER, _msaaFbo);
  glViewport(0, 0, _width, _height);
  _scene->Draw(world, _width, _height);
  double t1=T();
  glBindFramebuffer(GL_FRAMEBUFFER, _msaaFbo);
  glViewport(0, 0, _width, _height);
  if (!getenv("NOHUD")) _hud->Draw(world);
  double t2=T();

  // Resolve the samples, then copy the picture to its place in the window
  // (GL counts rows from the bottom).
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _msaaFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFbo);
  glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _resolveFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  int y = framebufferHeight - (area.y + area.height);
  glBlitFramebuffer(0, 0, _width, _height, area.x, y, area.x + _width, y + _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  double t3=T();
  acc[0]+=t1-t0; acc[1]+=t2-t1; acc[2]+=t3-t2; if(++nacc%50==0){fprintf(stderr,"scene %.1f hud %.1f blit %.1f\n",acc[0]/50,acc[1]/50,acc[2]/50); acc[0]=acc[1]=acc[2]=0;}
}

std::vector<uint8_t> GlRenderer::ReadPixels(int& width, int& height) const {
  width = _width;
  height = _height;
  std::vector<uint8_t> rgba(size_t(_width) * size_t(_height) * 4);
  if (rgba.empty()) return rgba;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _resolveFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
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
