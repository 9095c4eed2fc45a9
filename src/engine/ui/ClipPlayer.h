// Plays named on-screen clips: keyframed properties of objects below the
// player's object and events that call behaviours by name.
#pragma once
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"

namespace engine {

class AnimProperty;

class ClipPlayer : public Component {
 public:
  static constexpr const char* kClassName = "ClipPlayer";
  static void Describe(ClassInfo<ClipPlayer>& c) {
    c.Field("clips", &ClipPlayer::clips).Field("playOnStart", &ClipPlayer::playOnStart);
  }
  std::vector<AnimClipRef> clips;
  std::string playOnStart;

  // Starts a clip from its beginning; a clip that is already playing goes
  // on from where it is. Other clips stop.
  void Play(const std::string& name);
  void Stop(const std::string& name);
  void Stop();
  bool IsPlaying(const std::string& name) const;
  const AnimClip* Find(const std::string& name) const;

  void Start() override;
  void AnimationStep(float deltaTime) override;

 private:
  void Apply(const AnimClip& clip, float time);
  void FireEvents(const AnimClip& clip, float from, float to);
  const AnimClip* _playing = nullptr;
  std::vector<const AnimProperty*> _properties;  // what each track of the playing clip writes
  float _time = 0;
};

}  // namespace engine
