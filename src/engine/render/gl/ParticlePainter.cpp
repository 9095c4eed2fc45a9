/*
 * Rebuilds the sprites of each playing effect from scratch every frame and draws them as quads
 * turned to the camera. EffectSprites works out which particle indices can be alive, rolls each
 * one's random numbers from the play's start time and its index, and puts position, size and fade
 * in closed form, so no particle state has to be stepped or kept. Draw gathers the sprites of
 * enabled effects that are not on a canvas into one vertex list and sends it in a single blended
 * call. Between frames the painter keeps only its GL objects, the reused vertex list and the kinds
 * already warned about.
 */
#include "engine/render/gl/ParticlePainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// No effect shows more sprites than this at once.
constexpr int kMaxSprites = 400;

// Scrambles the bits so that neighbouring inputs give unrelated outputs. Zero maps to zero, which
// is why Roll adds a constant before each call.
uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Four numbers in [0, 1) belonging to particle i of one play of an effect.
struct Dice {
  float a, b, c, d;
};
// Depends on nothing but its arguments, so a particle keeps its numbers from frame to frame. The
// top 24 bits fit a float exactly, and the largest, 16777215 / 16777216, stays below 1.
Dice Roll(uint32_t seed, uint32_t i) {
  uint32_t h = Mix(seed ^ Mix(i + 0x9e3779b9U));
  auto next = [&h] {
    h = Mix(h + 0x68e31da4U);
    return float(h >> 8) / float(1 << 24);
  };
  Dice d;
  d.a = next();
  d.b = next();
  d.c = next();
  d.d = next();
  return d;
}

// An even height and an even angle spread directions evenly over the sphere. It uses a and b only,
// leaving c and d free for speed, size and shade.
Vec3 UnitVector(const Dice& r) {
  float z = r.a * 2 - 1, angle = r.b * 6.2831853f;
  float s = std::sqrt(std::max(0.0f, 1 - z * z));
  return Vec3(s * std::cos(angle), z, s * std::sin(angle));
}

// Stays 1 until t reaches from, then falls linearly to 0 at t = 1: with from 0.7, t = 0.85 gives
// 0.5. from must be below 1.
float FadeOut(float t, float from) { return 1 - std::clamp((t - from) / (1 - from), 0.0f, 1.0f); }

// How long one particle of a kind lives, seconds.
float LifeOf(const std::string& kind) {
  if (kind == "steam") return 1.6f;
  if (kind == "hearts") return 1.4f;
  if (kind == "tears") return 0.8f;
  if (kind == "vomit") return 0.7f;
  if (kind == "sparkles") return 0.8f;
  return 0.55f;  // splatter
}

// Decides only whether Draw warns. A new kind also needs its life in LifeOf and its branch in
// EffectSprites, or it moves as splatter.
bool IsKnownKind(const std::string& kind) {
  for (const char* k : {"splatter", "tears", "vomit", "steam", "hearts", "sparkles"})
    if (kind == k) return true;
  return false;
}

}  // namespace

std::vector<ParticleSpriteState> EffectSprites(const ParticleEffect& fx, double now, const Vec3& origin,
                                               const Vec3& forward) {
  std::vector<ParticleSpriteState> out;
  double start = fx.playedAt();
  if (start < 0 || fx.rate <= 0) return out;
  // A stop time earlier than the start belongs to a previous play and is ignored.
  double stop = fx.stoppedAt() >= start ? fx.stoppedAt() : now;
  double end = std::min(fx.loop ? stop : std::min(start + double(fx.duration), stop), now);
  const std::string& kind = fx.kind;
  float life = LifeOf(kind);
  double rate = fx.rate;
  // Particle i is born at start + i / rate, so births older than one life are skipped. A looping
  // splatter at rate 20, two seconds in, starts at ceil(1.45 * 20) = 29 and ends at 40.
  long first = std::max(0L, long(std::ceil((now - life - start) * rate)));
  // The small addition keeps a birth that falls right on the end from being lost to rounding.
  long last = long(std::floor((end - start) * rate + 1e-6));
  // Over the limit the newest particles stay and the oldest go early.
  first = std::max(first, last - kMaxSprites + 1);
  uint64_t bits;
  std::memcpy(&bits, &start, sizeof bits);
  uint32_t seed = Mix(uint32_t(bits) ^ uint32_t(bits >> 32));
  Vec3 fwd = glm::length(forward) > 1e-6f ? glm::normalize(forward) : Vec3(0, 0, -1);
  const Vec3 up(0, 1, 0);
  for (long i = first; i <= last; ++i) {
    float age = float(now - (start + double(i) / rate));
    // The index range is rounded, so its edges can lie slightly outside the life.
    if (age < 0 || age > life) continue;
    float t = age / life;
    Dice r = Roll(seed, uint32_t(i));
    ParticleSpriteState s;
    s.color = fx.color;
    s.color = Color(glm::clamp(Vec3(fx.color) * (0.88f + 0.24f * r.d), Vec3(0), Vec3(1)), fx.color.a);
    float speed = fx.speed, radius = fx.size * 0.5f;  // the size is a sprite's width
    Vec3 velocity;
    float gravity = 0, drag = 0;
    if (kind == "vomit") {
      velocity = glm::normalize(fwd + Vec3(0, -0.3f, 0) + UnitVector(r) * 0.3f) * speed * (0.6f + 0.3f * r.c);
      gravity = 4;
      s.radius = radius * (0.8f + 0.6f * r.c) * (1 + 0.8f * age);
      s.color.a *= FadeOut(t, 0.7f);
      s.sprite = shaders::kSpriteBlob;
    } else if (kind == "tears") {
      // The small offset keeps the normalize from dividing by zero when the emitter faces straight
      // up or down.
      Vec3 side = glm::normalize(glm::cross(up, fwd) + Vec3(1e-4f));
      velocity = (side * (r.a - 0.5f) * 0.6f + fwd * 0.3f + up * 0.15f) * speed * 0.5f;
      gravity = 1.5f;
      s.radius = radius * (0.6f + 0.4f * r.c);
      s.color.a *= FadeOut(t, 0.75f);
      s.sprite = shaders::kSpriteDrop;
    } else if (kind == "steam") {
      velocity = up * speed * 0.25f * (0.7f + 0.6f * r.c);
      // The sway is part of the velocity, which is multiplied by the whole age below, so it widens
      // as the puff rises.
      velocity += Vec3(std::sin(age * 3 + r.a * 6.28f), 0, std::cos(age * 2.5f + r.b * 6.28f)) * 0.04f;
      s.radius = radius * (1 + 1.8f * age) * (0.8f + 0.4f * r.a);
      s.color.a *= 0.75f * FadeOut(t, 0.3f) * std::min(1.0f, age * 6);
      s.sprite = shaders::kSpritePuff;
    } else if (kind == "hearts") {
      velocity = up * speed * 0.35f * (0.8f + 0.4f * r.c) + Vec3(std::sin(age * 4 + r.a * 6.28f) * 0.08f, 0, 0);
      velocity += Vec3(r.a - 0.5f, 0, r.b - 0.5f) * 0.2f;
      // Grows from nothing over the first sixth of a second.
      s.radius = radius * (0.8f + 0.4f * r.c) * std::min(1.0f, age * 6);
      s.color.a *= FadeOut(t, 0.65f);
      s.sprite = shaders::kSpriteHeart;
    } else if (kind == "sparkles") {
      velocity = UnitVector(r) * speed * 0.4f * (0.5f + r.c);
      // The twinkle factor runs between 0.2 and 1, so the radius never turns negative.
      s.radius = radius * (0.5f + 0.8f * r.c) * (0.6f + 0.4f * std::sin(age * 20 + r.a * 6.28f));
      s.color.a *= FadeOut(t, 0.6f);
      s.sprite = shaders::kSpriteSparkle;
    } else {  // splatter, and any kind the renderer does not know: a quick burst that slows down
      velocity = glm::normalize(fwd * 0.7f + UnitVector(r)) * speed * (0.9f + 0.7f * r.c);
      drag = 7;
      gravity = 2.0f;
      s.radius = radius * (0.35f + 0.5f * r.c);
      s.color.a *= FadeOut(t, 0.5f);
      s.sprite = shaders::kSpriteBlob;
    }
    // With drag the way flown levels off at velocity / drag.
    float flown = drag > 0 ? (1 - std::exp(-drag * age)) / drag : age;
    // Drag slows the throw but not the fall: at age 0.55 a splatter has flown velocity * 0.14 and
    // dropped 0.3 units.
    s.position = origin + velocity * flown + Vec3(0, -0.5f * gravity * age * age, 0);
    if (s.radius > 0 && s.color.a > 0.003f) out.push_back(s);
  }
  return out;
}

std::unique_ptr<ParticlePainter> ParticlePainter::Create() {
  std::unique_ptr<ParticlePainter> p(new ParticlePainter());
  p->_program = GlProgram::Build("particle", shaders::kParticleVertex, shaders::kParticleFragment);
  glGenVertexArrays(1, &p->_vao);
  glBindVertexArray(p->_vao);
  glGenBuffers(1, &p->_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, p->_vbo);
  glEnableVertexAttribArray(0);
  // The pointer call records the buffer bound at that moment, so the vertex buffer has to be bound
  // first.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, corner));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, color));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, sprite));
  glBindVertexArray(0);
  return p;
}

ParticlePainter::~ParticlePainter() {
  glDeleteBuffers(1, &_vbo);
  glDeleteVertexArrays(1, &_vao);
}

void ParticlePainter::Draw(World& world, const Camera& camera, const Mat4& viewProjection) {
  _vertices.clear();
  Quat view = camera.transform().rotation();
  Vec3 right = view * Vec3(1, 0, 0), up = view * Vec3(0, 1, 0);
  for (ParticleEffect* fx : world.FindObjectsOfType<ParticleEffect>()) {
    if (!fx->enabled() || fx->playedAt() < 0 || CanvasOf(fx->gameObject())) continue;  // the HUD draws those on canvases
    // Draw runs every frame, so each unknown kind is remembered and logged once.
    if (!IsKnownKind(fx->kind) && std::find(_warnedKinds.begin(), _warnedKinds.end(), fx->kind) == _warnedKinds.end()) {
      _warnedKinds.push_back(fx->kind);
      Log::Warning("ParticleEffect kind \"" + fx->kind + "\" is not one the renderer draws; it shows as splatter");
    }
    for (const ParticleSpriteState& s :
         EffectSprites(*fx, world.time(), fx->transform().position(), fx->transform().forward())) {
      // The corner goes to the shader as well as into the position, giving it coordinates from -1
      // to 1 across the sprite.
      const Vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
      for (const Vec2& c : corners)
        _vertices.push_back({s.position + (right * c.x + up * c.y) * s.radius, c, s.color, float(s.sprite)});
    }
  }
  if (_vertices.empty()) return;
  _program->Use();
  _program->Set("uViewProjection", viewProjection);
  glEnable(GL_DEPTH_TEST);
  // Sprites are hidden by the scene but must not hide one another, so depth is tested and not
  // written. Writing is turned back on afterwards because the mask also blocks depth clears.
  glDepthMask(GL_FALSE);
  DrawBlendedTriangles(_vao, _vbo, _vertices.data(), sizeof(Vertex), _vertices.size());
  glDepthMask(GL_TRUE);
}

}  // namespace engine
