// How the audience's mood bar looks. The bar fills as the audience gets
// angrier and empties as it gets happier, so its look says which way is
// good: the face at the end of the fill follows the value in a few steps
// (delighted near 0, angry near 100), and the fill goes from green (happy)
// through yellow to a warm red (angry). It only reads the slider; the bar's
// rules stay with BarController.
#pragma once
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

class MoodBarLook : public engine::Component {
 public:
  static constexpr const char* kClassName = "MoodBarLook";
  static void Describe(engine::ClassInfo<MoodBarLook>& c);

  // Designer-set.
  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::Image> fill;  // the slider's fill picture, grown from its left end
  engine::Ref<engine::Image> face;  // rides on the fill's end
  // Faces from the happiest to the angriest, and the values that part them
  // (one fewer): a value below faceLimits[i] shows faces[i].
  std::vector<std::string> faces{"face_love", "face_happy", "face_neutral", "face_sad", "face_angry"};
  std::vector<float> faceLimits{25, 50, 75, 90};
  engine::Color happyColor{0.25f, 0.8f, 0.35f, 1};
  engine::Color middleColor{1.0f, 0.8f, 0.2f, 1};
  engine::Color angryColor{0.96f, 0.32f, 0.24f, 1};

  // The face and the fill colour for a value of the bar (0..100).
  std::string FaceFor(float value) const;
  engine::Color ColorFor(float value) const;

  void Start() override { Show(); }
  void LateUpdate() override { Show(); }

 private:
  void Show();
};

}  // namespace game
