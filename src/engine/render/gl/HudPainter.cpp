/*
 * Turns the world's canvases into one list of triangles each frame and draws it over the picture.
 * Draw first notes the time and the slider fills, then orders the canvases and walks each one, and
 * the Add methods append six vertices per quad to _vertices. The finished list is split into runs
 * by shader cut, uploaded once and drawn run by run. Depth testing is off, so the order of
 * appending is the order of painting. Create needs a current GL context, and text appears only
 * after SetFontAtlas has been given an atlas.
 */
#include "engine/render/gl/HudPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/kits/AdsKit.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/ParticlePainter.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {

using namespace shaders;

constexpr Vec2 kScreen(kScreenWidth, kScreenHeight);
// The soft edge lies half outside the shape, so a quad of the exact size would clip it to a hard
// line.
constexpr float kEdgeMargin = 1.5f;  // pixels around a shape for its soft edge

// The weights sum to 1, so white gives 1. Against the 0.6 limit in AddTextAt, yellow (0.89) counts
// as light while pure green (0.59) just does not.
float Luminance(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// The hue is in turns, not degrees, and fract wraps it. For h = 0 the three channels work out to
// 2, 0 and 0 before the clamp, which gives pure red; s = 0 leaves a grey of brightness v.
Color FromHsv(float h, float s, float v) {
  Vec3 k = glm::clamp(glm::abs(glm::fract(Vec3(h) + Vec3(1, 2.0f / 3, 1.0f / 3)) * 6.0f - 3.0f) - 1.0f, 0.0f, 1.0f);
  return Color(v * glm::mix(Vec3(1), k, s), 1);
}

// Food and face emoji in their own colours, so a chat card reads at a glance;
// the rest take the colour of their text.
std::optional<Color> EmojiColor(char32_t c) {
  struct Tint {
    char32_t first, last;
    Color color;
  };
  static const Tint tints[] = {
      {0x1F354, 0x1F354, {0.82f, 0.45f, 0.15f, 1}},  // burger
      {0x1F355, 0x1F355, {0.95f, 0.55f, 0.12f, 1}},  // pizza
      {0x1F32D, 0x1F32E, {0.9f, 0.5f, 0.15f, 1}},    // hot dog, taco
      {0x1F336, 0x1F336, {0.9f, 0.15f, 0.1f, 1}},    // hot pepper
      {0x1F357, 0x1F357, {0.78f, 0.4f, 0.15f, 1}},   // poultry leg
      {0x1F35F, 0x1F35F, {0.95f, 0.72f, 0.1f, 1}},   // fries
      {0x1F35D, 0x1F35D, {0.85f, 0.4f, 0.2f, 1}},    // spaghetti and meatballs
      {0x1F363, 0x1F363, {1.0f, 0.45f, 0.35f, 1}},   // sushi
      {0x1F366, 0x1F368, {0.45f, 0.7f, 1.0f, 1}},    // ice cream
      {0x1F369, 0x1F36A, {0.95f, 0.4f, 0.65f, 1}},   // doughnut, cookie
      {0x1F370, 0x1F370, {0.95f, 0.5f, 0.65f, 1}},   // cake
      {0x1F41F, 0x1F41F, {0.35f, 0.6f, 0.8f, 1}},    // fish
      {0x1F44D, 0x1F44F, {0.95f, 0.68f, 0.25f, 1}},  // thumbs, clapping
      {0x1F493, 0x1F49F, {0.92f, 0.2f, 0.45f, 1}},   // hearts
      {0x2764, 0x2764, {0.9f, 0.12f, 0.25f, 1}},     // heavy heart
      {0x1F525, 0x1F525, {1.0f, 0.42f, 0.08f, 1}},   // fire
      {0x1F600, 0x1F64F, {0.96f, 0.68f, 0.05f, 1}},  // faces
      {0x1F910, 0x1F92F, {0.96f, 0.68f, 0.05f, 1}},
      {0x1F922, 0x1F922, {0.4f, 0.7f, 0.2f, 1}},     // nauseated face
      {0x1F92E, 0x1F92E, {0.4f, 0.7f, 0.2f, 1}},     // vomiting face
      {0x1F966, 0x1F966, {0.25f, 0.62f, 0.25f, 1}},  // broccoli
      {0x1F9C5, 0x1F9C5, {0.75f, 0.55f, 0.75f, 1}},  // onion
  };
  // The search runs through the whole table on purpose. 0x1F922 first matches the yellow range
  // 0x1F910 to 0x1F92F and is then overwritten by its own green row, so a narrow row has to stand
  // below the range it refines.
  std::optional<Color> found;
  for (const Tint& t : tints)
    if (c >= t.first && c <= t.last) found = t.color;  // later, narrower rows win
  return found;
}

}  // namespace

namespace {

// The ears number is what the avatar branch of the HUD shader compares with, so the two must
// change together. The panda has its own number because it shares the bear's ear shape but adds
// dark ears and eye patches.
struct Animal {
  const char* name;
  int ears;  // the avatar variant
  Color color;
};
const Animal kAnimals[] = {
    {"cat", 1, {0.98f, 0.72f, 0.38f, 1}},  {"fox", 1, {1.0f, 0.52f, 0.2f, 1}},
    {"tiger", 1, {1.0f, 0.66f, 0.16f, 1}}, {"bear", 2, {0.74f, 0.52f, 0.36f, 1}},
    {"panda", 6, {0.97f, 0.97f, 0.97f, 1}}, {"bunny", 3, {0.99f, 0.84f, 0.9f, 1}},
    {"frog", 4, {0.48f, 0.85f, 0.36f, 1}}, {"owl", 5, {0.72f, 0.56f, 0.42f, 1}},
};
// The result points into the static table, so it stays valid; a name that is not listed gives
// null, which both callers handle.
const Animal* FindAnimal(const std::string& sprite) {
  for (const Animal& a : kAnimals)
    if (sprite == std::string("avatar_") + a.name) return &a;
  return nullptr;
}

}  // namespace

// Names are matched whole and with case, and an unknown one becomes a plain rectangle, not an
// error. The second number of a face is its mood in the shader.
HudSprite HudSpriteOf(const std::string& sprite) {
  static const struct {
    const char* name;
    HudSprite sprite;
  } named[] = {
      {"circle", {kHudCircle}},        {"star", {kHudStar}},
      {"heart", {kHudHeart}},          {"hand", {kHudHand}},
      {"bar", {kHudBar}},              {"eye", {kHudEye}},
      {"sound", {kHudSound}},          {"sound_off", {kHudSoundOff}},
      {"haptics", {kHudHaptics}},      {"haptics_off", {kHudHapticsOff}},
      {"face_happy", {kHudFace, 0}},   {"face_sad", {kHudFace, 1}},
      {"face_angry", {kHudFace, 2}},   {"face_sick", {kHudFace, 3}},
      {"face_neutral", {kHudFace, 4}}, {"face_love", {kHudFace, 5}},
  };
  for (const auto& n : named)
    if (sprite == n.name) return n.sprite;
  if (sprite.rfind("avatar_", 0) == 0) {
    const Animal* animal = FindAnimal(sprite);
    // An avatar without a known animal gets variant 0. The shader then leaves its ear distance at
    // 9, far outside, so only the round head shows.
    return {kHudAvatar, animal ? animal->ears : 0};
  }
  return {kHudRect};
}

// Listed animals have a fixed colour; any other name is hashed, so the same name gets the same
// colour in every run.
Color AvatarColor(const std::string& sprite) {
  if (const Animal* animal = FindAnimal(sprite)) return animal->color;
  // An FNV-1a hash over the bytes, relying on unsigned wraparound. Reading them as unsigned char
  // keeps bytes above 127 from being sign-extended, which would differ between platforms.
  uint32_t h = 2166136261u;
  for (unsigned char c : sprite) h = (h ^ c) * 16777619u;
  float hue = float(h % 360) / 360.0f;
  // Saturation comes from higher bits than the hue's plain remainder, so names of like hue can
  // still differ. It stays between 0.5 and 0.7, which keeps the colours soft.
  return FromHsv(hue, 0.5f + 0.2f * float((h >> 9) % 100) / 100.0f, 0.95f);
}

std::unique_ptr<HudPainter> HudPainter::Create() {
  std::unique_ptr<HudPainter> p(new HudPainter());
  const char* names[kHudCuts] = {"hud letters", "hud shapes", "hud pictures"};
  for (int cut = 0; cut < kHudCuts; ++cut) {
    // The slot stays null, so loops over _programs have to test for it. HudCutOf never picks this
    // cut on such a target.
    if (HudCut(cut) == HudCut::kGlyphs && !kLettersApart) continue;
    p->_programs[cut] = GlProgram::Build(names[cut], kHudVertex, HudFragment(HudCut(cut)).c_str());
  }
  glGenVertexArrays(1, &p->_vao);
  glBindVertexArray(p->_vao);
  glGenBuffers(1, &p->_vbo);
  // Each glVertexAttribPointer call below records the buffer bound at that moment, so this bind
  // has to come first. The attribute numbers 0 to 4 match the locations in kHudVertex.
  glBindBuffer(GL_ARRAY_BUFFER, p->_vbo);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, local));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, half));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, color));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, params));
  glBindVertexArray(0);
  glGenTextures(1, &p->_atlasTexture);
  return p;
}

// Stops at the first program that is not ready, so error speaks of that one and the later ones are
// not asked.
bool HudPainter::Ready(std::string& error) {
  for (auto& program : _programs)
    if (program && !program->Ready(error)) return false;
  return true;
}

HudPainter::~HudPainter() {
  glDeleteTextures(1, &_atlasTexture);
  glDeleteBuffers(1, &_vbo);
  glDeleteVertexArrays(1, &_vao);
}

// A null atlas is allowed and simply turns text off, since AddTextAt returns early without one.
void HudPainter::SetFontAtlas(std::shared_ptr<const FontAtlas> atlas) {
  _atlas = std::move(atlas);
  if (!_atlas) return;
  glBindTexture(GL_TEXTURE_2D, _atlasTexture);
  // Rows are tightly packed single bytes. With the default alignment of 4, an atlas 510 wide would
  // be read as rows of 512 and come out slanted.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, _atlas->width(), _atlas->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               _atlas->pixels().data());
  // There are no mipmaps, and the default minifying filter needs them; without this line the
  // texture would be incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The quad grows by the margin while half keeps the true size for the shader. A half of (30, 17)
// gives corners at 31.5 and 18.5, with local coordinates to match, so the outline itself does not
// move.
void HudPainter::AddShape(const Frame& f, Vec2 half, const Color& color, const Vec4& params) {
  Vec2 h = half + Vec2(kEdgeMargin);
  const Vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const Vec2& c : corners) {
    Vec2 local = c * h;
    _vertices.push_back({f.centre + f.axisX * local.x + f.axisY * local.y, local, half, color, params});
  }
}

void HudPainter::AddTextAt(std::string_view text, const TextSettings& settings, const Frame& f, float shadowScale) {
  if (!_atlas || text.empty() || settings.color.a <= 0.003f) return;
  TextLayout layout = LayoutText(*_atlas, text, settings);
  // Light letters get a soft dark shadow so they read over the picture.
  bool shadowed = shadowScale > 0 && Luminance(settings.color) > 0.6f;
  // Pass 0 lays down all the shadows before pass 1 adds the letters, so no shadow falls on a
  // neighbouring letter. Text without a shadow starts at pass 1.
  for (int pass = shadowed ? 0 : 1; pass < 2; ++pass)
    for (const GlyphQuad& g : layout.quads) {
      Color color = g.color;
      if (g.emoji)
        if (auto tint = EmojiColor(g.codepoint)) color = Color(Vec3(*tint), color.a);
      Vec4 params(kHudGlyph, 0, 0, 0);
      Vec2 shift(0);
      if (pass == 0) {
        color = Color(0.06f, 0.03f, 0.14f, 0.5f * color.a);
        // In the glyph shader 0.1 lowers the edge from 0.5 to 0.4, which fattens the letter, and
        // 1.5 makes its blur 2.5 times as wide.
        params = Vec4(kHudGlyph, 0.1f, 1.5f, 0);
        // The shift is in screen axes, so the shadow falls straight down even when the text is
        // turned.
        shift = Vec2(0, 2.0f * shadowScale);
      }
      const Vec2 corners[6] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
      for (const Vec2& c : corners) {
        // Glyph positions count from the box's corner, while the frame is placed by its centre,
        // hence half the box is taken off.
        Vec2 p = g.position + g.size * c - settings.box * 0.5f;
        Vec2 uv(glm::mix(g.uv.x, g.uv.z, c.x), glm::mix(g.uv.y, g.uv.w, c.y));
        _vertices.push_back({f.centre + shift + f.axisX * p.x + f.axisY * p.y, uv, Vec2(0), color, params});
      }
    }
}

void HudPainter::AddImage(const Image& image) {
  const Transform& t = image.transform();
  Mat4 m = t.localToWorldMatrix();
  Vec2 ax(m[0]), ay(m[1]);
  float sx = glm::length(ax), sy = glm::length(ay);
  // An axis scaled to nothing has no direction, and the division below would give NaN positions.
  if (sx < 1e-4f || sy < 1e-4f) return;
  Frame f{Vec2(m[3]), ax / sx, ay / sy};
  Vec2 half = glm::abs(image.size) * 0.5f * Vec2(sx, sy);
  Color color = image.color;
  color.a *= GroupAlpha(image.gameObject());
  if (color.a <= 0.003f) return;
  HudSprite sprite = HudSpriteOf(image.sprite);
  if (sprite.shape == kHudAvatar) color *= AvatarColor(image.sprite);
  float shape = float(sprite.shape), variant = float(sprite.variant);
  float radius = image.cornerRadius * std::min(sx, sy);
  auto slider = _sliderFills.find(&image.gameObject());
  if (slider != _sliderFills.end()) {
    // A slider's fill keeps its rounded ends: it grows from its left edge
    // (or its right edge, for a slider that fills from the right).
    float value = std::clamp(slider->second.value, 0.0f, 1.0f);
    if (value <= 0) return;
    // Shrinks the shape towards one end instead of cutting it. With a half width of 100 and a
    // value of 0.25 the centre moves 75 to the left and the half width becomes 25, so it spans
    // -100 to -50. The shift uses the old half width and has to come before the next line.
    f.centre -= f.axisX * (half.x * (1 - value) * (slider->second.fromTheRight ? -1.0f : 1.0f));
    half.x *= value;
    AddShape(f, half, color, Vec4(shape, radius, 1, variant));
    return;
  }
  AddShape(f, half, color, Vec4(shape, radius, std::clamp(image.fillAmount, 0.0f, 1.0f), variant));
}

void HudPainter::AddText(const Text& text) {
  const Transform& t = text.transform();
  Mat4 m = t.localToWorldMatrix();
  Vec2 ax(m[0]), ay(m[1]);
  float sx = glm::length(ax), sy = glm::length(ay);
  if (sx < 1e-4f || sy < 1e-4f) return;
  TextSettings s;
  // Only the vertical scale sizes the letters; a horizontal stretch widens the box they are laid
  // out in, not the glyphs.
  s.fontSize = text.fontSize * sy;
  s.box = glm::abs(text.size) * Vec2(sx, sy);
  s.horizontal = text.alignment == "left" ? HorizontalAlign::Left
                 : text.alignment == "right" ? HorizontalAlign::Right
                                             : HorizontalAlign::Center;
  s.vertical = VerticalAlign::Middle;
  s.wrap = text.wrap;
  s.bold = text.bold;
  s.color = text.color;
  s.color.a *= GroupAlpha(text.gameObject());
  AddTextAt(text.text, s, Frame{Vec2(m[3]), ax / sx, ay / sy}, sy);
}

namespace {
// A canvas inside another draws in its own turn when it asks for another
// sorting order; with the same order it is part of the outer one.
bool DrawsOnItsOwn(const Canvas& canvas) {
  const Transform* up = canvas.transform().parent();
  const Canvas* outer = up ? CanvasOf(up->gameObject()) : nullptr;
  return !outer || !outer->enabled() || outer->sortingOrder != canvas.sortingOrder;
}
}  // namespace

// Paints an object before its children, so children lie on top. isRoot keeps a canvas that draws
// on its own from skipping itself at the start of its own walk.
void HudPainter::WalkCanvas(const GameObject& go, bool isRoot) {
  if (!go.activeSelf()) return;
  if (!isRoot)
    if (auto* nested = go.GetComponent<Canvas>(); nested && nested->enabled() && DrawsOnItsOwn(*nested)) return;
  if (auto* image = go.GetComponent<Image>(); image && image->enabled()) AddImage(*image);
  if (auto* text = go.GetComponent<Text>(); text && text->enabled()) AddText(*text);
  if (auto* fx = go.GetComponent<ParticleEffect>(); fx && fx->enabled()) AddParticles(*fx, _now);
  for (const Transform* child : go.transform().children()) WalkCanvas(child->gameObject(), false);
}

void HudPainter::AddParticles(const ParticleEffect& fx, double now) {
  Vec2 origin(fx.transform().position());
  float alpha = GroupAlpha(fx.gameObject());
  // Worked out in the world's axes (y up) around the origin, then laid on the screen (y down).
  for (const ParticleSpriteState& s : EffectSprites(fx, now, Vec3(0), Vec3(0, 0, -1))) {
    // Indexed by the sprite number, so the order has to follow the ParticleSprite enum.
    static const int kShapes[] = {kHudCircle, kHudDrop, kHudPuff, kHudHeart, kHudSparkle};
    Frame f{origin + Vec2(s.position.x, -s.position.y) * kPixelsPerUnit};
    Color color = s.color;
    color.a *= alpha;
    float radius = s.radius * kPixelsPerUnit;
    if (radius >= 0.5f && color.a > 0.003f) AddShape(f, Vec2(radius), color, Vec4(kShapes[s.sprite], 0, 1, 0));
  }
}

// These repeat the wording of AddAdvert, with all ten digits standing in for the countdown; a
// changed advert text needs a change here too.
std::vector<std::string> HudPainter::OverlayTexts() {
  return {"AD", "Feast Live", "new levels every week!", "closes in 0123456789", "tap to close", "🍔🍕🍩"};
}

void HudPainter::AddAdvert(const AdsKit& ads) {
  // The house advert: a bright card over a dimmed game, its countdown, and
  // after its first second the hint that a tap closes it.
  float left = ads.interstitialTimeLeft();
  float shown = AdsKit::kInterstitialSeconds - left;
  auto at = [](float x, float y) { return Frame{Vec2(x, y)}; };
  // Reaches 10 pixels past each side of the screen, so no bright line shows at the borders.
  AddShape(at(270, 480), Vec2(280, 490), Color(0.05f, 0.02f, 0.12f, 0.88f), Vec4(kHudRect, 0, 1, 0));
  AddShape(at(270, 470), Vec2(235, 345), Color(1.0f, 0.42f, 0.55f, 1), Vec4(kHudGradient, 36, 1, 0.55f));
  AddShape(at(270, 380), Vec2(150, 150), Color(1.0f, 0.86f, 0.35f, 1), Vec4(kHudCircle, 0, 1, 0));
  AddShape(at(270, 380), Vec2(120, 120), Color(1.0f, 0.95f, 0.7f, 1), Vec4(kHudCircle, 0, 1, 0));
  const struct {
    float x, y, r;
    int shape;
    Color color;
  } decor[] = {{95, 250, 26, kHudStar, {1, 0.95f, 0.4f, 1}},  {440, 225, 20, kHudStar, {1, 1, 1, 1}},
               {450, 520, 28, kHudHeart, {1, 1, 1, 0.95f}},  {92, 505, 22, kHudHeart, {1, 0.85f, 0.3f, 1}},
               {395, 140, 14, kHudStar, {1, 1, 1, 0.9f}},    {150, 150, 12, kHudCircle, {1, 1, 1, 0.6f}}};
  for (const auto& d : decor) AddShape(at(d.x, d.y), Vec2(d.r), d.color, Vec4(d.shape, 0, 1, 0));
  AddShape(at(90, 158), Vec2(30, 17), Color(0, 0, 0, 0.28f), Vec4(kHudBar, 0, 1, 0));
  TextSettings s;
  s.horizontal = HorizontalAlign::Center;
  s.vertical = VerticalAlign::Middle;
  s.bold = true;
  auto line = [&](const std::string& text, float y, float size, Color color, float width = 440) {
    s.fontSize = size;
    s.box = Vec2(width, size * 1.6f);
    s.color = color;
    AddTextAt(text, s, at(270, y), 1.5f);
  };
  s.box = Vec2(60, 34);
  s.fontSize = 20;
  s.color = Colors::white;
  AddTextAt("AD", s, at(90, 158), 0);
  line("🍔🍕🍩", 380, 92, Colors::white);
  line("Feast Live", 580, 68, Color(1, 1, 1, 1));
  line("new levels every week!", 645, 31, Color(1.0f, 0.95f, 0.7f, 1));
  // Rounds up, so 2.3 seconds left reads 3. The small subtraction keeps a float such as 3.00005
  // from showing 4, and max stops the count at 0.
  int seconds = std::max(0, int(std::ceil(left - 1e-4f)));
  line("closes in " + std::to_string(seconds), 715, 26, Color(1, 1, 1, 0.85f));
  if (shown >= 1.0f) {
    AddShape(at(270, 775), Vec2(130, 30), Colors::white, Vec4(kHudBar, 0, 1, 0));
    s.box = Vec2(260, 60);
    s.fontSize = 28;
    s.color = Color(0.75f, 0.2f, 0.35f, 1);
    AddTextAt("tap to close", s, at(270, 775), 0);
  }
}

void HudPainter::Draw(World& world) {
  _vertices.clear();
  _now = world.time();
  _sliderFills.clear();
  for (Slider* slider : world.FindObjectsOfType<Slider>())
    if (slider->enabled() && slider->fill)
      _sliderFills[slider->fill.Get()] = {slider->normalizedValue(), slider->FillsFromTheRight()};

  // Canvases in scene order, then by sorting order (the sort keeps scene order for ties).
  std::vector<const Canvas*> canvases;
  // An explicit stack replaces recursion. Roots and children are pushed in reverse, so they pop in
  // scene order, which the stable sort then keeps for equal sorting orders.
  std::vector<const GameObject*> stack;
  auto collect = [&](Scene* scene) {
    if (!scene) return;
    auto roots = scene->RootObjects();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
      const GameObject* go = stack.back();
      stack.pop_back();
      if (!go->activeSelf()) continue;
      if (auto* canvas = go->GetComponent<Canvas>(); canvas && canvas->enabled() && !canvas->IsDestroying() &&
                                                     DrawsOnItsOwn(*canvas))
        canvases.push_back(canvas);
      const auto& children = go->transform().children();
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
  };
  collect(world.ActiveScene());
  collect(&world.persistentScene());
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (const Canvas* canvas : canvases) WalkCanvas(canvas->gameObject(), true);
  // Added after every canvas, so the advert covers them whatever their sorting order.
  if (world.Service<AdsKit>().interstitialShowing()) AddAdvert(world.Service<AdsKit>());
  if (_vertices.empty()) return;

  for (auto& program : _programs) {
    if (!program) continue;  // a cut this target does not use
    program->Use();
    program->Set("uScreen", kScreen);
    program->Set("uAtlas", 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _atlasTexture);
  glDisable(GL_DEPTH_TEST);
  // One upload; one draw for each run of elements that share a cut of the
  // shader, in the order they were laid out.
  _runs.clear();
  // All six vertices of a quad share a shape number, so a run never splits one. Rectangle, text,
  // rectangle makes three runs where letters stand apart and a single run where they share the
  // plain cut.
  for (size_t i = 0; i < _vertices.size(); ++i) {
    HudCut cut = HudCutOf(int(_vertices[i].params.x + 0.5f));
    if (_runs.empty() || _runs.back().cut != cut) _runs.push_back({cut, i, 0});
    ++_runs.back().count;
  }
  UploadBlendedTriangles(_vao, _vbo, _vertices.data(), sizeof(Vertex), _vertices.size());
  for (const Run& run : _runs) {
    _programs[int(run.cut)]->Use();
    glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
  }
  glBindVertexArray(0);
}

}  // namespace engine
