// The streamer: turns a tap on a food into the reach, the bite, the chew and
// the reaction, fills the face as wanted foods are eaten, opens break times
// through its animation, and ends the meal with the level's result.
#pragma once
#include <functional>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenService.h"
#include "game/eater/StreamerVariant.h"

namespace game {

class PlayerControllerV2 : public StreamerVariant {
 public:
  static constexpr const char* kClassName = "PlayerControllerV2";
  static void Describe(engine::ClassInfo<PlayerControllerV2>& c);
  static engine::Ref<PlayerControllerV2> Instance;

  // Designer-set.
  float eatTime = 1.5f;
  int foodEatCount = 3;
  engine::Ref<engine::ParticleEffect> vomitEffect;
  std::vector<engine::Ref<engine::ParticleEffect>> cryEffects;
  engine::Ref<engine::SkinnedMesh> bodyMesh;
  engine::Color baseColor{1, 1, 1, 1};
  engine::Color hotColor{1, 0.35f, 0.3f, 1};
  engine::Color badColor{0.55f, 0.85f, 0.35f, 1};
  float eatMultiplier = 1.2f;

  // Run-time state (foodCount counts the wanted foods still to eat).
  float bsWeight = 0;
  bool finish = false;
  bool chewing = false;
  int bitten = 0;  // foods bitten in this level (the simulator reports it)

  void Play();
  void SelectFood();
  void Eat();
  void FinishEat();
  void PlaySplat();
  void StartChewing();
  void EndChewing();
  void Vomit();
  void GetBreakTime();
  void FinishToBreak();
  void WatchAnimations();
  void FinishWatchAnimations();
  void TryOverScreen();
  void HappyAnimationSound();
  void SadAnimationSound();
  void StartSniffingSound();
  void LaughSound();
  void AngrySound();
  void HuhuHappySound();

  void Awake() override;
  void Update() override;

 private:
  void EatFinish();
  void CheckFinishComplete();
  void BiteReaction(engine::GameObject* handCopy);
  bool CookingButNotEating() const;
  void TintBody(const engine::Color& tint, std::function<void()> afterTint);
  engine::TweenHandle TweenBodyColor(const engine::Color& color, float duration);
  void ReactionSound(int index);
  bool ChatIsQuiet() const;

  // A tap took a food that has not been bitten yet: no other tap may take
  // its place, and no FinishEat of an earlier reaction makes the eater ready.
  bool _foodOnItsWay = false;
  // The watch animation that is playing paused the chat's requests.
  bool _watchPaused = false;
};

}  // namespace game
