// The level's sound player: one sound source and a numbered clip table.
// After a sound starts, further requests are ignored for a short gap so
// that bursts (one per cut piece, one per chat card) do not pile up.
#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/ClassInfo.h"

namespace game {

class AudioManager : public engine::Component {
 public:
  static constexpr const char* kClassName = "AudioManager";
  static void Describe(engine::ClassInfo<AudioManager>& c) {
    c.Field("delayBetweenClip", &AudioManager::delayBetweenClip).Field("clips", &AudioManager::clips);
  }

  float delayBetweenClip = 0.1f;
  std::vector<engine::AudioClipRef> clips;
  engine::Ref<engine::AudioSource> source;
  bool canPlay = true;

  void Play();
  void Play(int index);
  void Play(int min, int max);
  void PlayOneShot();
  void PlayOneShot(int index);
  void PlayOneShot(int min, int max);
  void Stop();
  void Stop(float duration);
  bool IsPlaying() const { return source && source->isPlaying(); }

  void Awake() override;

 private:
  bool Prepare();
  void PlayClip(int index, bool oneShot);
};

}  // namespace game
