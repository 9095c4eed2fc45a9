// The phases of a cooking level. Eating levels have no cooking manager:
// an empty GameManager::cookingManager is how every part tells them apart.
// The cooking level's state machine itself comes with the cooking levels;
// what exists here is the phase the rest of the game reads.
#pragma once
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Random.h"
#include "game/cooking/TargetFood.h"

namespace game {

enum class CookingState { IDLE = 0, INGREDIENTS = 1, CUTTING = 2, COOKING = 3, EATING = 4 };

class PlayerControllerV2;

class CookingManager : public engine::Component {
 public:
  static constexpr const char* kClassName = "CookingManager";
  static engine::Ref<CookingManager> instance;
  CookingState currentCookingState() const { return _currentCookingState; }

  // What the chat reads of a cooking level.
  engine::Ref<PlayerControllerV2> pController;  // the level's streamer
  std::vector<std::string> idleComments;        // chat lines per phase
  std::vector<std::string> pickingComments;
  std::vector<std::string> slicingComments;
  bool startChoose = false;                          // ingredient choosing has begun
  std::vector<engine::Ref<TargetFood>> foodTarget;  // the ingredients the chat asks for
  engine::Ref<engine::Transform> _foodContainer;     // holds the ingredients, then the meatballs
  // Where the simplest streamer holds a cooked food: the hand target's pose
  // (Euler degrees) and the container the food joins at the mouth.
  engine::Vec3 targetPos{0, 0, 0};
  engine::Vec3 targetRot{0, 0, 0};
  engine::Ref<engine::Transform> _endGoalContainer;

  // One wanted ingredient at random; none when the list is empty.
  TargetFood* GetRandomFoodTargettedFromShelf() const {
    if (foodTarget.empty()) return nullptr;
    return foodTarget[size_t(engine::Random::Range(0, int(foodTarget.size())))].Get();
  }

  // The foods now in the food container that are active, in child order.
  std::vector<TargetFood*> targetFoods() const {
    std::vector<TargetFood*> out;
    if (!_foodContainer) return out;
    for (engine::Transform* child : _foodContainer->children())
      if (TargetFood* food = child->gameObject().GetComponent<TargetFood>())
        if (child->gameObject().activeInHierarchy()) out.push_back(food);
    return out;
  }

 protected:
  CookingState _currentCookingState = CookingState::IDLE;
};

}  // namespace game
