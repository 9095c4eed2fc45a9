// The state machine of a cooking level: choose three ingredients from the
// shelf, cut them on the chopping block, stir the pieces in the pan until
// meatballs come out, then let the streamer eat them. It moves the camera
// between the four places of the kitchen, shows the props and prompts of
// each phase, counts the cut pieces and spawns the meatballs.
//
// Eating levels have none: an empty GameManager::cookingManager is how
// every part tells them apart.
#pragma once
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/core/TargetFood.h"

namespace engine {
class VirtualCamera;
}

namespace game {

enum class CookingState { IDLE = 0, INGREDIENTS = 1, CUTTING = 2, COOKING = 3, EATING = 4 };
const char* CookingStateName(CookingState state);

class PlayerControllerV2;
class KnifeController;
class Condiments;

// One box of the check list of the choosing phase.
class CheckToggle : public engine::Component {
 public:
  static constexpr const char* kClassName = "CheckToggle";
  static void Describe(engine::ClassInfo<CheckToggle>& c) { c.Field("toggler", &CheckToggle::toggler); }
  engine::Ref<engine::GameObject> toggler;  // the tick, shown while the box is ticked

  bool isOn() const { return _isOn; }
  void SetIsOn(bool on);
  void Start() override { SetIsOn(false); }

 private:
  bool _isOn = false;
};

class CookingManager : public engine::Component {
 public:
  static constexpr const char* kClassName = "CookingManager";
  static void Describe(engine::ClassInfo<CookingManager>& c);
  static engine::Ref<CookingManager> instance;

  int cutCounter = 0;
  engine::Ref<engine::VirtualCamera> _virtualCam;
  engine::Ref<engine::Transform> _followTarget;
  engine::Ref<engine::Transform> _mainCameraLocation;
  engine::Ref<engine::Transform> _choosingLocation;
  engine::Ref<engine::Transform> _cuttingLocation;
  engine::Ref<engine::Transform> _cookingLocation;
  std::vector<engine::Ref<TargetFood>> AvailableFoodItems;
  std::vector<engine::Ref<TargetFood>>* currentFoodItems = nullptr;  // the same list
  engine::Ref<PlayerControllerV2> pController;
  std::vector<std::string> idleComments;
  engine::Ref<engine::Transform> _foodContainer;
  engine::Ref<engine::Transform> _tableTransformPoint;
  int _foodCount = 3;
  int _currentFoodCount = 0;
  engine::Ref<engine::GameObject> _checkContainer;
  std::vector<std::string> pickingComments;
  std::vector<engine::Ref<CheckToggle>> checks;
  int interactLayer = ~0;
  engine::MaterialRef glowMaterial;
  engine::Ref<engine::Collider> _knifeTrigger;
  engine::Ref<KnifeController> _kController;
  std::vector<std::string> slicingComments;
  engine::Ref<engine::CanvasGroup> _stirCook;
  engine::Ref<engine::GameObject> _cookBtn;
  engine::Ref<engine::GameObject> _mixerImg;
  engine::Ref<engine::Transform> _cookingPotTransform;
  // How far from the middle of the pan (across, deep; in the units of
  // `_cookingPotTransform`) a piece drops in: a piece that was knocked off
  // the block, over the counter, still drops into the pan, at its edge.
  // Zero: each piece drops where it lay.
  engine::Vec2 panReach{0, 0};
  engine::Ref<engine::Animator> _cookingPan;
  engine::Ref<engine::GameObject> _fireEffect;
  engine::Ref<engine::ParticleEffect> cloud;
  engine::TemplateRef meatball;
  engine::TemplateRef badMeatball;
  engine::Ref<engine::Transform> panTarget;
  engine::Ref<engine::GameObject> bar;
  bool isSpawn = false;
  bool startChoose = false;
  int badFood = 0;
  engine::Ref<engine::GameObject> pick3;
  engine::Ref<engine::GameObject> holdToCut;  // the cutting prompt, shown while cutting
  engine::Ref<engine::Text> _cutCount;         // its count of the pieces cut
  bool isSway = false;
  engine::Ref<engine::ParticleEffect> doneParticle;
  bool isDone = false;
  engine::Ref<engine::AudioSource> audio;
  bool isAlpha = false;
  bool press = false;
  engine::MaterialRef gloveMat;
  std::vector<std::string> cookingComments;
  engine::Ref<engine::Transform> tabToCook;
  bool istab = false;
  bool ispick = false;
  engine::Ref<engine::Transform> pick3Items;
  engine::Ref<engine::Transform> hand;
  float _timeToCook = 5;
  float _cookingTime = 0;
  engine::Ref<engine::GameObject> _transferToEatBtn;
  engine::Ref<engine::Transform> _plateTransform;
  engine::Ref<engine::Transform> _endGoalContainer;
  engine::Vec3 targetPos{-0.13427164f, 0.032842398f, -0.37058476f};
  engine::Vec3 targetRot{23.316778f, 152.91327f, 4.386469f};
  std::vector<engine::Ref<engine::GameObject>> cuttedFood;
  engine::Ref<Condiments> Draggin;
  std::vector<engine::Ref<TargetFood>> foodTarget;

  CookingState currentCookingState() const { return _currentCookingState; }
  bool isEating() const { return _currentCookingState == CookingState::EATING; }

  void Refresh();
  void StartChoosing();
  void StartCutting();
  void StartCooking();
  void StartEating();
  void FadeInOutCanvasGroup(engine::CanvasGroup& toFade);

  // Choosing and cutting.
  void AddShelvedToChoppingBlock(ShelvedFood& food);
  void CutCounterInc();
  std::vector<TargetFood*> targetFoods() const;
  TargetFood* GetRandomFoodTargettedFromShelf() const;
  bool isContainedInTarget(const std::string& target) const;

  // The stirring control.
  void OnDown() { press = true; }
  void OnUp() { press = false; }
  void OnDragMixer();
  void OnLetGoMixer();

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 protected:
  CookingState _currentCookingState = CookingState::IDLE;

 private:
  void SetState(CookingState state);
  void Prompts();
  void ChoosingTap();
  void CondimentTouches();
  engine::Routine SpawnMeat(float yPos);
  // The meatballs of the running routine: one every 0.03 s of game time (a
  // slow frame makes up for the ones that fell due in it).
  struct MeatballBatch {
    float yPos = 0;
    int good = 0, bad = 0, made = 0;
  };
  MeatballBatch _batch;
  int _batchNumber = 0;  // a run of the routine whose number is not the newest stops
  // The next meatball of the batch; false when the batch is complete.
  bool SpawnNextMeatball();
  // A meal with no good meatball can never be eaten to its end: it is lost.
  void LoseMealWithoutGoodFood();
  TargetFood* GetShelvedFoodBasedOnFoodTargets() const;
  TargetFood* GetRandomFoodT(int iteration) const;
  engine::Routine FadeOutLater(engine::Ref<engine::CanvasGroup> toFade);
};

}  // namespace game
