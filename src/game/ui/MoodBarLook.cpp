/*
 * Turns the slider's value into a face, a fill colour and a place for the face. Show works all of
 * this out afresh at the start and on every late update, so no earlier value is kept and the look
 * follows whatever the slider holds.
 */
#include "game/ui/MoodBarLook.h"

#include <algorithm>

namespace game {

void MoodBarLook::Describe(engine::ClassInfo<MoodBarLook>& c) {
  c.Field("slider", &MoodBarLook::slider).Field("fill", &MoodBarLook::fill).Field("face", &MoodBarLook::face)
      .Field("faces", &MoodBarLook::faces).Field("faceLimits", &MoodBarLook::faceLimits)
      .Field("happyColor", &MoodBarLook::happyColor).Field("middleColor", &MoodBarLook::middleColor)
      .Field("angryColor", &MoodBarLook::angryColor);
  c.Check([](const MoodBarLook& l, engine::CheckReport& r) {
    if (!l.slider) r.Error("slider", "the mood bar's look needs the bar's slider");
    if (l.faces.empty()) r.Error("faces", "the mood bar needs at least one face");
    if (l.faceLimits.size() + 1 != l.faces.size())
      r.Error("faceLimits", "there must be one limit fewer than faces (" + std::to_string(l.faces.size()) +
                                " faces, " + std::to_string(l.faceLimits.size()) + " limits)");
    if (!std::is_sorted(l.faceLimits.begin(), l.faceLimits.end()))
      r.Error("faceLimits", "the limits must rise from the happiest face to the angriest");
  });
}

std::string MoodBarLook::FaceFor(float value) const {
  if (faces.empty()) return "";
  // With the default limits, 60 is not below 25 or 50 but is below 75, so faces[2] is chosen;
  // exactly 25 already gives faces[1]. The test on faces.size() keeps the index valid even with
  // too many limits.
  size_t i = 0;
  while (i < faceLimits.size() && i + 1 < faces.size() && !(value < faceLimits[i])) ++i;
  return faces[i];
}

engine::Color MoodBarLook::ColorFor(float value) const {
  float t = std::clamp(value / 100.0f, 0.0f, 1.0f);
  // Both halves meet at middleColor for a value of 50. A value of 75 gives t 0.75 and a mix
  // halfway from middleColor to angryColor.
  return t < 0.5f ? glm::mix(happyColor, middleColor, t * 2) : glm::mix(middleColor, angryColor, t * 2 - 1);
}

void MoodBarLook::Show() {
  if (!slider) return;
  const float value = slider->value();
  if (fill) fill->color = ColorFor(value);
  // The colour is set before this return, so a bar without a face is still tinted.
  if (!face) return;
  face->sprite = FaceFor(value);
  if (fill) {
    // On the fill's end: the fill grows from its left edge by the slider's share.
    const engine::Transform& f = fill->transform();
    engine::Vec3 at = face->transform().localPosition;
    // At a share of 0.25, with a fill 200 wide and a scale of 1, the face sits 50 left of the
    // fill's position. Only x changes; the face keeps its own height and depth.
    at.x = f.localPosition.x + (slider->normalizedValue() - 0.5f) * fill->size.x * f.localScale.x;
    face->transform().localPosition = at;
  }
}

}  // namespace game
