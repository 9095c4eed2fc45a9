/*
 * Plays voices and one-shots on OpenAL sources. A voice id leads through _voices to a source of
 * its own, while a one-shot takes a source from the pool made in the constructor and notes the
 * voice as its owner, so that Stop reaches it too. Both take their sound from buffers that
 * BufferFor keeps by clip name. A source or buffer of 0 stands for none, and playing with it does
 * nothing. SetPaused remembers the sources it halted and resumes those.
 */
#include "engine/backend/desktop/OpenALAudioDevice.h"

#include <algorithm>

namespace engine {

std::unique_ptr<OpenALAudioDevice> OpenALAudioDevice::Create() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::unique_ptr<OpenALAudioDevice>(new OpenALAudioDevice(device, context));
}

OpenALAudioDevice::OpenALAudioDevice(ALCdevice* device, ALCcontext* context) : _device(device), _context(context) {
  // alGetError keeps an error until it is read. Reading it here drops an old one, so the check in
  // the loop sees the result of alGenSources.
  alGetError();
  for (int i = 0; i < kOneShotSources; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) break;  // fewer one-shots at once, still sound
    _oneShots.push_back(OneShot{source, 0});
  }
}

OpenALAudioDevice::~OpenALAudioDevice() {
  // Sources first: a buffer still attached to a source cannot be deleted.
  for (auto& [voice, source] : _voices) {
    alSourceStop(source);
    alDeleteSources(1, &source);
  }
  for (auto& shot : _oneShots) {
    alSourceStop(shot.source);
    alDeleteSources(1, &shot.source);
  }
  for (auto& [name, buffer] : _buffers) alDeleteBuffers(1, &buffer);
  // The order matters: a context is released before it is destroyed, and a device closes only once
  // its contexts are gone.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(_context);
  alcCloseDevice(_device);
}

VoiceId OpenALAudioDevice::CreateVoice() {
  ALuint source = 0;
  alGetError();
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) source = 0;  // out of sources: the voice stays silent
  // Ids start at 1, which leaves 0 free to mean no owner in a one-shot. A voice without a source
  // is still entered in the map, so it can play one-shots.
  VoiceId voice = ++_nextVoice;
  _voices[voice] = source;
  return voice;
}

void OpenALAudioDevice::DestroyVoice(VoiceId voice) {
  auto it = _voices.find(voice);
  if (it == _voices.end()) return;
  // Must come before the erase, since Stop looks up the source in _voices.
  Stop(voice);
  if (it->second) alDeleteSources(1, &it->second);
  // A deleted source left in this list would make alSourcePlayv fail on resume, and then none of
  // the others would start again.
  std::erase(_pausedSources, it->second);
  _voices.erase(it);
  for (auto& shot : _oneShots)
    if (shot.owner == voice) shot.owner = 0;
}

ALuint OpenALAudioDevice::SourceOf(VoiceId voice) const {
  auto it = _voices.find(voice);
  return it == _voices.end() ? 0 : it->second;
}

ALuint OpenALAudioDevice::BufferFor(const AudioClipData& clip) {
  // The name alone is the key: a second clip with the same name plays the first one's samples.
  if (auto it = _buffers.find(clip.name); it != _buffers.end()) return it->second;
  const std::vector<int16_t>& samples = clip.Samples();  // made now if the frames have not yet
  if (samples.empty()) return 0;
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  // The size is in bytes: 1000 samples make 2000.
  alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size() * sizeof(int16_t)),
               ALsizei(clip.sampleRate));
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  _buffers[clip.name] = buffer;
  return buffer;
}

void OpenALAudioDevice::Play(VoiceId voice, const AudioClipData& clip, float volume, bool loop) {
  ALuint source = SourceOf(voice);
  ALuint buffer = BufferFor(clip);
  if (!source || !buffer) return;
  alSourceStop(source);  // a playing source cannot change its buffer
  alSourcei(source, AL_BUFFER, ALint(buffer));
  alSourcef(source, AL_GAIN, volume);
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(source);
}

OpenALAudioDevice::OneShot& OpenALAudioDevice::NextOneShot() {
  for (auto& shot : _oneShots) {
    ALint state = AL_STOPPED;
    alGetSourcei(shot.source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) return shot;
  }
  // With all 8 sources playing, calls take slots 0, 1, 2 and so on up to 7, then 0 again. The pool
  // must not be empty, or the modulo divides by zero; PlayOneShot checks that first.
  OneShot& oldest = _oneShots[_nextOneShot];
  _nextOneShot = (_nextOneShot + 1) % _oneShots.size();
  return oldest;
}

void OpenALAudioDevice::PlayOneShot(VoiceId voice, const AudioClipData& clip, float volume) {
  ALuint buffer = BufferFor(clip);
  if (!buffer || _oneShots.empty() || !_voices.count(voice)) return;
  OneShot& shot = NextOneShot();
  // The new owner replaces the last one, whose Stop no longer touches this source.
  shot.owner = voice;
  alSourceStop(shot.source);
  alSourcei(shot.source, AL_BUFFER, ALint(buffer));
  alSourcef(shot.source, AL_GAIN, volume);
  alSourcei(shot.source, AL_LOOPING, AL_FALSE);
  alSourcePlay(shot.source);
}

void OpenALAudioDevice::SetVolume(VoiceId voice, float volume) {
  if (ALuint source = SourceOf(voice)) alSourcef(source, AL_GAIN, volume);
}

void OpenALAudioDevice::SetLoop(VoiceId voice, bool loop) {
  if (ALuint source = SourceOf(voice)) alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenALAudioDevice::Stop(VoiceId voice) {
  if (ALuint source = SourceOf(voice)) alSourceStop(source);
  for (auto& shot : _oneShots)
    if (shot.owner == voice) alSourceStop(shot.source);
}

// Works on the listener, so sources keep their own volume and play on unheard.
void OpenALAudioDevice::SetMuted(bool muted) { alListenerf(AL_GAIN, muted ? 0.0f : 1.0f); }

void OpenALAudioDevice::SetPaused(bool paused) {
  if (paused == _paused) return;
  _paused = paused;
  if (!paused) {
    // Playing a paused source continues from where it was halted.
    if (!_pausedSources.empty()) alSourcePlayv(ALsizei(_pausedSources.size()), _pausedSources.data());
    _pausedSources.clear();
    return;
  }
  std::vector<ALuint> all;
  for (const auto& [voice, source] : _voices) all.push_back(source);
  for (const auto& shot : _oneShots) all.push_back(shot.source);
  for (ALuint source : all) {
    // A voice without a source has the name 0, for which the query fails and leaves this value as
    // it is, so 0 never enters the list.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) _pausedSources.push_back(source);
  }
  if (!_pausedSources.empty()) alSourcePausev(ALsizei(_pausedSources.size()), _pausedSources.data());
}

// OpenAL mixes on its own thread; nothing is due once a frame.
void OpenALAudioDevice::Update(float) {}

}  // namespace engine
