#include "engine/render/MeshRenderer.h"

#include "engine/core/World.h"
#include "engine/kits/Fracture.h"
#include "engine/render/Camera.h"

namespace engine {

float SkinnedMesh::GetBlendShapeWeight(int index) const {
  return index >= 0 && index < int(_weights.size()) ? _weights[size_t(index)] : 0.0f;
}

void SkinnedMesh::SetBlendShapeWeight(int index, float weight) {
  if (index < 0) return;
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

bool ParticleEffect::isPlaying() const {
  if (!_playing) return false;
  return loop || world().time() - _playedAt < double(duration);
}

// The look of a food for the fracture kit: every shape drawn below it, as
// convex pieces in its local space, in the colours of their materials.
static void ReadShapes(const GameObject& food, std::vector<FracturePart>& parts) {
  Mat4 toLocal = glm::inverse(food.transform().localToWorldMatrix());
  for (MeshRenderer* mr : food.GetComponentsInChildren<MeshRenderer>()) {
    Color color = !mr->materials.empty() && mr->materials[0] ? mr->materials[0]->color : Color(1);
    FracturePart part = ConvexShapePart(mr->shape, mr->size, color);
    Mat4 m = toLocal * mr->transform().localToWorldMatrix() * glm::translate(Mat4(1), mr->offset);
    for (auto& f : part.faces)
      for (Vec3& p : f.points) p = Vec3(m * Vec4(p, 1));
    parts.push_back(std::move(part));
  }
}

void RegisterRenderComponents() {
  Fracture::SetLookReader(ReadShapes);
  ComponentRegistry::Add<Camera>();
  ComponentRegistry::Add<MeshRenderer>();
  ComponentRegistry::Add<SkinnedMesh>();
  ComponentRegistry::Add<ParticleEffect>();
  ComponentRegistry::Add<Light>();
}

}  // namespace engine
