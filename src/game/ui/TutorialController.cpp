#include "game/ui/TutorialController.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/audience/CommentsController.h"
#include "game/core/TargetFood.h"
#include "game/core/GameManager.h"
#include "game/ui/UIController.h"

namespace game {

void TutorialController::Describe(engine::ClassInfo<TutorialController>& c) {
  c.Field("canvasGroup", &TutorialController::canvasGroup).Field("hand", &TutorialController::hand);
}

void TutorialController::Update() {
  CommentsController* feed = CommentsController::Instance.Get();
  if (!feed || !feed->isFoodCommentsSpawned) return;
  UIController* ui = GameManager::Instance ? GameManager::Instance->GetUIController() : nullptr;
  if (!feed->isClicked) {
    PointAtRequestedFood(*feed);
    // Asked every frame; the clip keeps running from where it is.
    if (ui) ui->PlayHandAnimation();
    return;
  }
  // The first tap on a food: the hand has done its job for this level.
  if (ui) ui->StopHandAnimation();
  if (hand) hand->SetActive(false);
  gameObject().SetActive(false);
}

// Moves the tutorial so that the finger of the hand, at rest in its clip,
// touches the middle of the food the open request names, where a tap takes it.
void TutorialController::PointAtRequestedFood(const CommentsController& feed) {
  engine::Camera* camera = engine::Camera::Main(world());
  if (!feed.selectFood || !camera) return;
  for (TargetFood* food : world().FindObjectsOfType<TargetFood>()) {
    auto* collider = food->GetComponent<engine::Collider>();
    if (food->name != *feed.selectFood || !collider || !food->gameObject().activeInHierarchy()) continue;
    const engine::Vec3 middle = camera->WorldToScreenPoint(collider->WorldCenter());
    engine::Vec2 fingertip{0, 0};
    if (hand)
      if (auto* picture = hand->GetComponent<engine::Image>())
        fingertip = picture->size * engine::Vec2(kFingertipX, kFingertipY);
    transform().SetPosition(engine::Vec3(middle.x - fingertip.x, middle.y - fingertip.y, transform().position().z));
    return;
  }
}

}  // namespace game
