#include "game/ui/TutorialController.h"

#include "game/audience/CommentsController.h"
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
    // Asked every frame; the clip keeps running from where it is.
    if (ui) ui->PlayHandAnimation();
    return;
  }
  // The first tap on a food: the hand has done its job for this level.
  if (ui) ui->StopHandAnimation();
  if (hand) hand->SetActive(false);
  gameObject().SetActive(false);
}

}  // namespace game
