/*
 * Keeps its own record of playback beside the device's: Play stamps the world time and clip
 * length, and isPlaying works from those without asking the device. One voice serves the source,
 * created by its first sound and held until OnDestroy. Volume or loop changes made before then are
 * just stored for Play to pass on.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Content.h"
#include "engine/core/World.h"

namespace engine {

VoiceId AudioSource::Voice() {
  if (!_voice) _voice = world().Service<AudioDevice>().CreateVoice();
  return _voice;
}

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDestroy() {
  if (_voice) {
    world().Service<AudioDevice>().Stop(_voice);
    world().Service<AudioDevice>().DestroyVoice(_voice);
    // Zero means no voice, so a later Stop can't reach the destroyed one.
    _voice = 0;
  }
}

void AudioSource::Play() {
  if (!clip) return;
  world().Service<AudioDevice>().Play(Voice(), *clip, volume, loop);
  _playing = true;
  _startTime = world().time();
  _length = clip->length;
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
  if (!oneShot) return;
  world().Service<AudioDevice>().PlayOneShot(Voice(), *oneShot, volume * volumeScale);
}

void AudioSource::Stop() {
  if (!_playing) return;
  _playing = false;
  if (_voice && World::HasCurrent()) world().Service<AudioDevice>().Stop(_voice);
}

bool AudioSource::isPlaying() const {
  if (!_playing) return false;
  if (loop) return true;
  return world().time() - _startTime < double(_length);
}

void AudioSource::SetVolume(float v) {
  volume = v;
  if (_voice) world().Service<AudioDevice>().SetVolume(_voice, v);
}

void AudioSource::SetLoop(bool on) {
  loop = on;
  if (_voice) world().Service<AudioDevice>().SetLoop(_voice, on);
  // A source that stops looping keeps playing to the end of the clip's pass.
  if (!on && _playing && _length > 0) {
    double elapsed = world().time() - _startTime;
    // A 2 s clip started at 10 and unlooped at 15 has elapsed 5, so its start moves to 14 and
    // isPlaying turns false at 16.
    _startTime = world().time() - std::fmod(elapsed, double(_length));
  }
}

void RegisterAudio() {
  ComponentRegistry::Add<AudioSource>();
  Content::SetAudioClipMaker(&SynthesizeClipByName);
}

}  // namespace engine
