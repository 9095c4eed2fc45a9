// The live chat beside the stream picture. It puts a comment card into the
// chat every 0.74 s, asks now and then for one of the foods on the table,
// judges each eaten food against the open request and sets off the
// audience's reaction: viewers, mood bar, card colours, particles, the red
// light flash and the chat's tone. Cooking levels get phase chatter instead
// until the meal is ready; bonus levels stay silent until the food panel
// hands over.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Routine.h"
#include "engine/render/MeshRenderer.h"
#include "game/audience/Signal.h"

namespace game {

class CommentMovement;
class CookingManager;
class ObjectPooling;
class TargetFood;

class CommentsController : public engine::Component {
 public:
  static constexpr const char* kClassName = "CommentsController";
  static void Describe(engine::ClassInfo<CommentsController>& c);

  static engine::Ref<CommentsController> Instance;

  // Designer-set.
  float spawnInterval = 1;
  engine::Ref<ObjectPooling> objectPool;
  engine::Ref<engine::GameObject> spawnPos;
  std::vector<std::string> icons;  // avatar sprite names
  std::vector<std::string> goodComments;
  std::vector<std::string> badComments;
  std::vector<std::string> goodEmoji;
  std::vector<std::string> badEmoji;
  engine::Ref<engine::ParticleEffect> commentParticle;
  engine::Ref<engine::ParticleEffect> heartParticle;
  std::string stillNotSelect = "nothing yet";  // stands for "no food tapped in time"
  bool hasBreakTime = false;
  engine::Ref<CommentMovement> targetCookingEat;

  // Chat state.
  std::optional<std::string> selectFood;  // the food of the open request
  bool whish = false;                     // like flag handed to every card
  // Where chat lines come from now: &goodComments, &badComments, or the
  // one-line request array. Cards tell a request card by it being neither.
  const std::vector<std::string>* selectComments = nullptr;
  const std::vector<std::string>* selectEmoji = nullptr;  // none while a request shows
  std::vector<engine::Ref<CommentMovement>> foods;        // cards out while a request was open
  std::vector<std::string> foodComments;                  // foods the chat may ask for
  int foodCount = 0;                                      // wanted foods: divisor of the bar steps
  std::optional<std::string> selectedFoodComment;         // last request, for repeats
  int foodCommentSpawnedCount = 0;
  int foodCommentCount = 0;  // 0.1 s steps counted by the request timer
  bool isClicked = false;
  bool hasAnimationBreak = false;
  bool onBreakTime = false;
  bool isPlay = false;
  engine::Ref<engine::Light> mainLight;
  engine::Color startLightColor{1, 1, 1, 1};
  bool isFoodCommentsSpawned = false;
  Signal FoodCommentEvent;

  void Play(bool restartSpawning);
  void PlayForScrollDetect();
  void FoodCommentList();
  void CheckComment(const std::string& food);
  void SpawnFoodComment(TargetFood& food);
  bool IsCookEatingTarget(const std::string& targetToEat);
  void SpawnedFoodComment();
  void SetBreakTime();
  void FinisToBreakTime();
  void WatchAnimations();
  void FinishWatchedAnimations();

  // Run as scheduled calls by name.
  void SpawnComment();
  void ShowFoodComments();
  void ShowSameFoodComment();
  void ForHandAnimation();

  void Awake() override;
  void Start() override;

 private:
  void DetectFoodCommentCount();
  void SpawnCookedFoodComment(CommentMovement& comment, const std::vector<std::string>& comments);
  engine::Routine IncreaceFoodCommentSpawnCount();

  void ListenToFoodComments();
  void RestartRequestTimer();
  void ResumeRequests();
  void OpenRequest(const std::string& foodName);
  void BackToFriendlyChat();
  void SpawnPhaseComment(CookingManager& cm);
  engine::GameObject* TakeCard();
  void PlaceCard(engine::GameObject& card);
  std::string BuildEmoji(const std::vector<std::string>* source);
  static const std::string& Draw(const std::vector<std::string>& list);
  bool CookingButNotEating() const;
  void FlashLightRed();

  std::vector<std::string> _requestComments;  // the one-line request array
  bool _listening = false;                    // FoodCommentEvent is handled
};

}  // namespace game
