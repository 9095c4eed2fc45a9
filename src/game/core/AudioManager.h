// The level's sound player: one sound source and a numbered clip table.
// After a sound starts, further requests are ignored for a short gap so
// that bursts (one per cut piece, one per chat card) do not pile up.
// Besides it, two sources of their own: the feedback of the player's taps
// and the result jingles (never dropped by the gap, never holding it), and
// the quiet music loop under the stream.
#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/ClassInfo.h"

namespace game {

class AudioManager : public engine::Component {
 public:
  static constexpr const char* kClassName = "AudioManager";
  static void Describe(engine::ClassInfo<AudioManager>& c) {
    c.Field("delayBetweenClip", &AudioManager::delayBetweenClip).Field("clips", &AudioManager::clips)
        .Field("feedbackSource", &AudioManager::feedbackSource).Field("musicSource", &AudioManager::musicSource)
        .Field("musicVolume", &AudioManager::musicVolume);
  }

  // The table's sounds after the game's own (indices 0 to 20).
  static constexpr int kFoodTap = 21;      // a tap has chosen a food
  static constexpr int kWinJingle = 22;    // the completed screen comes up
  static constexpr int kLoseJingle = 23;   // the failed screen comes up
  static constexpr int kStreamMusic = 24;  // the loop under the stream

  float delayBetweenClip = 0.1f;
  std::vector<engine::AudioClipRef> clips;
  engine::Ref<engine::AudioSource> source;
  bool canPlay = true;
  // Designer-set: the sources of the feedback sounds and of the music.
  engine::Ref<engine::AudioSource> feedbackSource;
  engine::Ref<engine::AudioSource> musicSource;
  float musicVolume = 0.3f;

  void Play();
  void Play(int index);
  void Play(int min, int max);
  void PlayOneShot();
  void PlayOneShot(int index);
  void PlayOneShot(int min, int max);
  void Stop();
  void Stop(float duration);
  bool IsPlaying() const { return source && source->isPlaying(); }

  // Plays clips[index] on the feedback source, over what it plays.
  void PlayFeedback(int index);
  // Starts the music loop at musicVolume (it keeps playing if it already does).
  void StartMusic();
  // Fades the music out over `duration` seconds and stops it.
  void StopMusic(float duration);

  void Awake() override;

 private:
  bool Prepare();
  void PlayClip(int index, bool oneShot);
  const engine::AudioClipRef* Clip(int index) const;
  void FadeOut(engine::Ref<engine::AudioSource> src, float duration);
};

}  // namespace game
