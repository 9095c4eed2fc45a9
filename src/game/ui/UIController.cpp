/*
 * Finds the layers of a level's UI by their paths and switches, fades and animates them on
 * request. Awake fills the references from the hierarchy and Start fetches the clip player, so a
 * call made earlier finds them empty and skips that part. The result screens share one path: stop
 * the music, play a jingle, start a clip and silence the chat. Sounds go through GameManager and
 * are skipped while it has no instance.
 */
#include "game/ui/UIController.h"

#include "engine/core/World.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/UiTweens.h"
#include "game/audience/CommentsController.h"
#include "game/core/AudioManager.h"
#include "game/core/GameManager.h"

namespace game {

using namespace engine;

void UIController::Describe(ClassInfo<UIController>& c) {
  c.Field("levelFailed", &UIController::levelFailed).Field("commentContorller", &UIController::commentContorller)
      .Field("comments", &UIController::comments);
  c.Call("ShowNextBtn", &UIController::ShowNextBtn).Call("HideNextBtn", &UIController::HideNextBtn)
      .Call("HideStartUI", &UIController::HideStartUI).Call("ShowCompletedUI", &UIController::ShowCompletedUI)
      .Call("ShowFailedUI", &UIController::ShowFailedUI).Call("ScrollBar", &UIController::ScrollBar)
      .Call("CloseScrollBar", &UIController::CloseScrollBar)
      .Call("PlayHandAnimation", &UIController::PlayHandAnimation)
      .Call("StopHandAnimation", &UIController::StopHandAnimation);
}

namespace {
// Both a missing object and a missing component give an empty Ref, so a level may lack a layer;
// users of these references test them first.
template <class T>
Ref<T> At(const Transform& from, const char* path) {
  Transform* t = from.Find(path);
  return t ? Ref<T>(t->gameObject().GetComponent<T>()) : Ref<T>();
}
Ref<Transform> TransformAt(const Transform& from, const char* path) { return Ref<Transform>(from.Find(path)); }

// The first active button in a hierarchy: the object itself first, then its descendants.
Button* FirstActiveButton(GameObject& go) {
  // An inactive object cuts off its whole branch, while a disabled button does not: the search
  // goes on below it, depth first in child order.
  if (!go.activeInHierarchy()) return nullptr;
  if (Button* b = go.GetComponent<Button>(); b && b->enabled()) return b;
  for (Transform* t : go.transform().children())
    if (Button* b = FirstActiveButton(t->gameObject())) return b;
  return nullptr;
}
}  // namespace

void UIController::Awake() {
  const Transform& self = transform();
  startUI = At<Canvas>(self, "StartUI");
  gameplayUI = At<Canvas>(self, "GameplayUI");
  topPanel = TransformAt(self, "GameplayUI/SafeAreaFilter/TopPanel");
  // Taken once, from the buttons active at this moment; a button activated later is not picked up.
  if (gameplayUI) nextBtn = FirstActiveButton(gameplayUI->gameObject());
  counterText = At<Text>(self, "CoinPanelUI/SafeAreaFilter/TopPanel/CoinPanel/Text");
  levelText = At<Text>(self, "GameplayUI/SafeAreaFilter/LevelText");
  completedUI = At<Canvas>(self, "CompletedUI");
  if (completedUI) {
    const Transform& c = completedUI->transform();
    completedPanel = TransformAt(c, "Panel");
    completedButtons = TransformAt(c, "Buttons");
    completedBG = At<CanvasGroup>(c, "Background");
  }
  failedUI = At<Canvas>(self, "FailedUI");
  if (failedUI) {
    const Transform& f = failedUI->transform();
    failedPanel = TransformAt(f, "Panel");
    replyBtn = TransformAt(f, "ReplyBtn");
    failedBG = At<CanvasGroup>(f, "Background");
  }
}

void UIController::Start() {
  anim = GetComponent<ClipPlayer>();
  if (levelFailed) levelFailed->gameObject().SetActive(false);
}

void UIController::SetLevel(int level) {
  if (!levelText) return;
  // -1 is the mark of a bonus level; other numbers are shown as they are, so 3 reads "Level 3".
  levelText->text = level == -1 ? "Bonus Level" : "Level " + std::to_string(level);
}

void UIController::AddCoin(int amount) {
  // Counted even when there is no label to show it.
  counter += amount;
  if (!counterText) return;
  counterText->text = std::to_string(counter);
  // Both halves of the pulse carry this id, so a new coin stops whichever half is running before
  // it starts its own.
  world().Service<engine::TweenService>().Kill("Counter");
  Ref<Transform> t(&counterText->transform());
  TweenScale(*t, Vec3(1.2f), 0.15f).SetId("Counter").OnComplete([t] {
    if (t) TweenScale(*t, Vec3(1), 0.2f).SetId("Counter");
  });
}

void UIController::ShowNextBtn() {
  if (nextBtn) TweenScale(nextBtn->transform(), Vec3(1), 0.2f).SetEase(Ease::OutBack);
}

void UIController::HideNextBtn() {
  // Only the width shrinks to 0; ShowNextBtn brings it back to 1.
  if (nextBtn) TweenScale(nextBtn->transform(), Vec3(0, 1, 1), 0.2f).SetEase(Ease::InBack);
}

namespace {
AudioManager* Sounds() { return GameManager::Instance ? GameManager::Instance->SFXController() : nullptr; }
constexpr float kMusicFade = 0.6f;
}  // namespace

void UIController::HideStartUI() {
  // The stream goes live: its music starts under it.
  if (AudioManager* sounds = Sounds()) sounds->StartMusic();
  if (!startUI) return;
  CanvasGroup* group = startUI->GetComponent<CanvasGroup>();
  if (!group) return;
  Ref<Canvas> canvas = startUI;
  // The canvas is disabled only once the fade has ended, or it would vanish at once.
  TweenAlpha(*group, 0, 0.15f).OnComplete([canvas] {
    if (canvas) canvas->SetEnabled(false);
  });
}

// Stops each CommentsController on the one object and hides the other; the two references are
// separate, so either may be empty.
void UIController::SilenceChat() {
  if (commentContorller)
    for (CommentsController* chat : commentContorller->GetComponents<CommentsController>()) chat->SetEnabled(false);
  if (comments) comments->SetActive(false);
}

void UIController::ShowCompletedUI() {
  if (AudioManager* sounds = Sounds()) {
    sounds->StopMusic(kMusicFade);
    sounds->PlayFeedback(AudioManager::kWinJingle);
  }
  if (anim) anim->Play("WinUIAnimation");
  SilenceChat();
}

void UIController::ShowFailedUI() {
  if (AudioManager* sounds = Sounds()) {
    sounds->StopMusic(kMusicFade);
    sounds->PlayFeedback(AudioManager::kLoseJingle);
  }
  // Start hid this text; it must be active again before it can show and pulse.
  if (levelFailed) levelFailed->gameObject().SetActive(true);
  if (anim) anim->Play("FailUIAnimation");
  SilenceChat();
  world().Service<engine::TweenService>().Kill("LevelCompletedText");
  if (!levelFailed) return;
  Ref<Transform> t(&levelFailed->transform());
  TweenScale(*t, Vec3(1.2f), 0.3f).SetId("LevelCompletedText").OnComplete([t] {
    if (t) TweenScale(*t, Vec3(1), 0.3f).SetId("LevelCompletedText");
  });
}

void UIController::ScrollBar() {
  if (anim) anim->Play("ScrollBar");
}
void UIController::CloseScrollBar() {
  if (anim) anim->Play("CloseScrollBar");
}
void UIController::PlayHandAnimation() {
  if (anim) anim->Play("HandAnimation");
}
void UIController::StopHandAnimation() {
  if (anim) anim->Stop("HandAnimation");
}

}  // namespace game
