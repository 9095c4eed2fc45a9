// The failed screen's reasons: how the audience's mood ended against the
// mark a win needs, with the mood bar's face, and how many viewers were
// left. Filled in while the screen shows, from the mood bar and the viewer
// counter of the level.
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

  void OnEnable() override { Fill(); }
  void LateUpdate() override { Fill(); }  // the counters may still be settling

 private:
  void Fill();
};

}  // namespace game
