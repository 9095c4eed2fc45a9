// The on-screen layers of a level: the start screen, the gameplay HUD with
// the level caption, the completed and failed screens, and short UI clips.
#pragma once
#include "engine/core/ClassInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"

namespace game {

// Holds references to the UI layers with the calls that show, hide and animate them. Only
// levelFailed, commentContorller and comments are registered as fields in Describe; Awake looks up
// the rest in the hierarchy, and Start fills anim.
class UIController : public engine::Component {
 public:
  static constexpr const char* kClassName = "UIController";
  static void Describe(engine::ClassInfo<UIController>& c);

  engine::Ref<engine::Canvas> startUI;
  engine::Ref<engine::Canvas> gameplayUI;
  engine::Ref<engine::Transform> topPanel;
  // The first active button below gameplayUI when Awake runs.
  engine::Ref<engine::Button> nextBtn;
  engine::Ref<engine::Text> counterText;
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Canvas> completedUI;
  engine::Ref<engine::Transform> completedPanel;
  engine::Ref<engine::Transform> completedButtons;
  engine::Ref<engine::CanvasGroup> completedBG;
  engine::Ref<engine::Canvas> failedUI;
  engine::Ref<engine::Transform> failedPanel;
  engine::Ref<engine::Transform> replyBtn;
  engine::Ref<engine::CanvasGroup> failedBG;
  engine::Ref<engine::Text> levelFailed;
  // Running sum of the AddCoin amounts; the label shows it when there is one.
  int counter = 0;
  engine::Ref<engine::ClipPlayer> anim;
  // SilenceChat disables the CommentsController components on this object and deactivates the one
  // below.
  engine::Ref<engine::GameObject> commentContorller;
  engine::Ref<engine::GameObject> comments;

  // Pass -1 for a bonus level.
  void SetLevel(int level);
  void AddCoin(int amount);
  void ShowNextBtn();
  void HideNextBtn();
  void HideStartUI();
  void ShowCompletedUI();
  void ShowFailedUI();
  void ScrollBar();
  void CloseScrollBar();
  void PlayHandAnimation();
  void StopHandAnimation();

  void Awake() override;
  void Start() override;

 private:
  void SilenceChat();
};

}  // namespace game
