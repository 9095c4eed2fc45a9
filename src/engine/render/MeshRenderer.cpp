/*
 * Keeps blend shape weights and the play state of particle effects as plain data, the latter
 * stamped with the world's clock, and registers the render components.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace engine {

float SkinnedMesh::GetBlendShapeWeight(int index) const {
  return index >= 0 && index < int(_weights.size()) ? _weights[size_t(index)] : 0.0f;
}

void SkinnedMesh::SetBlendShapeWeight(int index, float weight) {
  if (index < 0) return;
  // The gap up to a new index is filled with 0, the weight GetBlendShapeWeight gives for an absent
  // one.
  if (index >= int(_weights.size())) _weights.resize(size_t(index) + 1, 0.0f);
  _weights[size_t(index)] = weight;
}

void ParticleEffect::Awake() {
  if (playOnAwake) Play();
}

void ParticleEffect::Play() {
  _playing = true;
  _playedAt = world().time();
  _stoppedAt = -1;
}

void ParticleEffect::Stop() {
  if (!_playing) return;
  _playing = false;
  _stoppedAt = world().time();
}

// Running out of time leaves _playing set, so a later Stop still stamps _stoppedAt.
bool ParticleEffect::isPlaying() const {
  if (!_playing) return false;
  return loop || world().time() - _playedAt < double(duration);
}

void RegisterRenderComponents() {
  ComponentRegistry::Add<Camera>();
  ComponentRegistry::Add<MeshRenderer>();
  ComponentRegistry::Add<SkinnedMesh>();
  ComponentRegistry::Add<ParticleEffect>();
  ComponentRegistry::Add<Light>();
}

}  // namespace engine
