// The streamer whose face fills with every food, wanted or not: the face
// swallows once it is full, and the last food's end decides the level by
// the mood bar at once.
#pragma once
#include "engine/render/MeshRenderer.h"
#include "game/eater/StreamerVariant.h"

namespace game {

class PlayerControllerV3 : public StreamerVariant {
 public:
  static constexpr const char* kClassName = "PlayerControllerV3";
  static void Describe(engine::ClassInfo<PlayerControllerV3>& c);
  static engine::Ref<PlayerControllerV3> Instance;

  // Designer-set.
  float eatTime = 1.5f;     // seconds the face takes to empty after a swallow
  int foodEatCount = 4;     // foods that fill the face
  engine::Ref<engine::SkinnedMesh> bodyMesh;

  float bsWeight = 0;  // the face weight the shapes are driven to

  void SelectFood();
  void Eat();
  void FinishEat();
  void PlaySplat();
  void StartChewing();
  void GetBreakTime();
  void FinishToBreak();

  void Awake() override;
  void Update() override;

 private:
  void SwallowOver();
};

}  // namespace game
