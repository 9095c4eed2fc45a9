/*
 * Turns JSON sound recipes into clips of 16-bit samples. Each recipe is first checked in full and
 * copied into a plain ClipSpec, and the code after that relies on those checks: it does not test
 * ranges, empty lists or division by zero again. Rendering then adds every repeat of every voice
 * into one buffer of doubles, folds the tail of a loop clip over its head, and scales the result
 * to the wanted peak. Measuring stops after the checks and yields only name, rate and length.
 * Loading a file runs one of these two paths per recipe and gives up at the first problem.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMaxClipSeconds = 10;
// Must stay above 0: Curve::At divides one value by another and raises the ratio to a power, so a
// point at 0 Hz would break the glide.
constexpr double kMinHz = 1;
constexpr double kMaxHz = 20000;

// ------------------------------------------------------------ the recipe

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class FilterType { Lowpass, Highpass, Bandpass };

// A value over a voice's life: points (fraction of the voice, value), glided
// geometrically between them, as the ear hears pitch.
struct Curve {
  // At least one point, with strictly rising fractions and values above 0. ReadCurve enforces
  // this; At relies on it.
  std::vector<std::pair<double, double>> points;

  // Outside the listed fractions the nearest end value holds, so a single point is a constant.
  // Between two points equal steps in x multiply the value by equal factors: from 200 at 0 to 800
  // at 1, x = 0.5 gives 200 * 4^0.5 = 400, not the 500 of a straight line.
  double At(double x) const {
    if (x <= points.front().first) return points.front().second;
    if (x >= points.back().first) return points.back().second;
    // The search needs no bounds check: x is already known to lie below the last point, and above
    // the first, so i stops between 1 and the last index.
    size_t i = 1;
    while (points[i].first < x) ++i;
    auto [x0, v0] = points[i - 1];
    auto [x1, v1] = points[i];
    return v0 * std::pow(v1 / v0, (x - x0) / (x1 - x0));
  }
};

struct FilterSpec {
  FilterType type = FilterType::Lowpass;
  Curve freq;
  double q = 0.707;
};

struct FormantSpec {
  Curve freq;
  double q = 8;
  double gain = 1;
};

// A slow sine wobble of the loudness (tremolo) or the pitch (vibrato).
struct Wobble {
  double rate = 0;   // per second; 0: none
  double depth = 0;  // tremolo: share of the loudness; vibrato: semitones
};

struct VoiceSpec {
  Wave wave = Wave::Sine;
  double start = 0;
  double duration = 0;
  double volume = 1;
  // RenderVoice does not evaluate the pitch of a noise voice, since At on an empty curve would
  // read a missing point.
  Curve pitch;  // empty for noise
  std::optional<FilterSpec> filter;
  std::vector<FormantSpec> formants;
  double attack = 0.005, decay = 0, sustain = 1, release = 0.01;
  Wobble tremolo, vibrato;
  int count = 1;
  double spacing = 0;
  // Patterns cycled over the repeats. They must never be empty, because their size is the divisor
  // in the methods below; one neutral entry stands for no variation.
  std::vector<double> jitter{0}, volumes{1}, pitches{1};

  // Start time, volume and pitch factor of one repeat.
  double StartOf(int r) const { return start + r * spacing + jitter[size_t(r) % jitter.size()]; }
  // The pattern starts over when it runs out: with volumes {1, 0.5} and three repeats the factors
  // are 1, 0.5 and 1.
  double VolumeOf(int r) const { return volume * volumes[size_t(r) % volumes.size()]; }
  double PitchOf(int r) const { return pitches[size_t(r) % pitches.size()]; }
};

struct ClipSpec {
  std::string name;
  double duration = 0;
  double level = 0.8;
  bool loop = false;
  uint64_t seed = 0;
  std::vector<VoiceSpec> voices;
};

// Gives a clip without a seed the same noise on every run. Renaming such a clip changes its noise,
// and the wrap-around of the unsigned product is part of the hash.
uint64_t HashName(const std::string& name) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  // The bytes are taken as unsigned so that a character above 127 is not sign-extended, which
  // would make the hash depend on the platform's char.
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Short form for messages: 0.1 shows as 0.1, where std::to_string would give 0.100000.
std::string Show(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string Join(const std::string& at, const std::string& key) { return at.empty() ? key : at + "." + key; }

// Reads one recipe into a ClipSpec, checking every field; the first problem
// throws, naming the file, the clip and the field.
class RecipeReader {
 public:
  explicit RecipeReader(const std::string& file) : _file(file) {}

  ClipSpec Read(const json& recipe) {
    if (!recipe.is_object()) Fail("", std::string("a recipe must be an object, got ") + recipe.type_name());
    // Picked up before any check so that even the first error can name the clip. A missing name or
    // one of the wrong type is reported by Text just below.
    if (recipe.contains("name") && recipe["name"].is_string()) _clip = recipe["name"].get<std::string>();
    ClipSpec clip;
    clip.name = Text(recipe, "", "name");
    CheckKeys(recipe, "", {"name", "about", "duration", "level", "loop", "seed", "voices"});
    clip.duration = Number(recipe, "", "duration", std::nullopt, 0, kMaxClipSeconds, true);
    clip.level = Number(recipe, "", "level", 0.8, 0, 1, true);
    clip.loop = Flag(recipe, "", "loop", false);
    clip.seed = recipe.contains("seed") ? Seed(recipe["seed"]) : HashName(clip.name);
    // FoldLoop rewrites the first kLoopCrossfade seconds with the tail mixed in. This minimum
    // keeps the rewritten part to no more than about half of the clip.
    if (clip.loop && clip.duration < 2 * SoundSynth::kLoopCrossfade)
      Fail("duration", "a loop clip must last at least " + Show(2 * SoundSynth::kLoopCrossfade) + " s");

    // Voices come last because CheckTiming compares each of them with the clip's duration and loop
    // flag, which must be filled in by then.
    const json& voices = Require(recipe, "", "voices");
    if (!voices.is_array() || voices.empty()) Fail("voices", "expected a list of at least one voice");
    for (size_t i = 0; i < voices.size(); ++i)
      clip.voices.push_back(ReadVoice(voices[i], "voices[" + std::to_string(i) + "]", clip));
    return clip;
  }

 private:
  // Builds messages such as: sounds.json: clip "jump": voices[0].pitch: missing field. Being
  // noreturn, it lets callers such as ReadWave end on it without returning a value.
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    std::string where = _file + ": clip " + (_clip.empty() ? std::string("without a name") : "\"" + _clip + "\"");
    throw std::runtime_error(where + (field.empty() ? "" : ": " + field) + ": " + problem);
  }

  // Refuses unknown keys so that a misspelt optional field is reported instead of quietly leaving
  // its default in force.
  void CheckKeys(const json& obj, const std::string& at, std::initializer_list<const char*> allowed) const {
    for (const auto& item : obj.items()) {
      const std::string& key = item.key();
      bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; });
      if (!known) Fail(Join(at, key), "unknown field");
    }
  }

  // The returned reference points into the recipe and is good only as long as the recipe lives.
  // The contains test has to come first, because the const operator[] of nlohmann::json has no
  // defined result for a missing key.
  const json& Require(const json& obj, const std::string& at, const char* key) const {
    if (!obj.contains(key)) Fail(Join(at, key), "missing field");
    return obj[key];
  }

  // Call this before looking up keys in a nested value: operator[] with a key throws the library's
  // own exception on a non-object, without the file, clip and field.
  const json& Object(const json& v, const std::string& at) const {
    if (!v.is_object()) Fail(at, std::string("expected an object, got ") + v.type_name());
    return v;
  }

  std::string Text(const json& obj, const std::string& at, const char* key) const {
    const json& v = Require(obj, at, key);
    if (!v.is_string()) Fail(Join(at, key), std::string("expected a text, got ") + v.type_name());
    return v.get<std::string>();
  }

  bool Flag(const json& obj, const std::string& at, const char* key, bool fallback) const {
    if (!obj.contains(key)) return fallback;
    const json& v = obj[key];
    if (!v.is_boolean()) Fail(Join(at, key), std::string("expected true or false, got ") + v.type_name());
    return v.get<bool>();
  }

  // A number from min to max; above min only when aboveMin is set. The
  // field's name (field() gives it) is put together only for a message.
  template <class FieldName>
  double Value(const json& v, const FieldName& field, double min, double max, bool aboveMin) const {
    if (!v.is_number()) Fail(field(), std::string("expected a number, got ") + v.type_name());
    double x = v.get<double>();
    // Written as a test for being in range, not out of it, so a NaN fails the comparisons and is
    // refused.
    bool ok = (aboveMin ? x > min : x >= min) && x <= max;
    if (!ok)
      Fail(field(), (aboveMin ? "must be more than " + Show(min) + " and at most " : "must be from " + Show(min) + " to ") +
                      Show(max) + ", got " + Show(x));
    return x;
  }

  // Without a fallback the field is required. The fallback itself is returned unchecked, so
  // callers must pass one that lies within the range.
  double Number(const json& obj, const std::string& at, const char* key, std::optional<double> fallback, double min,
                double max, bool aboveMin = false) const {
    if (!obj.contains(key)) {
      if (!fallback) Fail(Join(at, key), "missing field");
      return *fallback;
    }
    return Value(obj[key], [&] { return Join(at, key); }, min, max, aboveMin);
  }

  // {"rate": per second, "depth": up to maxDepth} under key, when there is one.
  Wobble WobbleOf(const json& voice, const std::string& at, const char* key, double maxDepth) const {
    // The default Wobble has rate 0, which RenderVoice takes as no wobble. When the field is
    // present its rate must be above 0 and both keys are required.
    if (!voice.contains(key)) return {};
    std::string wat = Join(at, key);
    const json& w = Object(voice[key], wat);
    CheckKeys(w, wat, {"rate", "depth"});
    return {Number(w, wat, "rate", std::nullopt, 0, 200, true), Number(w, wat, "depth", std::nullopt, 0, maxDepth)};
  }

  uint64_t Seed(const json& v) const {
    // The parser stores whole numbers from 0 up as unsigned, so -1, 1.5 and 5.0 all fail here. So
    // does a json value built in code from a signed int.
    if (!v.is_number_unsigned()) Fail("seed", "expected a whole number from 0 up");
    return v.get<uint64_t>();
  }

  // A list of numbers, at least one, each from min to max (above min when
  // aboveMin is set).
  std::vector<double> Numbers(const json& obj, const std::string& at, const char* key, std::vector<double> fallback,
                              double min, double max, bool aboveMin) const {
    if (!obj.contains(key)) return fallback;
    const json& v = obj[key];
    std::string field = Join(at, key);
    // An empty list is refused because the pattern methods of VoiceSpec take an index modulo the
    // list's size.
    if (!v.is_array() || v.empty()) Fail(field, "expected a list of at least one number");
    std::vector<double> out;
    for (size_t i = 0; i < v.size(); ++i)
      out.push_back(Value(v[i], [&] { return field + "[" + std::to_string(i) + "]"; }, min, max, aboveMin));
    return out;
  }

  // Hz, or a contour [[fraction, Hz], ...] with fractions rising from 0 to 1.
  Curve ReadCurve(const json& v, const std::string& field) const {
    Curve c;
    if (v.is_number()) {
      // A plain number becomes one point, which At returns for every fraction.
      c.points.push_back({0, Value(v, [&] { return field; }, kMinHz, kMaxHz, false)});
      return c;
    }
    if (!v.is_array() || v.empty()) Fail(field, "expected Hz or a list of [fraction, Hz] points");
    for (size_t i = 0; i < v.size(); ++i) {
      auto at = [&] { return field + "[" + std::to_string(i) + "]"; };
      const json& p = v[i];
      if (!p.is_array() || p.size() != 2) Fail(at(), "expected a point [fraction of the voice, Hz]");
      double x = Value(p[0], [&] { return at() + "[0]"; }, 0, 1, false);
      double hz = Value(p[1], [&] { return at() + "[1]"; }, kMinHz, kMaxHz, false);
      // Equal fractions are refused as well as falling ones: two points at the same fraction would
      // make At divide by zero. The first need not be 0 nor the last 1, as the end values are
      // held.
      if (!c.points.empty() && x <= c.points.back().first) Fail(at(), "the fractions must rise from point to point");
      c.points.push_back({x, hz});
    }
    return c;
  }

  Wave ReadWave(const json& voice, const std::string& at) const {
    std::string name = Text(voice, at, "wave");
    static const std::pair<const char*, Wave> kWaves[] = {
        {"sine", Wave::Sine}, {"square", Wave::Square}, {"saw", Wave::Saw}, {"triangle", Wave::Triangle},
        {"noise", Wave::Noise}};
    for (const auto& [n, w] : kWaves)
      if (name == n) return w;
    Fail(Join(at, "wave"), "unknown oscillator \"" + name + "\" (sine, square, saw, triangle or noise)");
  }

  FilterSpec ReadFilter(const json& v, const std::string& at) const {
    Object(v, at);
    CheckKeys(v, at, {"type", "freq", "q"});
    FilterSpec f;
    std::string type = Text(v, at, "type");
    if (type == "lowpass") f.type = FilterType::Lowpass;
    else if (type == "highpass") f.type = FilterType::Highpass;
    else if (type == "bandpass") f.type = FilterType::Bandpass;
    else Fail(Join(at, "type"), "unknown filter \"" + type + "\" (lowpass, highpass or bandpass)");
    f.freq = ReadCurve(Require(v, at, "freq"), Join(at, "freq"));
    // The lower limit also keeps 1 / q finite in Filter::Process.
    f.q = Number(v, at, "q", 0.707, 0.1, 50);
    return f;
  }

  // Builds one voice, starting from the defaults of VoiceSpec; at is its path in the recipe, such
  // as voices[2], and prefixes the fields in messages. The clip must already have its duration and
  // loop flag.
  VoiceSpec ReadVoice(const json& v, const std::string& at, const ClipSpec& clip) const {
    Object(v, at);
    CheckKeys(v, at,
              {"about", "wave", "start", "duration", "volume", "pitch", "filter", "formants", "envelope", "tremolo",
               "vibrato", "repeat"});
    VoiceSpec voice;
    voice.wave = ReadWave(v, at);
    voice.start = Number(v, at, "start", 0, 0, kMaxClipSeconds);
    voice.duration = Number(v, at, "duration", std::nullopt, 0, kMaxClipSeconds, true);
    voice.volume = Number(v, at, "volume", 1, 0, 10, true);
    if (voice.wave == Wave::Noise) {
      if (v.contains("pitch")) Fail(Join(at, "pitch"), "a noise voice has no pitch (shape it with \"filter\")");
    } else {
      // Read only for tones, where it is required.
      voice.pitch = ReadCurve(Require(v, at, "pitch"), Join(at, "pitch"));
    }
    if (v.contains("filter")) voice.filter = ReadFilter(v["filter"], Join(at, "filter"));
    if (v.contains("formants")) {
      const json& list = v["formants"];
      if (!list.is_array() || list.empty()) Fail(Join(at, "formants"), "expected a list of at least one formant");
      for (size_t i = 0; i < list.size(); ++i) {
        std::string fat = Join(at, "formants[" + std::to_string(i) + "]");
        Object(list[i], fat);
        CheckKeys(list[i], fat, {"freq", "q", "gain"});
        FormantSpec f;
        f.freq = ReadCurve(Require(list[i], fat, "freq"), Join(fat, "freq"));
        f.q = Number(list[i], fat, "q", 8, 0.1, 50);
        f.gain = Number(list[i], fat, "gain", 1, 0, 10);
        voice.formants.push_back(std::move(f));
      }
    }
    if (v.contains("envelope")) {
      std::string eat = Join(at, "envelope");
      const json& e = Object(v["envelope"], eat);
      CheckKeys(e, eat, {"attack", "decay", "sustain", "release"});
      // The current value is passed as the fallback, so an envelope that sets only some of its
      // keys keeps the defaults for the others.
      voice.attack = Number(e, eat, "attack", voice.attack, 0, kMaxClipSeconds);
      voice.decay = Number(e, eat, "decay", voice.decay, 0, kMaxClipSeconds);
      voice.sustain = Number(e, eat, "sustain", voice.sustain, 0, 1);
      voice.release = Number(e, eat, "release", voice.release, 0, kMaxClipSeconds);
    }
    voice.tremolo = WobbleOf(v, at, "tremolo", 1);
    voice.vibrato = WobbleOf(v, at, "vibrato", 24);
    if (v.contains("repeat")) {
      std::string rat = Join(at, "repeat");
      const json& r = Object(v["repeat"], rat);
      CheckKeys(r, rat, {"count", "spacing", "jitter", "volumes", "pitches"});
      const json& count = Require(r, rat, "count");
      // The type test must come before the conversions. The range is tested in 64 bits, before the
      // value is narrowed to int, so a huge count cannot wrap into the valid range.
      if (!count.is_number_integer() || count.get<int64_t>() < 1 || count.get<int64_t>() > 1000)
        Fail(Join(rat, "count"), "expected a whole number from 1 to 1000");
      voice.count = count.get<int>();
      voice.spacing = Number(r, rat, "spacing", std::nullopt, 0, kMaxClipSeconds);
      // Jitter may be negative and so pull a repeat ahead of its regular place; CheckTiming
      // refuses one that would fall before the clip.
      voice.jitter = Numbers(r, rat, "jitter", voice.jitter, -1, 1, false);
      voice.volumes = Numbers(r, rat, "volumes", voice.volumes, 0, 10, true);
      voice.pitches = Numbers(r, rat, "pitches", voice.pitches, 0, 10, true);
    }
    // Has to follow the repeat block, since the start of each repeat depends on count, spacing and
    // jitter.
    CheckTiming(voice, at, clip);
    return voice;
  }

  // Every repeat starts inside the clip; in a plain clip it also ends there,
  // since the clip would cut it off with a click.
  void CheckTiming(const VoiceSpec& voice, const std::string& at, const ClipSpec& clip) const {
    // Tolerance for rounding in sums such as 0.1 + 0.2, which comes out slightly above 0.3. Half a
    // sample is about 0.000011 s, and a start of -0.000001 s still rounds to sample 0.
    const double halfSample = 0.5 / SoundSynth::kSampleRate;
    for (int r = 0; r < voice.count; ++r) {
      double start = voice.StartOf(r);
      std::string which = voice.count > 1 ? " (repeat " + std::to_string(r) + ")" : "";
      if (start < -halfSample) Fail(at, "starts before the clip" + which + ", at " + Show(start) + " s");
      if (start >= clip.duration) Fail(at, "starts after the clip's end" + which + ", at " + Show(start) + " s");
      double end = start + voice.duration;
      // Voices of a loop clip may run on past the end: the extra tail feeds the cross-fade, and
      // RenderVoice cuts off what lies beyond it.
      if (!clip.loop && end > clip.duration + halfSample)
        Fail(at, "ends at " + Show(end) + " s" + which + ", after the clip's duration of " + Show(clip.duration) + " s");
    }
  }

  std::string _file;
  std::string _clip;
};

// ------------------------------------------------------------ synthesis

// Deterministic white noise (SplitMix64), one stream per voice and repeat.
class Noise {
 public:
  explicit Noise(uint64_t seed) : _state(seed) {}
  double Next() {
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 53 bits, as many as a double holds exactly, and maps them to the range from -1
    // up to, but not including, 1.
    return double(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }

 private:
  uint64_t _state;
};

// A state-variable filter (trapezoidal form), stable while its frequency
// glides. The band-pass is scaled to a gain of 1 at its centre.
class Filter {
 public:
  // Handles one sample and carries its state to the next, so samples must come in order and each
  // sound needs its own Filter. Frequency and q may change on every call.
  double Process(double in, FilterType type, double hz, double q) {
    // The tangent grows without limit towards half the sample rate and turns negative beyond it.
    // The cap, 19845 Hz at 44100 samples per second, is needed because the pitch factor can push a
    // frequency far above kMaxHz.
    double g = std::tan(kPi * std::min(hz, 0.45 * SoundSynth::kSampleRate) / SoundSynth::kSampleRate);
    double k = 1 / q;
    double a1 = 1 / (1 + g * (g + k));
    double a2 = g * a1;
    double a3 = g * a2;
    double v3 = in - _ic2;
    double v1 = a1 * _ic1 + a2 * v3;
    double v2 = _ic2 + a2 * _ic1 + a3 * v3;
    // The state is updated only after v1 and v2 are worked out, because both need the old values.
    _ic1 = 2 * v1 - _ic1;
    _ic2 = 2 * v2 - _ic2;
    switch (type) {
      case FilterType::Lowpass: return v2;
      case FilterType::Highpass: return in - k * v1 - v2;
      case FilterType::Bandpass: return k * v1;
    }
    return v2;
  }

 private:
  double _ic1 = 0, _ic2 = 0;
};

// Softens the jumps of the square and saw waves so that high notes do not
// alias into a hiss.
double PolyBlep(double phase, double step) {
  // Phase runs from 0 up to 1 and step is the phase gained per sample. Only the samples within one
  // step of the wrap are corrected: the result nears 1 just before it, is -1 at phase 0 and fades
  // to 0 one step away.
  if (phase < step) {
    double t = phase / step;
    return t + t - t * t - 1;
  }
  if (phase > 1 - step) {
    double t = (phase - 1) / step;
    return t * t + t + t + 1;
  }
  return 0;
}

double Oscillator(Wave wave, double phase, double step, Noise& noise) {
  switch (wave) {
    case Wave::Sine: return std::sin(2 * kPi * phase);
    case Wave::Square: {
      double s = phase < 0.5 ? 1.0 : -1.0;
      // A square jumps twice a cycle: up at phase 0 and down at 0.5. The second correction is
      // therefore the same curve shifted by half a cycle with its sign reversed.
      return s + PolyBlep(phase, step) - PolyBlep(std::fmod(phase + 0.5, 1.0), step);
    }
    // At phase 0 the bare saw is -1 and the correction -1, which gives 0, the middle of the jump.
    case Wave::Saw: return 2 * phase - 1 - PolyBlep(phase, step);
    // Runs from 1 at phase 0 to -1 at 0.5 and back. It has no jumps, so it gets no correction.
    case Wave::Triangle: return 4 * std::abs(phase - 0.5) - 1;
    case Wave::Noise: return noise.Next();
  }
  return 0;
}

// Loudness factor at t seconds into the voice. An attack or decay of 0 is simply skipped, because
// its branch cannot be entered, and so never divides by zero.
double Envelope(const VoiceSpec& v, double t) {
  double e = v.sustain;
  if (t < v.attack) {
    e = t / v.attack;
  } else if (t < v.attack + v.decay) {
    double x = 1 - (t - v.attack) / v.decay;
    // With sustain 0.5, halfway through the decay x is 0.5 and the level 0.5 + 0.5 * 0.25 = 0.625;
    // a straight line would still be at 0.75.
    e = v.sustain + (1 - v.sustain) * x * x;  // falls fast, then settles: closer to a struck sound than a line
  }
  // Multiplies whatever level the earlier stages gave, so the voice fades towards 0 even if the
  // release overlaps the attack or decay. A release longer than the voice lowers it from the
  // start: 0.2 s on a 0.1 s voice begins at half the level.
  if (v.release > 0 && t > v.duration - v.release) e *= std::max(0.0, (v.duration - t) / v.release);
  return e;
}

// The one place where seconds become samples, rounded to the nearest. Render and Measure both use
// it, so they report the same length for a recipe.
int SampleCount(double seconds) { return int(std::lround(seconds * SoundSynth::kSampleRate)); }

// Adds one repeat of a voice into the mix from sample `first` on.
void RenderVoice(const VoiceSpec& v, int repeat, uint64_t seed, std::vector<double>& mix) {
  const double sr = SoundSynth::kSampleRate;
  const int first = SampleCount(v.StartOf(repeat));
  // Cut at the end of the mix, which matters for loop voices that run on past the tail.
  // CheckTiming keeps the first sample from being negative.
  const int count = std::min(SampleCount(v.duration), int(mix.size()) - first);
  const double volume = v.VolumeOf(repeat);
  const double tune = v.PitchOf(repeat);
  Noise noise(seed);
  // Oscillator phase, noise and filters all start afresh for each repeat, so overlapping repeats
  // do not disturb each other.
  Filter filter;
  std::vector<Filter> formants(v.formants.size());
  double phase = 0;
  for (int i = 0; i < count; ++i) {
    double t = i / sr;
    // Position in the voice, 0 at its first sample and 1 at its last. It is measured on the full
    // duration, not the cut count, so a voice cut off by the mix keeps the shape of its curves.
    // The max avoids a division by zero for a one-sample voice.
    double x = i / double(std::max(1, SampleCount(v.duration) - 1));
    double step = 0;
    if (v.wave != Wave::Noise) {
      double hz = v.pitch.At(x) * tune;
      // Depth is in semitones, 12 to the octave: a depth of 12 swings 440 Hz between 220 and 880.
      if (v.vibrato.rate > 0) hz *= std::pow(2.0, v.vibrato.depth / 12 * std::sin(2 * kPi * v.vibrato.rate * t));
      // At most half a cycle per sample. This also keeps the phase below 1.5 after each step, so
      // the single subtraction further down is enough to bring it back under 1.
      step = std::min(hz / sr, 0.5);
    }
    double s = Oscillator(v.wave, phase, step, noise);
    phase += step;
    if (phase >= 1) phase -= 1;
    if (v.filter) s = filter.Process(s, v.filter->type, v.filter->freq.At(x) * tune, v.filter->q);
    if (!v.formants.empty()) {
      double sum = 0;
      // Each formant filters the same input with its own state, and only the sum replaces s;
      // writing to s inside the loop would chain them instead.
      for (size_t f = 0; f < formants.size(); ++f)
        sum += v.formants[f].gain *
               formants[f].Process(s, FilterType::Bandpass, v.formants[f].freq.At(x) * tune, v.formants[f].q);
      s = sum;
    }
    double gain = volume * Envelope(v, t);
    // The factor starts at 1 and only dips: with depth 0.5 it swings between 1 and 0.5, and with
    // depth 1 it reaches silence.
    if (v.tremolo.rate > 0) gain *= 1 - v.tremolo.depth * 0.5 * (1 - std::cos(2 * kPi * v.tremolo.rate * t));
    mix[size_t(first + i)] += s * gain;
  }
}

uint64_t NoiseSeed(uint64_t clipSeed, size_t voice, int repeat) {
  // The added ones keep index 0 from multiplying to 0, which would drop it from the mix of bits.
  // Layered noise voices and repeats thus get different streams from one clip seed.
  return clipSeed ^ ((voice + 1) * 0xD6E8FEB86659FD93ull) ^ (uint64_t(repeat + 1) * 0xA0761D6478BD642Full);
}

// Equal-power fade of the tail past the end over the head: the last sample
// then runs on into the first as the voices would have gone on.
void FoldLoop(std::vector<double>& mix, int length) {
  // The mix must hold this many samples beyond length; Render allocates them for loop clips.
  const int fade = SampleCount(SoundSynth::kLoopCrossfade);
  for (int i = 0; i < fade; ++i) {
    // The squares of the two weights add up to 1. At i = 0 the head is replaced entirely by the
    // sample at length, the one that follows the clip's last sample, so the wrap is smooth.
    double a = 0.5 * kPi * i / fade;
    mix[size_t(i)] = mix[size_t(i)] * std::sin(a) + mix[size_t(length + i)] * std::cos(a);
  }
  mix.resize(size_t(length));
}

AudioClipData Render(const ClipSpec& clip, const std::string& file) {
  const int length = SampleCount(clip.duration);
  // A loop clip is mixed with the cross-fade's length on top: for 1 s that is 44100 + 2205 = 46305
  // samples, of which FoldLoop leaves 44100.
  std::vector<double> mix(size_t(length + (clip.loop ? SampleCount(SoundSynth::kLoopCrossfade) : 0)), 0.0);
  for (size_t vi = 0; vi < clip.voices.size(); ++vi)
    for (int r = 0; r < clip.voices[vi].count; ++r)
      RenderVoice(clip.voices[vi], r, NoiseSeed(clip.seed, vi, r), mix);
  if (clip.loop) FoldLoop(mix, length);

  // Measured after the fold, because the cross-fade changes the head and drops the tail.
  double peak = 0;
  for (double s : mix) peak = std::max(peak, std::abs(s));
  // Guards the division below, and turns a recipe that makes no sound into an error.
  if (peak < 1e-9) throw std::runtime_error(file + ": clip \"" + clip.name + "\": voices: the mixed clip is silent");
  // Brings the loudest sample to level: at 0.8 it ends up at 26214 of 32767. Voice volumes
  // therefore matter only relative to each other.
  const double scale = clip.level * 32767 / peak;

  AudioClipData out;
  out.name = clip.name;
  out.sampleRate = SoundSynth::kSampleRate;
  // Taken from the rounded sample count rather than the recipe's duration, so it agrees with the
  // number of samples.
  out.length = float(length) / SoundSynth::kSampleRate;
  out.samples.reserve(mix.size());
  for (double s : mix) out.samples.push_back(int16_t(std::lround(std::clamp(s * scale, -32767.0, 32767.0))));
  return out;
}

}  // namespace

// Uses a new reader for each recipe, since a reader remembers the clip name for its messages.
AudioClipData SoundSynth::Synthesize(const nlohmann::json& recipe) const {
  return Render(RecipeReader(_file).Read(recipe), _file);
}

// Does not render, so the test for a silent mix, which is part of Render, is not made here.
AudioClipData SoundSynth::Measure(const nlohmann::json& recipe) const {
  ClipSpec clip = RecipeReader(_file).Read(recipe);
  AudioClipData out;
  out.name = clip.name;
  out.sampleRate = kSampleRate;
  out.length = float(SampleCount(clip.duration)) / kSampleRate;
  return out;
}

// All or nothing: the first problem throws and no clips are returned. An empty clips list is
// accepted and gives an empty result.
std::vector<AudioClipData> LoadSoundRecipes(const std::string& path, bool synthesizeSamples) {
  std::string text, problem;
  switch (ReadSmallFile(path, kMaxContentFileBytes, text, problem)) {
    case FileRead::Ok: break;
    case FileRead::Missing: throw std::runtime_error(path + ": cannot read the file");
    case FileRead::Refused: throw std::runtime_error(path + ": " + problem);
  }
  json file;
  if (!ParseJson(text, kMaxContentNesting, file, problem)) throw std::runtime_error(path + ": " + problem);
  if (!file.is_object() || !file.contains("clips") || !file["clips"].is_array())
    throw std::runtime_error(path + ": expected an object with a \"clips\" list");
  for (const auto& [key, value] : file.items())
    if (key != "clips") throw std::runtime_error(path + ": " + key + ": unknown field");

  SoundSynth synth(path);
  std::set<std::string> names;
  std::vector<AudioClipData> clips;
  const json& list = file["clips"];
  for (size_t i = 0; i < list.size(); ++i) {
    const json& recipe = list[i];
    std::string at = path + ": clips[" + std::to_string(i) + "]";
    // Checked here before the reader runs, because a recipe without a name can only be pointed out
    // by its position in the list.
    if (!recipe.is_object() || !recipe.contains("name") || !recipe["name"].is_string())
      throw std::runtime_error(at + ": a recipe needs a \"name\" text");
    std::string name = recipe["name"].get<std::string>();
    // The insert reports whether the name was new, so a second use is caught before any work goes
    // into that clip.
    if (!names.insert(name).second) throw std::runtime_error(at + ": the name \"" + name + "\" is used twice");
    clips.push_back(synthesizeSamples ? synth.Synthesize(recipe) : synth.Measure(recipe));
  }
  return clips;
}

}  // namespace engine
