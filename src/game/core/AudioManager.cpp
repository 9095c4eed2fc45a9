/*
 * Plays sounds picked from a numbered clip table on up to three sources. Requests for the main
 * source go through Prepare, which drops them while canPlay is false and otherwise closes that
 * gate until a timer callback opens it again; PlayClip then looks the clip up and starts it.
 * Feedback and music go straight to their own sources without touching the gate. Fades run as
 * tweens tied to the source, so StartMusic can cancel one by its target.
 */
#include "game/core/AudioManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/tween/TweenService.h"
#include "game/core/GameManager.h"
#include "game/core/Timer.h"

namespace game {

using engine::Random;

void AudioManager::Awake() {
  source = GetComponent<engine::AudioSource>();
  canPlay = true;
}

bool AudioManager::Prepare() {
  if (!canPlay || clips.empty()) return false;
  // A finished fade leaves the source at volume 0, so each accepted request turns it back up.
  if (source) source->SetVolume(1);
  Timer* timer = GameManager::Instance ? GameManager::Instance->GetTimer() : nullptr;
  if (timer) {
    // The callback holds a Ref and tests it, because this component may be gone when the delay
    // ends.
    engine::Ref<AudioManager> self(this);
    timer->Add({this, "AllowNextClip", [self] {
                  if (self) self->canPlay = true;
                }},
               delayBetweenClip, "");
  } else {
    // No timer in this scene: nothing would open the gap again.
    engine::Log::Warning("AudioManager: no timer in this level; sounds play without a gap");
    return true;
  }
  // The gate closes before the index is looked up, so a request for a missing clip still uses up
  // the gap.
  canPlay = false;
  return true;
}

const engine::AudioClipRef* AudioManager::Clip(int index) const {
  if (index < 0 || index >= int(clips.size()) || !clips[size_t(index)]) {
    engine::Log::Warning("AudioManager: no sound at index " + std::to_string(index));
    return nullptr;
  }
  return &clips[size_t(index)];
}

void AudioManager::PlayClip(int index, bool oneShot) {
  const engine::AudioClipRef* clip = Clip(index);
  if (!clip || !source) return;
  if (oneShot) {
    source->PlayOneShot(*clip);
  } else {
    source->clip = *clip;
    source->Play();
  }
}

void AudioManager::PlayFeedback(int index) {
  if (!feedbackSource) return;
  if (const engine::AudioClipRef* clip = Clip(index)) feedbackSource->PlayOneShot(*clip);
}

void AudioManager::StartMusic() {
  if (!musicSource) return;
  // This comes before the volume is set: a live fade would go on lowering it and stop the music at
  // its end.
  world().Service<engine::TweenService>().KillTarget(musicSource.Get());  // a fade-out under way
  musicSource->SetVolume(musicVolume);
  if (musicSource->isPlaying()) return;
  const engine::AudioClipRef* clip = Clip(kStreamMusic);
  if (!clip) return;
  musicSource->clip = *clip;
  musicSource->SetLoop(true);
  musicSource->Play();
}

void AudioManager::StopMusic(float duration) {
  if (!musicSource || !musicSource->isPlaying()) return;
  FadeOut(musicSource, duration);
}

void AudioManager::Play() {
  if (!Prepare()) return;
  PlayClip(Random::Range(0, int(clips.size())), false);
}
void AudioManager::Play(int index) {
  if (!Prepare()) return;
  PlayClip(index, false);
}
void AudioManager::Play(int min, int max) {
  if (!Prepare()) return;
  // Range leaves out its upper end, so Play(3, 5) asks for Range(3, 6) and gets 3, 4 or 5.
  PlayClip(Random::Range(min, max + 1), false);
}
void AudioManager::PlayOneShot() {
  if (!Prepare()) return;
  PlayClip(Random::Range(0, int(clips.size())), true);
}
void AudioManager::PlayOneShot(int index) {
  if (!Prepare()) return;
  PlayClip(index, true);
}
void AudioManager::PlayOneShot(int min, int max) {
  if (!Prepare()) return;
  PlayClip(Random::Range(min, max + 1), true);
}

void AudioManager::Stop() {
  if (source && source->isPlaying()) source->Stop();
}

void AudioManager::Stop(float duration) {
  if (!source || !source->isPlaying()) return;
  FadeOut(source, duration);
}

void AudioManager::FadeOut(engine::Ref<engine::AudioSource> src, float duration) {
  world().Service<engine::TweenService>()
      .To<float>([src] { return src ? src->volume : 0.0f; },
                 [src](float v) {
                   if (src) src->SetVolume(v);
                 },
                 0.0f, duration)
      .SetTarget(src.Get(), src->LifeToken())
      .OnComplete([src] {
        if (src) src->Stop();
      });
}

}  // namespace game
