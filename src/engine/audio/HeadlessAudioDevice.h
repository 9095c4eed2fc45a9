// The silent device: plays nothing, but remembers what was started, so
// tests and tools can tell which sounds a run would have made.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

struct PlayedSound {
  double time;  // device time (sum of the frame deltas) when it started
  std::string clip;
  bool oneShot;
  VoiceId voice;
  float volume;
};

class HeadlessAudioDevice : public AudioDevice {
 public:
  VoiceId CreateVoice() override { return ++_nextVoice; }
  void DestroyVoice(VoiceId) override {}
  void Play(VoiceId voice, const AudioClipData& clip, float volume, bool) override {
    Record(voice, clip, volume, false);
  }
  void PlayOneShot(VoiceId voice, const AudioClipData& clip, float volume) override {
    Record(voice, clip, volume, true);
  }
  void SetVolume(VoiceId, float) override {}
  void SetLoop(VoiceId, bool) override {}
  void Stop(VoiceId) override { ++_stops; }
  void SetMuted(bool muted) override { _muted = muted; }
  void Update(float deltaTime) override { _time += deltaTime; }
  bool IsAudible() const override { return false; }

  const std::vector<PlayedSound>& played() const { return _played; }
  int stops() const { return _stops; }
  bool muted() const { return _muted; }

 private:
  void Record(VoiceId voice, const AudioClipData& clip, float volume, bool oneShot) {
    if (_played.size() > 100000) _played.erase(_played.begin(), _played.begin() + 50000);
    _played.push_back(PlayedSound{_time, clip.name, oneShot, voice, volume});
  }
  VoiceId _nextVoice = 0;
  double _time = 0;
  int _stops = 0;
  bool _muted = false;
  std::vector<PlayedSound> _played;
};

}  // namespace engine
