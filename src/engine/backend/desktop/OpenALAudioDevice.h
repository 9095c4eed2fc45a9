// Sound on the desktop through OpenAL. Each voice (one sound source of the
// scene) owns an AL source; one-shots borrow a source from a small shared
// pool, so a burst of chopping sounds overlaps instead of cutting itself off.
// Clip samples are uploaded once per clip name.
#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class OpenALAudioDevice : public AudioDevice {
 public:
  // nullptr when there is no sound card (or OpenAL cannot start on it): the
  // caller then plays through the silent device.
  static std::unique_ptr<OpenALAudioDevice> Create();
  ~OpenALAudioDevice() override;
  OpenALAudioDevice(const OpenALAudioDevice&) = delete;
  OpenALAudioDevice& operator=(const OpenALAudioDevice&) = delete;

  VoiceId CreateVoice() override;
  void DestroyVoice(VoiceId voice) override;
  void Play(VoiceId voice, const AudioClipData& clip, float volume, bool loop) override;
  void PlayOneShot(VoiceId voice, const AudioClipData& clip, float volume) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetLoop(VoiceId voice, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetMuted(bool muted) override;
  void SetPaused(bool paused) override;
  void Update(float deltaTime) override;
  bool IsAudible() const override { return true; }

 private:
  static constexpr int kOneShotSources = 8;

  struct OneShot {
    ALuint source = 0;
    VoiceId owner = 0;  // the voice that played it last, so stopping the voice stops it too
  };

  OpenALAudioDevice(ALCdevice* device, ALCcontext* context);
  // The clip's buffer, uploaded on first use; 0 for a clip without samples.
  ALuint BufferFor(const AudioClipData& clip);
  // The voice's source, or 0 for an unknown voice.
  ALuint SourceOf(VoiceId voice) const;
  // A one-shot source that is free, or else the one that started longest ago.
  OneShot& NextOneShot();

  ALCdevice* _device;
  ALCcontext* _context;
  std::map<VoiceId, ALuint> _voices;
  VoiceId _nextVoice = 0;
  std::vector<OneShot> _oneShots;
  size_t _nextOneShot = 0;
  std::map<std::string, ALuint> _buffers;
  bool _paused = false;
  std::vector<ALuint> _pausedSources;  // what was playing when the game paused
};

}  // namespace engine
