/*
 * Drops copies of a template's food when the button is pressed. SpawnFood first asks Food() for
 * the template's record, which is read once and kept, and takes one of two paths by it: a happy
 * food comes as a batch and hides the panel, any other as one piece, after which the button is
 * disabled. SpawnCopy places each piece and takes its rotation from the same record.
 */
#include "game/ui/FoodButtonController.h"

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/audience/CommentsController.h"
#include "game/core/TargetFood.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/ui/ScrollDetect.h"

namespace game {

FoodButtonController::FoodInfo ReadTemplateFood(engine::World& world, const engine::TemplateRef& tmpl) {
  FoodButtonController::FoodInfo info;
  if (!tmpl) return info;
  auto objects = world.BuildDetached(*tmpl);
  if (objects.empty()) return info;
  // The food record is looked for on the first object, taken as the template's root. Its values
  // are copied into info, so the result does not depend on the detached objects.
  if (TargetFood* food = objects.front()->GetComponent<TargetFood>()) {
    info.found = true;
    info.name = food->name;
    info.happyFood = food->happyFood;
    info.rotation = objects.front()->transform().localRotation;
  }
  return info;
}

void FoodButtonController::Describe(engine::ClassInfo<FoodButtonController>& c) {
  c.Field("targetFood", &FoodButtonController::targetFood);
  c.Call("SpawnFood", &FoodButtonController::SpawnFood);
  c.Check([](const FoodButtonController& b, engine::CheckReport& r) {
    if (!b.targetFood) r.Error("targetFood", "no food template: the button would drop nothing");
    else if (!b.targetFood->RootLists(TargetFood::kClassName))
      r.Error("targetFood", b.targetFood->file + " has no TargetFood on its root object");
    engine::Transform* lock = b.transform().Find("Lock");
    if (!lock || !lock->gameObject().GetComponent<engine::Image>())
      r.Error("Lock", "the button needs a child \"Lock\" with an Image (shown once a bad food locks it)");
    if (!b.GetComponent<engine::Button>()) r.Error("Button", "no Button beside it to take the press");
  });
}

void FoodButtonController::Start() {
  // Without a "Lock" child the reference keeps what it had; SpawnFood tests it before showing the
  // picture.
  if (engine::Transform* lock = transform().Find("Lock")) locks = lock->gameObject().GetComponent<engine::Image>();
}

const FoodButtonController::FoodInfo& FoodButtonController::Food() {
  // The record is read again only when targetFood has changed. A failed read is kept too, with
  // found false. An unset targetFood equals the initial _foodRead, so the default record, also not
  // found, is returned without a read.
  if (_foodRead != targetFood) {
    _food = ReadTemplateFood(world(), targetFood);
    _foodRead = targetFood;
  }
  return _food;
}

engine::GameObject* FoodButtonController::SpawnCopy() {
  engine::GameObject* copy = world().Instantiate(targetFood);
  if (!copy) return nullptr;
  copy->transform().SetPosition(kSpawnPosition);
  copy->transform().SetRotation(Food().rotation);
  return copy;
}

void FoodButtonController::SpawnFood() {
  if (!Food().found) {
    engine::Log::Warning(transform().Path() + ": FoodButtonController has no food template to drop");
    return;
  }
  if (Food().happyFood) {
    // An instantiateCount of 5 drops five pieces and raises both food counters by 5. The counters
    // go up only after a copy was made, and the first failure ends the batch, so they never count
    // a missing piece. Without a ScrollDetect nothing is dropped.
    for (int i = 0; ScrollDetect::Instance && i < ScrollDetect::Instance->instantiateCount; ++i) {
      if (!SpawnCopy()) break;
      if (PlayerControllerV2::Instance) ++PlayerControllerV2::Instance->foodCount;
      if (CommentsController::Instance) ++CommentsController::Instance->foodCount;
    }
    if (ScrollDetect::Instance) ScrollDetect::Instance->HidePanel();
    return;
  }
  // This path leaves the food counters alone.
  SpawnCopy();
  if (locks) {
    // The object and its image can each be switched off on their own, so both are switched on.
    locks->gameObject().SetActive(true);
    locks->SetEnabled(true);
  }
  if (engine::Button* button = GetComponent<engine::Button>()) button->SetEnabled(false);
}

}  // namespace game
