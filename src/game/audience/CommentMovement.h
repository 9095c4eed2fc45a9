// One chat card: avatar, text, an optional like badge with an amount, on a
// coloured background. Handed out by the pool, it fades in, rises, fades
// out after 2.1 s and hides itself; it paints itself as a friendly or
// unfriendly line (white on targetColor) or as a food request (black on
// white), which is what the feed's judgement later looks for.
#pragma once
#include <string>

#include "engine/core/ClassInfo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/audience/IPooledObject.h"

namespace game {

class CommentMovement : public engine::Component, public IPooledObject {
 public:
  static constexpr const char* kClassName = "CommentMovement";
  static void Describe(engine::ClassInfo<CommentMovement>& c);

  // Found at creation below the card's root.
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::Image> icon;        // "Background/Content/Icon"
  engine::Ref<engine::Image> background;  // "Background"
  bool whish = false;                     // shows the like badge
  engine::Ref<engine::Transform> like;    // "Background/Content/Like"
  engine::Ref<engine::Text> likesPuan;    // "Background/Content/Like/Amount"
  // Designer-set: the background of friendly and unfriendly lines.
  engine::Color targetColor{0.2f, 0.16f, 0.36f, 0.85f};

  std::string currentComment() const { return text ? text->text : std::string(); }

  void OnObjectSpawn() override;
  void SetContent(const std::string& sprite, const std::string& context, bool wish);
  void SetCommentColor(const engine::Color& color);
  void SetCommmentBackgroundColor(const engine::Color& color);

  void Awake() override;

 private:
  void DetectCommentType();
  std::string TweenId(const char* prefix) const { return prefix + std::to_string(GetInstanceID()); }
};

}  // namespace game
