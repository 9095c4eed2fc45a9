// One food button of the food panel: a press drops its food on the table.
// A good food drops a batch and closes the panel; a bad food drops one piece
// and locks the button.
#pragma once
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Content.h"
#include "engine/core/ClassInfo.h"
#include "engine/ui/Image.h"
#include "game/ui/PanelController.h"

namespace game {

class FoodButtonController : public engine::Component {
 public:
  static constexpr const char* kClassName = "FoodButtonController";
  static void Describe(engine::ClassInfo<FoodButtonController>& c);

  // Copies of the food land here, on the table.
  static constexpr engine::Vec3 kSpawnPosition{0, 0, -0.5f};

  engine::TemplateRef targetFood;  // designer-set: the food the button drops
  engine::Ref<engine::Image> locks;  // the picture on the child "Lock"
  engine::Ref<PanelController> panel;

  // What the template's food record says, read from its file.
  struct FoodInfo {
    bool found = false;
    std::string name;
    bool happyFood = false;
    engine::Quat rotation{1, 0, 0, 0};  // the template's own rotation
  };
  const FoodInfo& Food();

  void SpawnFood();
  void SetPanel(PanelController* p) { panel = p; }

  void Start() override;

 private:
  engine::GameObject* SpawnCopy();
  FoodInfo _food;
  engine::TemplateRef _foodRead;  // the template _food was read from
};

// Reads the food record at the root of a template without putting a copy in
// the scene; found is false when the root carries none.
FoodButtonController::FoodInfo ReadTemplateFood(engine::World& world, const engine::TemplateRef& tmpl);

}  // namespace game
