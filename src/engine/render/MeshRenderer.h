// What the renderer draws of the 3D scene: shaded primitive shapes with
// material lists, the character's skinned body with its blend shapes,
// particle effects and lights. The headless build keeps all of this as
// state; the windowed build draws it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"

namespace engine {

// A primitive shape: "box", "sphere", "capsule", "cylinder", "cone",
// "torus", "disc" or "quad", sized by the object's scale times `size`.
class MeshRenderer : public Component {
 public:
  static constexpr const char* kClassName = "MeshRenderer";
  static void Describe(ClassInfo<MeshRenderer>& c) {
    c.Field("shape", &MeshRenderer::shape).Field("size", &MeshRenderer::size).Field("offset", &MeshRenderer::offset)
        .Field("materials", &MeshRenderer::materials);
  }
  std::string shape = "box";
  Vec3 size{1, 1, 1};
  Vec3 offset{0, 0, 0};
  std::vector<MaterialRef> materials;
};

// The character's body: a skinned mesh whose blend shapes (by index) swell
// parts of the face, tinted by its material's main colour.
class SkinnedMesh : public Component {
 public:
  static constexpr const char* kClassName = "SkinnedMesh";
  static constexpr int kBlendShapes = 32;
  static void Describe(ClassInfo<SkinnedMesh>& c) {
    c.Field("color", &SkinnedMesh::color).Field("blendShapeWeights", &SkinnedMesh::_weights);
  }
  Color color{1, 1, 1, 1};  // the material's main colour

  float GetBlendShapeWeight(int index) const;
  void SetBlendShapeWeight(int index, float weight);
  int blendShapeCount() const { return kBlendShapes; }

 private:
  std::vector<float> _weights = std::vector<float>(kBlendShapes, 0.0f);
};

// A particle effect: splatter, tears, vomit, steam, hearts, sparkles. The
// renderer draws its sprites; the game only plays and stops it.
class ParticleEffect : public Component {
 public:
  static constexpr const char* kClassName = "ParticleEffect";
  static void Describe(ClassInfo<ParticleEffect>& c) {
    c.Field("kind", &ParticleEffect::kind).Field("color", &ParticleEffect::color)
        .Field("duration", &ParticleEffect::duration).Field("loop", &ParticleEffect::loop)
        .Field("rate", &ParticleEffect::rate).Field("speed", &ParticleEffect::speed)
        .Field("size", &ParticleEffect::size).Field("playOnAwake", &ParticleEffect::playOnAwake);
  }
  std::string kind = "splatter";  // the sprite the renderer draws
  Color color{1, 1, 1, 1};
  float duration = 1;  // seconds of emission
  bool loop = false;
  float rate = 30;     // particles a second
  float speed = 1;     // units a second
  float size = 0.05f;  // world units
  bool playOnAwake = false;

  void Play();
  void Stop();
  bool isPlaying() const;
  // Seconds since the last Play (for drawing); negative when never played.
  double playedAt() const { return _playedAt; }
  double stoppedAt() const { return _stoppedAt; }
  void Awake() override;

 private:
  double _playedAt = -1;
  double _stoppedAt = -1;
  bool _playing = false;
};

class Light : public Component {
 public:
  static constexpr const char* kClassName = "Light";
  static void Describe(ClassInfo<Light>& c) {
    c.Field("color", &Light::color).Field("intensity", &Light::intensity);
  }
  Color color{1, 1, 1, 1};
  float intensity = 1;
};

// Makes the cameras, lights and drawn things known to scene files.
void RegisterRenderComponents();

}  // namespace engine
