// The sound synthesiser and the shipped recipes: every clip the game plays is
// made, is heard, fits 16 bits, lasts as declared and comes out the same on
// every run; the sizzle loops without a seam; bad recipes are refused with
// the file, the clip and the field named.
#include <gtest/gtest.h>

#include <cmath>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "TestWorld.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Content.h"
#include "engine/audio/SoundSynth.h"

using namespace engine;
using nlohmann::json;

namespace {

// Used both to load the recipes and as the file label handed to SynthesizeClipByName, whose error
// text must contain this exact string.
const std::string kSoundsFile = std::string(FEAST_CONTENT_DIR) + "/sounds.json";

// Parses the recipes apart from the loader, so that the declared durations and levels can be held
// against what LoadSoundRecipes makes of them. A file that cannot be opened leaves a failed
// stream, on which json::parse throws.
json ReadShippedRecipes() {
  std::ifstream in(kSoundsFile);
  return json::parse(in);
}

// The shipped clips, made once for the whole suite.
const std::vector<AudioClipData>& ShippedClips() {
  // Being local to the function, the list is made at the first call and not at program start, so a
  // load error is thrown inside a running test. If the load throws, the static stays uninitialised
  // and the next call tries again.
  static const std::vector<AudioClipData> clips = LoadSoundRecipes(kSoundsFile);
  return clips;
}

// The reference points into the static list and stays valid for the rest of the run. An unknown
// name throws, so a misspelt name in a test cannot pass as an empty clip.
const AudioClipData& ShippedClip(const std::string& name) {
  for (const auto& c : ShippedClips())
    if (c.name == name) return c;
  throw std::runtime_error("no shipped clip " + name);
}

// Synthesises one recipe written inline as JSON text. "test.json" serves as the file label that
// begins the error messages, as MalformedRecipe expects.
AudioClipData Make(const std::string& recipe) { return SoundSynth("test.json").Synthesize(json::parse(recipe)); }

// Largest magnitude among the samples from index `from` up to but not including `to`, with `to`
// cut to the clip's end. Widening to int lets -32768 count as 32768. An empty range gives 0, the
// same answer as silence, so a check for silence needs a range that really lies inside the clip.
int Peak(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}

// Root mean square over the same kind of half-open range as Peak. The range must hold at least one
// sample: with `from` equal to the end it would divide zero by zero.
double Rms(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  double sum = 0;
  // Must come before the division below, which uses `to - from` as the sample count; the default
  // SIZE_MAX left as it is would shrink the result to almost nothing.
  to = std::min(to, s.size());
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

// Upward zero crossings a second between two times: the pitch of a tone,
// the brightness of a noise.
double CrossingRate(const AudioClipData& clip, double from, double to) {
  // Times in seconds become sample indices, and the end is cut to the clip so the loop cannot read
  // past it. The loop starts at a + 1 because each step looks back one sample.
  size_t a = size_t(from * clip.sampleRate), b = std::min(clip.samples.size(), size_t(to * clip.sampleRate));
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i)
    if (clip.samples[i - 1] < 0 && clip.samples[i] >= 0) ++crossings;
  // Divides by the time asked for, not by the part found in the clip, so `to` should lie within
  // the clip. A 440 Hz tone measured from 0.05 to 0.45 s crosses upward about 176 times, and 176 /
  // 0.4 = 440. One crossing more or less there shifts the result by 2.5.
  return crossings / (to - from);
}


// Mean power of the clip around a frequency (a few neighbouring bins, so
// that one bin's luck with noise does not decide).
double BandPower(const AudioClipData& clip, double hz) {
  double sum = 0;
  // Probes 21 frequencies in steps of 1%, from 0.9 to 1.1 times hz. For 2000 Hz that is 1800 to
  // 2200 Hz.
  for (int k = -10; k <= 10; ++k) {
    // w is the probe's phase advance per sample in radians, and c the fixed coefficient of the
    // recurrence below. The highest probe has to stay under half the sample rate; the largest used
    // here, 12000 * 1.1 = 13200 Hz, is well below 22050.
    double w = 2 * std::numbers::pi * hz * (1 + 0.01 * k) / clip.sampleRate, c = 2 * std::cos(w);
    // The filter state starts from zero for every probe; carried over, it would mix one
    // frequency's result into the next.
    double s1 = 0, s2 = 0;
    for (int16_t x : clip.samples) {
      double s0 = x + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    sum += s1 * s1 + s2 * s2 - c * s1 * s2;  // Goertzel
  }
  // 21 is the number of probes in the loop above and must change with its bounds. The power is not
  // divided by the clip's length, so it suits ratios within one clip, not absolute limits.
  return sum / 21;
}

// ------------------------------------------------------------ shipped clips

TEST(ShippedSounds, HoldEveryClipTheGamePlaysInTheLevelsTableOrder) {
  // The vectors are compared whole, so order and count matter as well as the names: a clip added,
  // removed or moved in sounds.json needs the same change here.
  const std::vector<std::string> expected = {
      "sniff",      "chew_soft",   "chew_crunch", "chew_squish", "happy",     "sad",          "laugh",
      "angry",      "huhu_happy",  "burning_hiss", "vomit",      "gulp",      "bite_1",       "bite_2",
      "bite_3",     "bite_4",      "star_ding",   "wrong_buzzer", "knife_chop", "sizzle_loop", "pick_pop",
      "food_tap",   "win_jingle",  "lose_jingle", "stream_music"};
  std::vector<std::string> names;
  ASSERT_NO_THROW(for (const auto& c : ShippedClips()) names.push_back(c.name));
  EXPECT_EQ(names, expected);
}

TEST(ShippedSounds, AreHeardFitSixteenBitsAndLastAsDeclared) {
  json recipes = ReadShippedRecipes();
  const auto& clips = ShippedClips();
  // The loop below pairs clip i with recipe i, so the counts have to agree before any recipe is
  // indexed.
  ASSERT_EQ(clips.size(), recipes["clips"].size());
  for (size_t i = 0; i < clips.size(); ++i) {
    const AudioClipData& clip = clips[i];
    const json& recipe = recipes["clips"][i];
    SCOPED_TRACE(clip.name);
    double duration = recipe["duration"];
    // A recipe without a level is expected to peak at 0.8, that is 0.8 * 32767 = 26213.6, give or
    // take 2. This default has to agree with the one the synthesiser applies.
    double level = recipe.value("level", 0.8);
    EXPECT_GE(duration, 0.1);
    // Effects and jingles are short; only a loop (the sizzle, the music) is long.
    EXPECT_LE(duration, recipe.value("loop", false) ? 8.0 : 2.0);
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_EQ(clip.samples.size(), size_t(std::lround(duration * 44100)));
    // The sample count is rounded to the nearest whole sample, so the length may differ slightly
    // from the declared duration; one sample period covers that.
    EXPECT_NEAR(clip.length, duration, 1.0 / 44100);
    // Normalised to the recipe's level, never pinned against the rails.
    EXPECT_NEAR(Peak(clip.samples), level * 32767, 2);
    EXPECT_LT(Peak(clip.samples), 32767);
    // More than a lone click: real energy over the clip.
    EXPECT_GT(Rms(clip.samples), 0.03 * 32767);
  }
}

// Renders the whole file a second time and compares it sample by sample with the cached clips.
// State leaking from one load into the next, such as a noise generator that is not reseeded, would
// show up as a difference.
TEST(ShippedSounds, AreTheSameOnEveryRun) {
  std::vector<AudioClipData> again = LoadSoundRecipes(kSoundsFile);
  ASSERT_EQ(again.size(), ShippedClips().size());
  for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].samples, ShippedClips()[i].samples) << again[i].name;
}

// The silent device only measures clips; its lengths must be the ones a
// sound card plays, or a sound would end at different times per build.
TEST(ShippedSounds, MeasuredLengthsMatchTheSynthesisedOnes) {
  // The false asks for lengths without samples.
  std::vector<AudioClipData> measured = LoadSoundRecipes(kSoundsFile, false);
  ASSERT_EQ(measured.size(), ShippedClips().size());
  for (size_t i = 0; i < measured.size(); ++i) {
    EXPECT_EQ(measured[i].name, ShippedClips()[i].name);
    EXPECT_TRUE(measured[i].samples.empty()) << measured[i].name;
    // Exact equality of doubles is intended: measuring has to arrive at the length by the same
    // rounding as synthesis, not merely come close.
    EXPECT_EQ(measured[i].length, ShippedClips()[i].length) << measured[i].name;
  }
}

TEST(ShippedSounds, ClipsAreFoundByNameWithOrWithoutSamples) {
  json recipes = ReadShippedRecipes();
  std::string error;
  // The third argument chooses between a full clip and one that has only its length. Both lookups
  // share `error`, which the assertion below prints if either comes back null.
  AudioClipRef full = SynthesizeClipByName(recipes, "star_ding", true, kSoundsFile, error);
  AudioClipRef measured = SynthesizeClipByName(recipes, "star_ding", false, kSoundsFile, error);
  ASSERT_TRUE(full && measured) << error;
  EXPECT_EQ(full->samples, ShippedClip("star_ding").samples);
  EXPECT_TRUE(measured->samples.empty());
  EXPECT_EQ(measured->length, full->length);

  // An unknown name is reported by a null clip and a filled `error`, not by an exception as in
  // LoadSoundRecipes. The message has to name both the file and the clip.
  EXPECT_EQ(SynthesizeClipByName(recipes, "kazoo", true, kSoundsFile, error), nullptr);
  EXPECT_NE(error.find(kSoundsFile), std::string::npos) << error;
  EXPECT_NE(error.find("\"kazoo\""), std::string::npos) << error;
}

// A level's clips come without samples; they are made a clip a frame, or
// at once when one is played first, and come out as the synthesiser makes
// them. A silent device never gets any.
TEST(ShippedSounds, LoadedClipsGetTheirSamplesLater) {
  RegisterAudio();
  Content content(FEAST_CONTENT_DIR);
  // Samples have to be asked for: the `silent` Content further down skips this call, and its clips
  // stay empty.
  content.SetSynthesizeSamples(true);
  std::string error;
  // The order of the two loads matters: the ding is loaded first and the happy clip second, and
  // the steps below rely on both still being unrendered.
  AudioClipRef ding = content.LoadAudioClip("star_ding", error);
  AudioClipRef happy = content.LoadAudioClip("happy", error);
  ASSERT_TRUE(ding && happy) << error;
  EXPECT_FALSE(ding->Rendered());
  EXPECT_FALSE(happy->Rendered());
  EXPECT_EQ(ding->length, ShippedClip("star_ding").length);

  // Samples() makes the samples on the spot when they are not there yet, whereas reading the
  // `samples` field, as done for the ding below, shows just what has been rendered so far.
  EXPECT_EQ(happy->Samples(), ShippedClip("happy").samples);  // played before its turn
  EXPECT_TRUE(content.RenderPendingClip());                   // the ding's turn
  EXPECT_TRUE(ding->Rendered());
  EXPECT_EQ(ding->samples, ShippedClip("star_ding").samples);
  // RenderPendingClip returns true when it made a clip and false when nothing was left to make.
  // Happy was rendered by Samples() above, so it must not be made a second time or reported as
  // work.
  EXPECT_FALSE(content.RenderPendingClip());  // the happy one was made already
  // Compares the references: loading the same name again hands back the same clip object, with the
  // samples it already has.
  EXPECT_EQ(content.LoadAudioClip("star_ding", error), ding);

  Content silent(FEAST_CONTENT_DIR);
  AudioClipRef quiet = silent.LoadAudioClip("star_ding", error);
  ASSERT_TRUE(quiet) << error;
  EXPECT_TRUE(quiet->Samples().empty());
  EXPECT_FALSE(silent.RenderPendingClip());
  EXPECT_EQ(content.LoadAudioClip("kazoo", error), nullptr);
  EXPECT_NE(error.find("\"kazoo\""), std::string::npos) << error;
}

// ------------------------------------------------------------ loops

struct LoopCase {
  // `make` is a function and not a finished clip because the parameter list is built while tests
  // are being registered. The clip is made when its test runs, so an error in making it fails that
  // test.
  const char* what;
  std::function<AudioClipData()> make;
};

// googletest finds PrintTo by the parameter's type, so it has to stay in the same namespace as
// LoopCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.what; }

class LoopJoin : public ::testing::TestWithParam<LoopCase> {};

// Played end to end, the last sample runs into the first like any other
// step, and the level does not dip or swell at the seam.
TEST_P(LoopJoin, EndRunsSmoothlyIntoStart) {
  AudioClipData clip = GetParam().make();
  const auto& s = clip.samples;
  // More than 0.1 s of sound, so the two 882-sample windows below fit without overlapping.
  ASSERT_GT(s.size(), 4410u);
  int largestStep = 0;
  // The largest jump between neighbouring samples inside the clip is the yardstick for the seam,
  // so a noisy clip is allowed a bigger jump than a smooth hum. The subtraction is done in int and
  // cannot overflow.
  for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
  int seam = std::abs(s.front() - s.back());
  EXPECT_LE(seam, largestStep);

  const size_t edge = 882;  // 20 ms
  double whole = Rms(s);
  // A clip that faded in or out at its ends would pass the step check above, as both ends would be
  // near zero, but would be heard as a dip on each round. Comparing the first and last 20 ms with
  // the whole clip's level catches that.
  EXPECT_GT(Rms(s, 0, edge), 0.6 * whole);
  EXPECT_LT(Rms(s, 0, edge), 1.6 * whole);
  EXPECT_GT(Rms(s, s.size() - edge), 0.6 * whole);
  EXPECT_LT(Rms(s, s.size() - edge), 1.6 * whole);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, LoopJoin,
    ::testing::Values(LoopCase{"shipped sizzle", [] { return ShippedClip("sizzle_loop"); }},
                      LoopCase{"shipped music", [] { return ShippedClip("stream_music"); }},
                      // 97.3 Hz does not fit a whole number of cycles into 0.25 s:
                      // cut off plainly, the seam would jump.
                      LoopCase{"tone that does not fit the loop", [] {
                                 // 97.3 * 0.25 = 24.325 cycles, so a plain cut ends about a third
                                 // of the way into a cycle. Attack and release are 0 so that no
                                 // envelope hides the jump. The voice lasts 0.15 s beyond the
                                 // clip, an overrun that is refused in the clip without a loop in
                                 // MalformedRecipe.
                                 return Make(R"({"name": "hum", "duration": 0.25, "loop": true, "voices": [
                                   {"wave": "sine", "pitch": 97.3, "duration": 0.4, "envelope": {"attack": 0, "release": 0}}]})");
                               }}),
    [](const auto& info) { return test::CaseName(info.param.what); });

// ------------------------------------------------------------ voices

struct ToneCase {
  // Goes into the recipe as the wave name and also becomes the test's name suffix, so it must be a
  // single word of letters, digits or underscores.
  const char* wave;
  double hz;
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.wave << " " << c.hz << " Hz"; }

class Oscillator : public ::testing::TestWithParam<ToneCase> {};

TEST_P(Oscillator, PlaysAtItsPitch) {
  const ToneCase& c = GetParam();
  // std::to_string writes 440 as 440.000000, which is still a valid JSON number.
  AudioClipData clip = Make(std::string(R"({"name": "tone", "duration": 0.5, "voices": [{"wave": ")") + c.wave +
                            R"(", "pitch": )" + std::to_string(c.hz) + R"(, "duration": 0.5}]})");
  // The first and last 50 ms are left out to keep the start and end of the tone from disturbing
  // the count. The 2% margin is 8.8 crossings a second at 440 Hz and 4.4 at 220 Hz, more than the
  // 2.5 that a single crossing is worth.
  EXPECT_NEAR(CrossingRate(clip, 0.05, 0.45), c.hz, c.hz * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Waves, Oscillator,
                         ::testing::Values(ToneCase{"sine", 440}, ToneCase{"square", 300}, ToneCase{"saw", 220},
                                           ToneCase{"triangle", 500}),
                         [](const auto& info) { return std::string(info.param.wave); });

TEST(Voice, PitchGlidesAlongItsContour) {
  // Contour points are [fraction of the voice, Hz], so 1 means the voice's end and not one second,
  // though here the two coincide.
  AudioClipData clip = Make(R"({"name": "rise", "duration": 1, "voices": [
    {"wave": "sine", "pitch": [[0, 200], [1, 800]], "duration": 1}]})");
  // Each window is 0.1 s, where one crossing counts for 10 a second, hence the wide margins. A
  // glide by equal ratios passes 200 * 4^0.05 = 214 Hz at 0.05 s and 200 * 4^0.95 = 746 Hz at 0.95
  // s. A straight line in Hz would give 230 and 770, which also lie within the margins, so this
  // test does not tell the two apart.
  EXPECT_NEAR(CrossingRate(clip, 0.0, 0.1), 215, 20);  // 200 Hz at the start, four times that at the end
  EXPECT_NEAR(CrossingRate(clip, 0.9, 1.0), 750, 40);
}

TEST(Voice, FiltersShapeNoise) {
  auto noise = [](const std::string& filter) {
    return Make(R"({"name": "n", "duration": 0.5, "voices": [{"wave": "noise", "duration": 0.5, "filter": )" + filter +
                "}]}");
  };
  AudioClipData low = noise(R"({"type": "lowpass", "freq": 400})");
  AudioClipData high = noise(R"({"type": "highpass", "freq": 6000})");
  AudioClipData band = noise(R"({"type": "bandpass", "freq": 2000, "q": 8})");
  // Ten times the power (10 dB) on the side that passes.
  EXPECT_GT(BandPower(low, 200), 10 * BandPower(low, 4000));
  EXPECT_GT(BandPower(high, 12000), 10 * BandPower(high, 1000));
  // The comparison points 500 and 8000 Hz lie two octaves below and above the centre, so both
  // sides of the band are checked.
  EXPECT_GT(BandPower(band, 2000), 10 * BandPower(band, 500));
  EXPECT_GT(BandPower(band, 2000), 10 * BandPower(band, 8000));
}

// Chewing: bursts at start + n * spacing + the jitter pattern, louder and
// softer by the volume pattern, silence between them.
TEST(Voice, RepeatsFollowSpacingAndPatterns) {
  AudioClipData clip = Make(R"({"name": "chew", "duration": 0.5, "voices": [
    {"wave": "sine", "pitch": 1000, "duration": 0.02, "envelope": {"attack": 0.001, "release": 0.001},
     "repeat": {"count": 3, "spacing": 0.1, "jitter": [0, 0.01], "volumes": [1, 0.5]}}]})");
  const auto& s = clip.samples;
  std::vector<double> onsets;
  // A sample louder than 300 opens a new burst only if the last onset is more than 30 ms back. A
  // burst lasts 20 ms, so its own later swings are ignored, while the closest pair of bursts, at
  // 0.11 and 0.2 s, is still told apart.
  for (size_t i = 1; i < s.size(); ++i)
    if (std::abs(s[i]) > 300 && (onsets.empty() || i / 44100.0 > onsets.back() + 0.03)) onsets.push_back(i / 44100.0);
  ASSERT_EQ(onsets.size(), 3u);
  EXPECT_NEAR(onsets[0], 0.0, 0.002);
  // Second repeat: 1 * 0.1 spacing + 0.01 jitter = 0.11 s.
  EXPECT_NEAR(onsets[1], 0.11, 0.002);
  EXPECT_NEAR(onsets[2], 0.2, 0.002);  // the patterns cycle: the third repeat takes the first jitter
  // Samples 4410 to 8820 span 0.1 to 0.2 s and hold the second burst; the first 4410 hold the
  // first. Taking the ratio of the peaks keeps the clip's overall level out of the check.
  EXPECT_NEAR(Peak(s, 4410, 8820) / double(Peak(s, 0, 4410)), 0.5, 0.03);
  // The first burst ends at 0.02 s and the second starts at 0.11 s, so this stretch must be
  // exactly zero, not just quiet. The last burst ends at 0.22 s, which is why the next check
  // starts at 0.23.
  EXPECT_EQ(Peak(s, size_t(0.03 * 44100), size_t(0.1 * 44100)), 0);
  EXPECT_EQ(Peak(s, size_t(0.23 * 44100)), 0);
}

TEST(Voice, NoiseFollowsTheRecipeSeed) {
  // The seed is spliced in as a piece of JSON and has to bring its own trailing comma.
  auto noise = [](const char* seed) {
    return Make(std::string(R"({"name": "n", "duration": 0.1, )") + seed +
                R"("voices": [{"wave": "noise", "duration": 0.1}]})");
  };
  EXPECT_EQ(noise(R"("seed": 7, )").samples, noise(R"("seed": 7, )").samples);
  EXPECT_NE(noise(R"("seed": 7, )").samples, noise(R"("seed": 8, )").samples);
}

// ------------------------------------------------------------ bad recipes

struct BadRecipe {
  // Becomes the test's name through CaseName, and googletest demands that names within a suite
  // differ, so each case needs its own wording.
  const char* what;
  const char* patch;     // JSON patch applied to a good recipe
  const char* expected;  // the end of the error message, after the file and the clip
};

void PrintTo(const BadRecipe& c, std::ostream* os) { *os << c.what; }

class MalformedRecipe : public ::testing::TestWithParam<BadRecipe> {};

// The silent build measures clips without making them: it must refuse the
// same recipes with the same words.
TEST_P(MalformedRecipe, IsRefusedNamingFileClipAndField) {
  const BadRecipe& c = GetParam();
  // The voice fills 0.4 s of the 0.5 s clip, and the cases build on that slack of 0.1 s: a start
  // of 0.3 ends at 0.7 s, and a second repeat 0.2 s later ends at 0.6 s.
  json good = json::parse(R"({"name": "beep", "duration": 0.5, "voices": [
    {"wave": "sine", "pitch": 440, "duration": 0.4, "envelope": {"attack": 0.01}}]})");
  // Shows that the unpatched recipe is accepted, so a refusal below is due to the patch.
  ASSERT_NO_THROW(SoundSynth("test.json").Synthesize(good));
  // patch() returns a changed copy. A "replace" or "remove" needs its path to exist in the good
  // recipe or the patch itself throws, so fields absent there, such as loop or repeat, are set
  // with "add".
  json bad = good.patch(json::parse(c.patch));
  for (bool measure : {false, true}) {
    // Declared inside the loop so that the message from synthesising cannot satisfy the check for
    // measuring. If nothing is thrown it stays empty and the search below fails.
    std::string message;
    try {
      SoundSynth synth("test.json");
      measure ? synth.Measure(bad) : synth.Synthesize(bad);
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
    // A substring search, so `expected` may stop early: the unknown filter case leaves out
    // whatever follows "notch".
    EXPECT_NE(message.find(std::string("test.json: clip ") + c.expected), std::string::npos)
        << c.what << (measure ? " (measured)" : "") << "\n  got: " << message << "\n  expected: " << c.expected;
  }
}

// Indices in the expected messages count from 0: "repeat 1" is the second burst and "pitch[2]" the
// third contour point. A recipe without a name cannot be quoted, so its message reads "clip
// without a name" instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRecipe,
    ::testing::Values(
        BadRecipe{"unknown oscillator", R"([{"op": "replace", "path": "/voices/0/wave", "value": "sqare"}])",
                  R"("beep": voices[0].wave: unknown oscillator "sqare" (sine, square, saw, triangle or noise))"},
        BadRecipe{"negative clip duration", R"([{"op": "replace", "path": "/duration", "value": -1}])",
                  R"("beep": duration: must be more than 0 and at most 10, got -1)"},
        BadRecipe{"negative voice duration", R"([{"op": "replace", "path": "/voices/0/duration", "value": -0.2}])",
                  R"("beep": voices[0].duration: must be more than 0 and at most 10, got -0.2)"},
        BadRecipe{"missing clip duration", R"([{"op": "remove", "path": "/duration"}])",
                  R"("beep": duration: missing field)"},
        BadRecipe{"missing name", R"([{"op": "remove", "path": "/name"}])", "without a name: name: missing field"},
        BadRecipe{"missing wave", R"([{"op": "remove", "path": "/voices/0/wave"}])",
                  R"("beep": voices[0].wave: missing field)"},
        BadRecipe{"tone without a pitch", R"([{"op": "remove", "path": "/voices/0/pitch"}])",
                  R"("beep": voices[0].pitch: missing field)"},
        BadRecipe{"noise with a pitch", R"([{"op": "replace", "path": "/voices/0/wave", "value": "noise"}])",
                  R"("beep": voices[0].pitch: a noise voice has no pitch)"},
        BadRecipe{"duration as text", R"([{"op": "replace", "path": "/duration", "value": "0.5"}])",
                  R"("beep": duration: expected a number, got string)"},
        BadRecipe{"voices not a list", R"([{"op": "replace", "path": "/voices", "value": {}}])",
                  R"("beep": voices: expected a list of at least one voice)"},
        BadRecipe{"loop as text", R"([{"op": "add", "path": "/loop", "value": "yes"}])",
                  R"("beep": loop: expected true or false, got string)"},
        BadRecipe{"misspelt field", R"([{"op": "add", "path": "/voices/0/envelope/atack", "value": 0.1}])",
                  R"("beep": voices[0].envelope.atack: unknown field)"},
        BadRecipe{"sustain above full", R"([{"op": "add", "path": "/voices/0/envelope/sustain", "value": 2}])",
                  R"("beep": voices[0].envelope.sustain: must be from 0 to 1, got 2)"},
        BadRecipe{"unknown filter",
                  R"([{"op": "add", "path": "/voices/0/filter", "value": {"type": "notch", "freq": 500}}])",
                  R"("beep": voices[0].filter.type: unknown filter "notch")"},
        BadRecipe{"contour going back in time",
                  R"([{"op": "replace", "path": "/voices/0/pitch", "value": [[0, 200], [0.5, 300], [0.4, 250]]}])",
                  R"("beep": voices[0].pitch[2]: the fractions must rise from point to point)"},
        BadRecipe{"contour point of three numbers",
                  R"([{"op": "replace", "path": "/voices/0/pitch", "value": [[0, 200, 3]]}])",
                  R"("beep": voices[0].pitch[0]: expected a point [fraction of the voice, Hz])"},
        BadRecipe{"no repeats", R"([{"op": "add", "path": "/voices/0/repeat", "value": {"count": 0, "spacing": 0.1}}])",
                  R"("beep": voices[0].repeat.count: expected a whole number from 1 to 1000)"},
        BadRecipe{"repeat without spacing", R"([{"op": "add", "path": "/voices/0/repeat", "value": {"count": 2}}])",
                  R"("beep": voices[0].repeat.spacing: missing field)"},
        BadRecipe{"silent voice", R"([{"op": "add", "path": "/voices/0/volume", "value": 0}])",
                  R"("beep": voices[0].volume: must be more than 0 and at most 10, got 0)"},
        BadRecipe{"voice running past the end", R"([{"op": "add", "path": "/voices/0/start", "value": 0.3}])",
                  R"("beep": voices[0]: ends at 0.7 s, after the clip's duration of 0.5 s)"},
        BadRecipe{"repeat running past the end",
                  R"([{"op": "add", "path": "/voices/0/repeat", "value": {"count": 2, "spacing": 0.2}}])",
                  R"("beep": voices[0]: ends at 0.6 s (repeat 1), after the clip's duration of 0.5 s)"},
        BadRecipe{"jitter before the start",
                  R"([{"op": "replace", "path": "/voices/0/duration", "value": 0.1},
                      {"op": "add", "path": "/voices/0/repeat", "value": {"count": 2, "spacing": 0.1, "jitter": [-0.01]}}])",
                  R"("beep": voices[0]: starts before the clip (repeat 0), at -0.01 s)"},
        BadRecipe{"loop too short to fade",
                  R"([{"op": "add", "path": "/loop", "value": true}, {"op": "replace", "path": "/duration", "value": 0.05}])",
                  R"("beep": duration: a loop clip must last at least 0.1 s)"}),
    [](const auto& info) { return test::CaseName(info.param.what); });

// ------------------------------------------------------------ recipe files

struct BadFile {
  const char* what;
  const char* text;      // nullptr: no file at all
  const char* expected;  // what follows the file's path in the message
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

class MalformedSoundFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(MalformedSoundFile, IsRefusedNamingTheFile) {
  const BadFile& c = GetParam();
  test::TempDir dir;
  // A null text writes nothing, so the path built below points to a file that does not exist in
  // the fresh directory.
  if (c.text) dir.Write("sounds.json", c.text);
  std::string path = dir.path + "/sounds.json";
  std::string message;
  try {
    LoadSoundRecipes(path);
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  // With no exception the message is empty and the check fails, so a file that is wrongly accepted
  // is caught here too.
  EXPECT_NE(message.find(path + ": " + c.expected), std::string::npos) << c.what << "\n  got: " << message;
}

// The broken JSON puts its stray closing brace on the third line to pin down the reported line
// number. Both recipes in the duplicate case are valid by themselves, so the repeated name alone
// causes the refusal, reported at the second one, clips[1]. The last case checks that an error
// from inside a recipe still arrives behind the file's path.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedSoundFile,
    ::testing::Values(
        BadFile{"missing file", nullptr, "cannot read the file"},
        BadFile{"broken JSON", "{\"clips\": [\n  {\"name\": \"a\",\n}", "not valid JSON at line 3"},
        BadFile{"no clip list", R"({"sounds": []})", "expected an object with a \"clips\" list"},
        BadFile{"recipe without a name", R"({"clips": [{"duration": 1}]})", "clips[0]: a recipe needs a \"name\" text"},
        BadFile{"name used twice",
                R"({"clips": [{"name": "a", "duration": 0.1, "voices": [{"wave": "noise", "duration": 0.1}]},
                              {"name": "a", "duration": 0.1, "voices": [{"wave": "noise", "duration": 0.1}]}]})",
                "clips[1]: the name \"a\" is used twice"},
        BadFile{"bad recipe", R"({"clips": [{"name": "a", "duration": 0.1, "voices": [{"wave": "kazoo", "duration": 0.1}]}]})",
                "clip \"a\": voices[0].wave: unknown oscillator \"kazoo\""}),
    [](const auto& info) { return test::CaseName(info.param.what); });

}  // namespace
