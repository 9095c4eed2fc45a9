// The sound output the engine's sound sources play through. The headless
// device plays nothing but keeps track of what would be heard; the desktop
// and web builds play through OpenAL.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"

namespace engine {

using VoiceId = uint32_t;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // A voice is one sound source's channel; one-shots mix over it.
  virtual VoiceId CreateVoice() = 0;
  virtual void DestroyVoice(VoiceId voice) = 0;
  virtual void Play(VoiceId voice, const AudioClipData& clip, float volume, bool loop) = 0;
  virtual void PlayOneShot(VoiceId voice, const AudioClipData& clip, float volume) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void SetLoop(VoiceId voice, bool loop) = 0;
  virtual void Stop(VoiceId voice) = 0;
  // Mutes or unmutes everything (the player's sound toggle).
  virtual void SetMuted(bool muted) = 0;
  // Holds every sound where it is while the game is paused (its window left
  // the screen), and goes on from there when it resumes.
  virtual void SetPaused(bool /*paused*/) {}
  // Called once a frame with the frame's delta.
  virtual void Update(float deltaTime) = 0;
  // True when the device produces real sound (false on the silent device).
  virtual bool IsAudible() const = 0;
};

}  // namespace engine
