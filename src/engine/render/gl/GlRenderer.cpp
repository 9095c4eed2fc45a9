#include "engine/render/gl/GlRenderer.h"

#include <GLES3/gl3.h>
#ifndef __EMSCRIPTEN__
#include <GLES3/gl31.h>
#endif

#include <algorithm>
#include <cstring>

#include "engine/backend/GameWindow.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/HudPainter.h"
#include "engine/render/gl/ScenePainter.h"

namespace engine {

namespace {
// The colour of the bars beside the game area when the window is wider or
// taller than 9:16.
constexpr float kBars[3] = {0.06f, 0.04f, 0.1f};

#ifndef __EMSCRIPTEN__
// Averages the samples of each pixel of the picture into the window. A
// software GL (Mesa's llvmpipe) compiles its own resolving blit afresh at
// every start, which cost as much as the rest of the first frame; this
// program it keeps compiled on disk. The sum runs over the samples in order
// and is then scaled, as the GL's own resolve does, so the picture is the
// same to the bit.
const char* const kResolveVertex = R"(#version 310 es
void main() {
  gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);
}
)";
const char* const kResolveFragment = R"(#version 310 es
precision highp float;
precision highp sampler2DMS;
uniform sampler2DMS uPicture;
uniform ivec2 uAt;  // the picture's corner in the window
uniform int uSamples;
out vec4 fragColor;
void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy) - uAt;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < uSamples; ++i) sum += texelFetch(uPicture, texel, i);
  fragColor = sum * (1.0 / float(uSamples));
}
)";

// Multisampled textures, which the resolving program reads, came with
// OpenGL ES 3.1; WebGL 2 has none.
bool HasMultisampleTextures() {
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  return major > 3 || (major == 3 && minor >= 1);
}
#endif
}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error, int samples) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->_scene = ScenePainter::Create(error);
  if (!r->_scene) return nullptr;
  r->_hud = HudPainter::Create();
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
#ifndef __EMSCRIPTEN__
  // Without samples the GL draws on the CPU (or was asked to): there every
  // pixel of the still set costs, and a kept picture of it saves many of them.
  r->_scene->KeepStillPicture(r->_samples == 0);
  if (r->_samples > 0 && HasMultisampleTextures()) {
    r->_resolve = GlProgram::Build("resolve", kResolveVertex, kResolveFragment);
  }
#endif
  return r;
}

bool GlRenderer::Ready(std::string& error) {
  return _scene->Ready(error) && _hud->Ready(error) && (!_resolve || _resolve->Ready(error));
}

GlRenderer::~GlRenderer() { ReleaseTargets(); }

void GlRenderer::KeepStillPicture(bool keep) { _scene->KeepStillPicture(keep && _samples == 0); }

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
  if (_resolve) glDeleteTextures(1, &_drawColor);
  else glDeleteRenderbuffers(1, &_drawColor);
  glDeleteRenderbuffers(1, &_drawDepth);
  glDeleteRenderbuffers(1, &_pictureColor);
  _drawFbo = _drawColor = _drawDepth = _pictureFbo = _pictureColor = 0;
  _width = _height = 0;
}

bool GlRenderer::ResizeTargets(int width, int height, std::string& error) {
  if (width == _width && height == _height && _drawFbo) return true;
  ReleaseTargets();
  int samples = _samples;  // as many as the colour got, for the depth to match
  glGenFramebuffers(1, &_drawFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _drawFbo);
#ifndef __EMSCRIPTEN__
  if (_resolve) {
    glGenTextures(1, &_drawColor);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, _drawColor);
    glTexStorage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, _samples, GL_RGBA8, width, height, GL_TRUE);
    glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &samples);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, _drawColor, 0);
  }
#endif
  if (!_resolve) _drawColor = AttachRenderbuffer(GL_COLOR_ATTACHMENT0, GL_RGBA8, _samples, width, height);
  _resolvedSamples = samples;
  _drawDepth = AttachRenderbuffer(GL_DEPTH_STENCIL_ATTACHMENT, GL_DEPTH24_STENCIL8, samples, width, height);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  _pictureFbo = _drawFbo;
  if (_samples > 0 && !_resolve) {  // the GL's blit resolves the samples into a plain picture
    glGenFramebuffers(1, &_pictureFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _pictureFbo);
    _pictureColor = AttachRenderbuffer(GL_COLOR_ATTACHMENT0, GL_RGBA8, 0, width, height);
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

  // The picture goes to its place in the window (GL counts rows from the bottom).
  _windowX = area.x;
  _windowY = framebufferHeight - (area.y + area.height);
#ifndef __EMSCRIPTEN__
  if (_resolve) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(_windowX, _windowY, _width, _height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, _drawColor);
    _resolve->Use();
    _resolve->Set("uPicture", 0);
    glUniform2i(_resolve->Uniform("uAt"), _windowX, _windowY);
    _resolve->Set("uSamples", _resolvedSamples);
    glBindVertexArray(0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    return;
  }
#endif
  if (_pictureFbo != _drawFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _drawFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _pictureFbo);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _pictureFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, _width, _height, _windowX, _windowY, _windowX + _width, _windowY + _height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<uint8_t> GlRenderer::ReadPixels(int& width, int& height) const {
  width = _width;
  height = _height;
  std::vector<uint8_t> rgba(size_t(_width) * size_t(_height) * 4);
  if (rgba.empty()) return rgba;
  // Every way of drawing leaves the picture in the window at its place.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(_windowX, _windowY, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's first row is the bottom one (turned over in place: a screenshot's
  // memory is at its peak here).
  const size_t row = size_t(_width) * 4;
  for (int top = 0, bottom = _height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(&rgba[size_t(top) * row], &rgba[size_t(top) * row] + row, &rgba[size_t(bottom) * row]);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a picture of the screen is opaque
  return rgba;
}

}  // namespace engine
