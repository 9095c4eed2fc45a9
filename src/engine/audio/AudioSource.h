// A sound source on a scene object. Whether it is playing follows game
// time and the clip's length, the same on every device.
#pragma once
#include "engine/audio/AudioDevice.h"
#include "engine/core/Assets.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/Object.h"

namespace engine {

class AudioSource : public Component {
 public:
  static constexpr const char* kClassName = "AudioSource";
  static void Describe(ClassInfo<AudioSource>& c) {
    c.Field("clip", &AudioSource::clip).Field("volume", &AudioSource::volume).Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake);
  }

  AudioClipRef clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;

  void Play();
  void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
  void Stop();
  bool isPlaying() const;
  void SetVolume(float v);
  void SetLoop(bool on);

  void Awake() override;
  void OnDestroy() override;
  void OnDisable() override { Stop(); }

 private:
  VoiceId Voice();
  VoiceId _voice = 0;
  bool _playing = false;
  double _startTime = 0;
  float _length = 0;
};

// Makes sound sources known to scene files, and sound clips loadable by
// name from the content's recipes.
void RegisterAudio();

}  // namespace engine
