// Draws the running game with OpenGL ES 3.0: the 3D scene through the main
// camera (shaded shapes, the character's face, particles, the highlight of
// a chosen object), then the on-screen canvases, then the adverts overlay.
// It only reads the scene; the same frame always gives the same picture.
//
// The picture is drawn at the size of the game area into an offscreen,
// multisampled framebuffer, then its samples are averaged into the window's
// framebuffer at the area's place (by a program of ours where the GL has
// multisampled textures, else by the GL's blit through a plain picture);
// the rest of the window is cleared to the bar colour.
// Without samples (a software GL) it is drawn straight into the window at
// that place when the window has a depth buffer.
// Every window (the desktop's, the page's canvas) is drawn into the same
// way, through the window interface they share.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;
class FontAtlas;
class GameWindow;
class ScenePainter;
class HudPainter;
class GlProgram;

class GlRenderer {
 public:
  // Needs a current OpenGL ES 3 context. nullptr and an error naming what
  // failed (a framebuffer) when the renderer cannot start. Its shaders are
  // handed to the GL to compile, and Ready says whether they did: a
  // browser's GL compiles them in its own process while the game starts.
  // Edges are smoothed with that many samples a pixel; kAutoSamples takes 4
  // on a graphics card and none on a software GL, where they would cost most
  // of the frame.
  static constexpr int kAutoSamples = -1;
  static std::unique_ptr<GlRenderer> Create(std::string& error, int samples = kAutoSamples);
  // Before the first frame: false, and an error naming the shader and the
  // compiler's message, when one does not compile or link.
  bool Ready(std::string& error);
  int samples() const { return _samples; }
  // Whether the still set's picture is kept from frame to frame (where the
  // frame is drawn without samples); the picture is the same either way.
  void KeepStillPicture(bool keep);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // The glyphs every text is drawn from. Without one, texts do not draw.
  void SetFontAtlas(std::shared_ptr<const FontAtlas> atlas);
  // The atlas the build baked from the content's texts (feast-font-atlas),
  // read from its file; one that cannot be read leaves the game without
  // texts, and the log says why.
  void LoadFontAtlas(const std::string& path);
  // Texts the renderer draws on its own (the adverts overlay), so that the
  // atlas can be baked with their letters.
  static std::vector<std::string> BuiltInTexts();

  // Draws one frame of the world into the window's game area (the window's
  // framebuffer is framebuffer 0 of the current context).
  void Render(World& world, const GameWindow& window);

  // The last rendered picture of the game area: RGBA, rows top first.
  std::vector<uint8_t> ReadPixels(int& width, int& height) const;

 private:
  GlRenderer() = default;
  bool ResizeTargets(int width, int height, std::string& error);
  void ReleaseTargets();

  std::unique_ptr<ScenePainter> _scene;
  std::unique_ptr<HudPainter> _hud;
  int _samples = 4;
  bool _direct = false;  // drawn straight into the window, without the offscreen picture
  int _windowX = 0, _windowY = 0;  // where the picture went in the window, GL's rows from the bottom
  int _width = 0, _height = 0;
  bool _reportedTargets = false;
  unsigned _drawFbo = 0, _drawColor = 0, _drawDepth = 0;  // drawn into, with samples
  unsigned _pictureFbo = 0, _pictureColor = 0;             // the GL's blit resolves into it (else _drawFbo)
  std::unique_ptr<GlProgram> _resolve;  // averages the samples into the window, where the GL can
  int _resolvedSamples = 0;             // the samples the picture got
};

}  // namespace engine
