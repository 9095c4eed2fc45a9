// The on-screen layer over the 3D picture: every active screen-space canvas
// by sorting order (then scene order), each element's Image, Text and
// particle effect in hierarchy order, and the adverts overlay over
// everything. The whole layer goes to the GPU as one vertex stream.
//
// A particle effect on a canvas keeps the world units it is designed in:
// one unit is kPixelsPerUnit pixels of the 540x960 screen.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TextLayout.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaders.h"

namespace engine {

class World;
class GameObject;
class Image;
class Text;
class AdsKit;
class FontAtlas;
class ParticleEffect;

// The built-in picture an Image's sprite name asks for: its shape
// (shaders::HudShape) and which variant of it.
//   "circle", "star", "heart", "hand" (pointing up), "bar" (a pill), "eye",
//   "face_happy" / "_sad" / "_angry" / "_sick" / "_neutral" / "_love",
//   "avatar_<animal>" (cat, fox, tiger, bear, panda, bunny, frog, owl, or any
//   name: a round face), "sound", "sound_off", "haptics", "haptics_off".
// Anything else is the plain (rounded) rectangle.
struct HudSprite {
  int shape;
  int variant = 0;
};
HudSprite HudSpriteOf(const std::string& sprite);
// The face colour of an "avatar_<name>" sprite: the animal's own, or for
// other names a bright colour of their own.
Color AvatarColor(const std::string& sprite);

class HudPainter {
 public:
  static constexpr float kPixelsPerUnit = 600;
  static std::unique_ptr<HudPainter> Create();
  bool Ready(std::string& error);  // see GlProgram::Ready
  ~HudPainter();
  void SetFontAtlas(std::shared_ptr<const FontAtlas> atlas);
  // Texts of the adverts overlay.
  static std::vector<std::string> OverlayTexts();
  // Draws over the whole bound viewport, which shows the 540x960 screen.
  void Draw(World& world);

 private:
  struct Vertex {
    Vec2 position;
    Vec2 local;
    Vec2 half;
    Color color;
    Vec4 params;
  };
  // Where an element sits: its centre on screen and its turned axes.
  struct Frame {
    Vec2 centre;
    Vec2 axisX{1, 0}, axisY{0, 1};
  };

  HudPainter() = default;
  void WalkCanvas(const GameObject& go, bool isRoot);
  void AddImage(const Image& image);
  void AddText(const Text& text);
  void AddParticles(const ParticleEffect& effect, double now);
  void AddShape(const Frame& frame, Vec2 half, const Color& color, const Vec4& params);
  void AddTextAt(std::string_view text, const TextSettings& settings, const Frame& frame, float shadowScale);
  void AddAdvert(const AdsKit& ads);

  std::unique_ptr<GlProgram> _programs[shaders::kHudCuts];
  struct Run {
    shaders::HudCut cut;
    size_t first, count;  // vertices
  };
  std::vector<Run> _runs;
  unsigned _vao = 0, _vbo = 0, _atlasTexture = 0;
  std::shared_ptr<const FontAtlas> _atlas;
  std::vector<Vertex> _vertices;
  struct SliderFill {
    float value;  // 0..1
    bool fromTheRight;
  };
  std::map<const GameObject*, SliderFill> _sliderFills;
  double _now = 0;  // the game time of the frame being drawn
};

}  // namespace engine
