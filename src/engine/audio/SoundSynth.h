// The sound synthesiser. The game ships no recorded sound: every clip is
// made at start-up from a small recipe in content/sounds.json, a few layered
// voices mixed and normalised.
//
// The file:
//   {"clips": [ recipe, ... ]}          the order is the levels' usual clip table
// A recipe:
//   "name"      text, required
//   "duration"  seconds, required (more than 0, at most 10)
//   "level"     peak of the mixed clip, 0..1 of full scale (default 0.8)
//   "loop"      true for a clip that repeats seamlessly (default false)
//   "seed"      integer for the noise voices (default: made from the name)
//   "about"     text for the sound designer, ignored
//   "voices"    list of voices, required, at least one
// A voice:
//   "wave"      "sine", "square", "saw", "triangle" or "noise", required
//   "duration"  seconds, required; "start" seconds (default 0)
//   "volume"    0..10 (default 1), before the clip is normalised
//   "pitch"     Hz, or a contour [[fraction of the voice, Hz], ...] glided
//               between points; required for tones, refused for noise
//   "filter"    {"type": "lowpass"|"highpass"|"bandpass", "freq": Hz or
//               contour, "q" (default 0.707)}
//   "formants"  [{"freq": Hz or contour, "q" (default 8), "gain" (default 1)}]
//               band-passes summed in parallel after the filter: vowels
//   "envelope"  {"attack", "decay", "release" seconds, "sustain" 0..1};
//               release ends with the voice; defaults 0.005, 0, 0.01, 1
//   "tremolo"   {"rate" Hz, "depth" 0..1}; "vibrato" {"rate" Hz, "depth" semitones}
//   "repeat"    {"count", "spacing" seconds between starts, and patterns
//               cycled over the repeats: "jitter" seconds added to each
//               start, "volumes" and "pitches" factors (pitches also scale
//               the filter and formant frequencies)}
//
// A voice of a plain clip must end within the clip. A loop clip is made a
// little longer and its tail is cross-faded over its head, so the end runs
// into the start: its steady voices should run past the end.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/AudioDevice.h"

namespace engine {

class SoundSynth {
 public:
  static constexpr int kSampleRate = 44100;
  // How much of a loop clip's tail is faded over its head.
  static constexpr float kLoopCrossfade = 0.05f;

  // file names the recipes' file in error messages.
  explicit SoundSynth(std::string file) : _file(std::move(file)) {}

  // The clip with its samples. A bad recipe throws std::runtime_error
  // naming the file, the clip and the field.
  AudioClipData Synthesize(const nlohmann::json& recipe) const;
  // The clip's name and length only, after the same checks: all that the
  // silent device needs.
  AudioClipData Measure(const nlohmann::json& recipe) const;

 private:
  std::string _file;
};

// Every clip of a recipe file, in the file's order; without samples when
// synthesizeSamples is false. Throws std::runtime_error naming the file for
// an unreadable or malformed file, a bad recipe or a name used twice.
std::vector<AudioClipData> LoadSoundRecipes(const std::string& path, bool synthesizeSamples = true);

}  // namespace engine
