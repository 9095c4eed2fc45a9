/*
 * Adds ten component classes to the engine's registry, one call per class, and keeps no state.
 */
#include "game/audience/AudienceComponents.h"

#include "engine/core/ClassInfo.h"
#include "game/audience/BarController.h"
#include "game/audience/CommentMovement.h"
#include "game/audience/CommentsController.h"
#include "game/audience/ObjectPooling.h"
#include "game/audience/ViewerController.h"
#include "game/audience/WaterBarController.h"
#include "game/ui/FailedSummary.h"
#include "game/ui/FinalBar.h"
#include "game/ui/MoodBarLook.h"
#include "game/ui/TutorialController.h"

namespace game {

// RegisterGameComponents names the same ten classes in its own lists, so renaming or removing one
// means changing both places.
void RegisterAudienceComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Add<CommentsController>();
  ComponentRegistry::Add<CommentMovement>();
  ComponentRegistry::Add<ObjectPooling>();
  ComponentRegistry::Add<ViewerController>();
  ComponentRegistry::Add<BarController>();
  ComponentRegistry::Add<WaterBarController>();
  // From here on come the result-screen, tutorial and mood-look classes, whose headers are under
  // game/ui.
  ComponentRegistry::Add<FinalBar>();
  ComponentRegistry::Add<TutorialController>();
  ComponentRegistry::Add<MoodBarLook>();
  ComponentRegistry::Add<FailedSummary>();
}

}  // namespace game
