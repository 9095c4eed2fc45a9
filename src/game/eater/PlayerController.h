// The simplest streamer: ready from the start, no face, no reactions of its
// own; each food on the table is eaten in turn and, once every one is gone,
// the level is completed whatever the audience thinks. It also eats in a
// cooking level's meal, where the food goes to the plate at the mouth.
#pragma once
#include "game/eater/StreamerVariant.h"

namespace game {

class PlayerController : public StreamerVariant {
 public:
  static constexpr const char* kClassName = "PlayerController";
  static void Describe(engine::ClassInfo<PlayerController>& c);
  static engine::Ref<PlayerController> Instance;

  void SelectFood();
  void Eat();
  void FinishEat();
  void PlaySplat() {}  // this streamer makes no splatter
  void StartChewing() { PlayChewingSound(); }
  void AciSound() { PlaySound(9); }

  void Awake() override;
  void Update() override;

 private:
  bool CookingButNotEating() const;
  void EatTimeOver();
};

}  // namespace game
