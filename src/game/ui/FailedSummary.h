// The failed screen's reasons: how the audience's mood ended against the
// mark a win needs, with the mood bar's face, and how many viewers were
// left; on a cooking level whose ingredients were spoiled, that they were,
// in the hint line under the viewers (the child "ViewersHint", whose own
// words stand otherwise). Filled in while the screen shows, from the mood
// bar, the viewer counter and the cooking manager of the level.
#pragma once
#include <string>

#include "engine/core/ClassInfo.h"
#include "engine/ui/Image.h"

namespace game {

class FailedSummary : public engine::Component {
 public:
  static constexpr const char* kClassName = "FailedSummary";
  static void Describe(engine::ClassInfo<FailedSummary>& c);

  // Designer-set.
  engine::Ref<engine::Text> moodText;     // "Audience mood 86"
  engine::Ref<engine::Text> moodHint;     // "A win needs it below 75"
  engine::Ref<engine::Image> moodFace;    // the mood bar's face for that value
  engine::Ref<engine::Text> viewersText;  // "12 viewers"

  // The lines for a mood and a viewer count.
  static std::string MoodLine(float mood);
  static std::string MoodHintLine();
  static std::string ViewersLine(int viewers);
  // Why a meal cooked from spoiled ingredients was lost; empty for none.
  static std::string SpoiledLine(int spoiledIngredients, int ingredients);

  void OnEnable() override { Fill(); }
  void LateUpdate() override { Fill(); }  // the counters may still be settling

 private:
  void Fill();
};

}  // namespace game
