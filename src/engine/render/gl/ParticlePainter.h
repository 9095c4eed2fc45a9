// Particle effects of the 3D scene as camera-facing sprites (the HUD draws
// those on canvases). Each particle is a pure
// function of the effect's play and stop times and the game time: where it
// is, how big and how faded, so the same moment always draws the same way.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gl/GlProgram.h"

namespace engine {

class World;
class Camera;
class ParticleEffect;

// One sprite of an effect at a moment.
struct ParticleSpriteState {
  Vec3 position;
  float radius;  // world units
  Color color;
  int sprite;  // shaders::ParticleSprite
};

// The sprites of an effect at game time `now`, given where its emitter is
// and which way it faces. Empty before the effect has played.
std::vector<ParticleSpriteState> EffectSprites(const ParticleEffect& effect, double now, const Vec3& origin,
                                               const Vec3& forward);

class ParticlePainter {
 public:
  static std::unique_ptr<ParticlePainter> Create();
  bool Ready(std::string& error) { return _program->Ready(error); }  // see GlProgram::Ready
  ~ParticlePainter();
  // Draws over the opaque scene: depth tested, not depth written, blended.
  void Draw(World& world, const Camera& camera, const Mat4& viewProjection);

 private:
  struct Vertex {
    Vec3 position;
    Vec2 corner;
    Color color;
    float sprite;
  };
  ParticlePainter() = default;
  std::unique_ptr<GlProgram> _program;
  unsigned _vao = 0, _vbo = 0;
  std::vector<Vertex> _vertices;
  std::vector<std::string> _warnedKinds;
};

}  // namespace engine
