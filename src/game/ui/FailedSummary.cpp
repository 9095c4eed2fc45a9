#include "game/ui/FailedSummary.h"

#include <cmath>

#include "engine/core/World.h"
#include "game/audience/BarController.h"
#include "game/audience/ViewerController.h"
#include "game/cooking/CookingManager.h"
#include "game/core/GameManager.h"
#include "game/ui/FinalBar.h"
#include "game/ui/MoodBarLook.h"

namespace game {

namespace {
// A level is completed when the mood bar ends below the first star's mark.
constexpr float kWinBelow = FinalBar::kStarThresholds[0];
}  // namespace

void FailedSummary::Describe(engine::ClassInfo<FailedSummary>& c) {
  c.Field("moodText", &FailedSummary::moodText).Field("moodHint", &FailedSummary::moodHint)
      .Field("moodFace", &FailedSummary::moodFace).Field("viewersText", &FailedSummary::viewersText);
}

std::string FailedSummary::MoodLine(float mood) {
  // Whole units, rounded down: a failed level's mood (75 or more) never
  // reads as if it were below the mark.
  return "Audience mood " + std::to_string(int(std::floor(mood)));
}

std::string FailedSummary::MoodHintLine() {
  return "A win needs it below " + std::to_string(int(kWinBelow));
}

std::string FailedSummary::ViewersLine(int viewers) {
  return std::to_string(viewers) + (viewers == 1 ? " viewer" : " viewers");
}

std::string FailedSummary::SpoiledLine(int spoiled, int ingredients) {
  if (spoiled <= 0) return "";
  if (spoiled >= ingredients) return "The ingredients were spoiled";
  return std::to_string(spoiled) + (spoiled == 1 ? " ingredient was spoiled" : " ingredients were spoiled");
}

void FailedSummary::Fill() {
  const float mood = BarController::Instance ? BarController::Instance->Value() : 100.0f;
  if (moodText) moodText->text = MoodLine(mood);
  if (moodHint) moodHint->text = MoodHintLine();
  if (moodFace) {
    const MoodBarLook* look = world().FindObjectOfType<MoodBarLook>();
    moodFace->sprite = look ? look->FaceFor(mood) : "face_angry";
  }
  if (viewersText && ViewerController::Instance) viewersText->text = ViewersLine(ViewerController::Instance->viewerCount);
  // Spoiled ingredients turned meatballs bad (all of them when all three
  // were): that, more than the chat, lost the meal.
  const GameManager* gm = GameManager::Instance.Get();
  const CookingManager* cooking = gm ? gm->cookingManager.Get() : nullptr;
  engine::Transform* hint = transform().Find("ViewersHint");
  engine::Text* hintText = hint ? hint->gameObject().GetComponent<engine::Text>() : nullptr;
  if (cooking && hintText)
    if (std::string why = SpoiledLine(cooking->badFood, cooking->_foodCount); !why.empty()) hintText->text = why;
}

}  // namespace game
