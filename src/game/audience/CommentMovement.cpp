#include "game/audience/CommentMovement.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/UiTweens.h"
#include "game/audience/CommentsController.h"

namespace game {

using engine::Color;

namespace {

constexpr float kFadeTime = 0.2f;
constexpr float kShownTime = 2.1f;  // from the hand-out to the start of the fade-out
constexpr float kRiseHeight = 200;  // local height the card rises to
constexpr float kRiseTime = 8.3f;
}  // namespace

void CommentMovement::Describe(engine::ClassInfo<CommentMovement>& c) {
  c.Field("targetColor", &CommentMovement::targetColor);
}

void CommentMovement::Awake() {
  canvasGroup = GetComponent<engine::CanvasGroup>();
  text = GetComponentInChildren<engine::Text>();
  engine::Transform& root = transform();
  auto find = [&](const char* path) -> engine::Transform* {
    engine::Transform* t = root.Find(path);
    if (!t) engine::Log::Error(root.Path() + ": a chat card needs a child \"" + path + "\"");
    return t;
  };
  if (engine::Transform* t = find("Background/Content/Icon")) icon = t->gameObject().GetComponent<engine::Image>();
  if (engine::Transform* t = find("Background")) background = t->gameObject().GetComponent<engine::Image>();
  if (engine::Transform* t = find("Background/Content/Like")) like = t;
  if (engine::Transform* t = find("Background/Content/Like/Amount"))
    likesPuan = t->gameObject().GetComponent<engine::Text>();
  if (!canvasGroup) engine::Log::Error(root.Path() + ": a chat card needs a CanvasGroup on its root");
  if (!text) engine::Log::Error(root.Path() + ": a chat card needs a Text for its comment");
}

void CommentMovement::OnObjectSpawn() {
  // A card handed out again while its last rise still runs rises afresh
  // from the spawn point. The pool turns faster than the 8.3 s rise whenever
  // the chat takes cards it does not show (the cooking phases hide some),
  // and the old rise would go on holding the card where it was, out of the
  // chat's column and over the cards below it. (The old fade-out is left to
  // run: a card handed out again that soon still goes when it ends.)
  world().Service<engine::TweenService>().Kill(TweenId("MoveUp_"));
  if (canvasGroup) {
    canvasGroup->alpha = 0;
    engine::TweenAlpha(*canvasGroup, 1, kFadeTime);
  }
  engine::Transform* t = &transform();
  world().Service<engine::TweenService>()
      .To<float>([t] { return t->localPosition.y; }, [t](float y) { t->localPosition.y = y; }, kRiseHeight, kRiseTime)
      .SetEase(engine::Ease::Linear)
      .SetId(TweenId("MoveUp_"))
      .SetTarget(&gameObject(), gameObject().LifeToken());
  if (canvasGroup) {
    engine::Ref<engine::GameObject> card(&gameObject());
    engine::TweenAlpha(*canvasGroup, 0, kFadeTime).SetDelay(kShownTime).OnComplete([card] {
      if (card) card->SetActive(false);
    });
  }
  DetectCommentType();
}

void CommentMovement::DetectCommentType() {
  CommentsController* feed = CommentsController::Instance.Get();
  if (!feed) return;
  const bool chatLine = feed->selectComments == &feed->goodComments || feed->selectComments == &feed->badComments;
  if (chatLine) {
    SetCommentColor(engine::Colors::white);
    SetCommmentBackgroundColor(targetColor);
  } else {
    // A food request: the judgement later finds it by its white background.
    SetCommentColor(engine::Colors::black);
    SetCommmentBackgroundColor(engine::Colors::white);
    feed->foodCommentSpawnedCount += 1;
    engine::Log::Info("Food Comment Spawned Count: " + std::to_string(feed->foodCommentSpawnedCount));
  }
}

void CommentMovement::SetContent(const std::string& sprite, const std::string& context, bool wish) {
  if (icon) icon->sprite = sprite;
  if (text) text->text = context;
  CommentsController* feed = CommentsController::Instance.Get();
  const bool request = feed && feed->selectComments != &feed->badComments &&
                       feed->selectComments != &feed->goodComments;
  if (request) {
    // Two request cards in ten get a like badge.
    wish = engine::Random::Range(0, 10) > 7;
    whish = wish;
  }
  if (like) like->gameObject().SetActive(wish);
  // Written in two steps: GCC 12 warns falsely on "literal" + temporary.
  const int amount = engine::Random::Range(1, 20) * 5;
  if (likesPuan) likesPuan->text = std::string("+").append(std::to_string(amount));
}

void CommentMovement::SetCommentColor(const Color& color) {
  if (!text) return;
  const std::string id = TweenId("CommentColor_");
  world().Service<engine::TweenService>().Kill(id);
  engine::TweenColor(*text, color, 0.01f).SetId(id);
}

void CommentMovement::SetCommmentBackgroundColor(const Color& color) {
  if (!background) return;
  const std::string id = TweenId("BackgroundColor_");
  world().Service<engine::TweenService>().Kill(id);
  engine::TweenColor(*background, color, 0.1f).SetId(id);
}

}  // namespace game
