// The tween service as the game uses it: ease curves, delays, loops, kills,
// objects destroyed under a running tween, handles that outlive their tween,
// the counter pulse and sequences.
#include "engine/tween/TweenService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Absolute tolerance for values that come out of curve and blend arithmetic. Checks that use
// EXPECT_EQ on a float instead demand the exact value, mostly where a tween has to land on its
// end.
constexpr float kTolerance = 1e-4f;

// One animated number and everything done to it.
struct Probe {
  // The getter and setter built in TweenOf hold a reference to their probe, so a probe has to stay
  // alive and in place for as long as its tween can still run.
  float value = 0;
  int gets = 0;
  int sets = 0;
  int completions = 0;
};

// Gives each test its own service, a list of the warnings it raised and a store of probes. Tests
// create tweens through TweenOf or To, move time by hand with Update or Run, and then compare
// values and counters, so no real clock is involved.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Collecting the lines lets a test demand an exact number of warnings, including none at all.
    tweens.SetWarningHandler([this](const std::string& line) { warnings.push_back(line); });
  }

  // A linear tween of a probe, counting reads, writes and completions.
  TweenHandle TweenOf(Probe& p, float end, float duration) {
    // Linear easing keeps expected values easy to work out: start + (end - start) * elapsed /
    // duration. A test that calls OnComplete again on the returned handle replaces the counter set
    // here, and must count completions itself if it needs them.
    return tweens
        .To<float>([&p] { ++p.gets; return p.value; }, [&p](float v) { ++p.sets; p.value = v; }, end, duration)
        .SetEase(Ease::Linear)
        .OnComplete([&p] { ++p.completions; });
  }

  void Run(float seconds, float step) {
    // The small margin stops rounding in the summed t from adding an extra update at the end. A
    // length that is not a multiple of step is rounded up to whole steps, and step must be above
    // zero or the loop does not end.
    for (float t = 0; t < seconds - 1e-6f; t += step) tweens.Update(step);
  }

  TweenService tweens;
  std::vector<std::string> warnings;
  std::deque<Probe> probes;  // a deque: probes stay put while more are added
};

// ---------------------------------------------------------------- easing

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

TEST(TweenEase, CurvesAtKnownPoints) {
  // Expected values come from the usual formulas. InExpo at 0.5 is 2^(10 * (0.5 - 1)) = 2^-5 =
  // 0.03125, and OutExpo mirrors it as 1 - 0.03125. OutElastic is sampled at 0.15 because its sine
  // is 1 there, leaving 1 + 2^-1.5 = 1.35355. InBounce at 0.5 is 1 - 0.765625.
  const EaseCase cases[] = {
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      // Back: the standard curves with an overshoot of 1.70158.
      {Ease::OutBack, 0.5f, 1.0876975f},   // past the end before settling
      {Ease::InBack, 0.5f, -0.0876975f},   // pulls back before leaving
      {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::OutElastic, 0.15f, 1.3535534f},
      // Bounce touches the end at each bounce and lands on it.
      {Ease::OutBounce, 1 / 2.75f, 1.0f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 0.99f, 0.9938843f},
      {Ease::InBounce, 0.5f, 0.234375f},
  };
  for (const EaseCase& c : cases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, kTolerance) << EaseName(c.ease) << " at " << c.t;
}

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number, so it relies on Linear and InOutBounce being the two ends of an
  // unbroken run of curves. A curve declared outside that run is not visited.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    const Ease ease = static_cast<Ease>(e);
    // Exact on purpose: a bare formula can miss its ends. InExpo's 2^(10 * (t - 1)) gives about
    // 0.001 at t = 0, which would make a value jump when its tween starts.
    EXPECT_EQ(EaseValue(ease, 0), 0.0f) << EaseName(ease);
    EXPECT_EQ(EaseValue(ease, 1), 1.0f) << EaseName(ease);
    EXPECT_EQ(EaseValue(ease, 1.5f), 1.0f) << EaseName(ease) << " past its end";
  }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndFollowsTheSetting) {
  // Creates a one-second tween from 0 to 1, lets configure adjust it through its handle, and
  // returns the value after half a second. Tweens from earlier calls are still in the service and
  // move on too, but just the given probe is read.
  auto halfway = [&](Probe& p, auto configure) {
    configure(tweens.To<float>([&p] { return p.value; }, [&p](float v) { p.value = v; }, 1.0f, 1.0f));
    tweens.Update(0.5f);
    return p.value;
  };
  Probe& first = probes.emplace_back();
  EXPECT_EQ(tweens.DefaultEase(), Ease::OutQuad);
  EXPECT_NEAR(halfway(first, [](TweenHandle) {}), 0.75f, kTolerance);

  // At the halfway point OutQuad gives 0.75 and InQuad 0.25, so the result tells which default was
  // used. Leaving the ease unset and asking for Ease::Default must come to the same thing.
  tweens.SetDefaultEase(Ease::InQuad);
  Probe& unset = probes.emplace_back();
  Probe& explicitDefault = probes.emplace_back();
  EXPECT_NEAR(halfway(unset, [](TweenHandle) {}), 0.25f, kTolerance);
  EXPECT_NEAR(halfway(explicitDefault, [](TweenHandle h) { h.SetEase(Ease::Default); }), 0.25f, kTolerance);
}

TEST_F(TweenTest, ChangingTheDefaultLeavesRunningTweensAlone) {
  Probe& p = probes.emplace_back();
  tweens.To<float>([&p] { return p.value; }, [&p](float v) { p.value = v; }, 1.0f, 1.0f);
  tweens.Update(0.25f);
  // If the default were looked up again on every frame, the tween would turn linear here and stand
  // at 0.5 after half a second instead of 0.75.
  tweens.SetDefaultEase(Ease::Linear);
  tweens.Update(0.25f);
  EXPECT_NEAR(p.value, 0.75f, kTolerance);  // still OutQuad
}

// ---------------------------------------------------------------- timing

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  Probe& p = probes.emplace_back();
  p.value = 0;
  TweenOf(p, 10, 1).SetDelay(0.5f);
  tweens.Update(0.4f);
  // With 0.1 s of delay left, neither the getter nor the setter may have been called.
  EXPECT_EQ(p.gets, 0);
  EXPECT_EQ(p.sets, 0);
  p.value = 2;  // something else moved it while the tween waited
  tweens.Update(0.35f);  // 0.1 s of delay, then 0.25 s of tween
  EXPECT_EQ(p.gets, 1);
  // Comes to 4. A start value read at creation would give 2.5, and dropping the part of the frame
  // left over after the delay would give 2.
  EXPECT_NEAR(p.value, 2 + 8 * 0.25f, kTolerance);
}

TEST_F(TweenTest, FromOverridesTheGetter) {
  Probe& p = probes.emplace_back();
  p.value = 7;
  // With the start given, the tween runs from 0 to 10 and is at 5 halfway. Starting from the
  // probe's own 7 would give 8.5.
  TweenOf(p, 10, 1).From(0.0f);
  tweens.Update(0.5f);
  EXPECT_EQ(p.gets, 0);
  EXPECT_NEAR(p.value, 5, kTolerance);
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEndOnItsFirstUpdate) {
  Probe& now = probes.emplace_back();
  Probe& later = probes.emplace_back();
  TweenOf(now, 3, 0);
  TweenOf(later, 3, 0).SetDelay(0.5f);
  // A step of zero seconds is still an update: the tween without a delay finishes in it, while the
  // other has its whole delay ahead. The next update uses up exactly that delay and must finish
  // the second tween in the same frame.
  tweens.Update(0);
  EXPECT_EQ(now.value, 3);
  EXPECT_EQ(now.completions, 1);
  EXPECT_EQ(later.sets, 0);
  tweens.Update(0.5f);
  EXPECT_EQ(later.value, 3);
  EXPECT_EQ(later.completions, 1);
}

struct LoopCase {
  const char* name;
  // Total number of passes, where a yoyo's way there and its way back count as one each. An even
  // yoyo therefore ends at its start value and an odd one at its end value.
  int loops;
  LoopType type;
  // Total time to play, cut into updates of the length in step. Making both equal plays everything
  // as a single long frame.
  float seconds;
  float step;
  float expected;
  int completions;
};

// The pass and the position in it follow from the elapsed time. At 1.75 s a yoyo is 0.75 into its
// second pass, going back, so 10 * (1 - 0.75) = 2.5. At 2.25 s a restarting tween is 0.25 into its
// third pass, which is also 2.5. Completion is reported once, after the last pass.
TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
  // 0 -> 10 in 1 s, linear.
  const LoopCase cases[] = {
      {"yoyo, on the way there", 2, LoopType::Yoyo, 0.25f, 0.25f, 2.5f, 0},
      {"yoyo, on the way back", 2, LoopType::Yoyo, 1.75f, 0.25f, 2.5f, 0},
      {"yoyo of two ends at the start", 2, LoopType::Yoyo, 3.0f, 0.25f, 0.0f, 1},
      {"yoyo of three ends at the end", 3, LoopType::Yoyo, 3.0f, 0.25f, 10.0f, 1},
      {"restart, third pass", 3, LoopType::Restart, 2.25f, 0.25f, 2.5f, 0},
      {"restart, one long frame crosses passes", 3, LoopType::Restart, 2.25f, 2.25f, 2.5f, 0},
      {"restart, done", 3, LoopType::Restart, 4.0f, 0.25f, 10.0f, 1},
      {"one long frame finishes all passes", 3, LoopType::Yoyo, 10.0f, 10.0f, 10.0f, 1},
  };
  for (const LoopCase& c : cases) {
    Probe& p = probes.emplace_back();
    TweenOf(p, 10, 1).SetLoops(c.loops, c.type);
    Run(c.seconds, c.step);
    EXPECT_NEAR(p.value, c.expected, kTolerance) << c.name;
    EXPECT_EQ(p.completions, c.completions) << c.name;
    // Some cases stop in the middle of a loop; their tweens must not run on into the next case.
    tweens.KillAll();
  }
}

TEST_F(TweenTest, InfiniteLoopsNeverComplete) {
  Probe& yoyo = probes.emplace_back();
  Probe& restart = probes.emplace_back();
  Probe& instant = probes.emplace_back();
  TweenOf(yoyo, 10, 0.3f).SetLoops(-1, LoopType::Yoyo);
  TweenOf(restart, 10, 0.3f).SetLoops(-1);
  // A pass that takes no time, repeated forever: Update must still return rather than try to play
  // all the passes that fit into the frame.
  TweenOf(instant, 10, 0).SetLoops(-1);
  float lowest = 10, highest = 0;
  // 6000 frames are 100 s, over 300 passes of 0.3 s. A pass is 18 frames, so the first frame
  // already lifts the yoyo to about 0.56; lowest can drop under 0.5 only if the value really comes
  // back down.
  for (int frame = 0; frame < 6000; ++frame) {
    tweens.Update(1 / 60.0f);
    lowest = std::min(lowest, yoyo.value);
    highest = std::max(highest, yoyo.value);
  }
  EXPECT_EQ(tweens.ActiveTweenCount(), 3);
  EXPECT_LT(lowest, 0.5f);  // it keeps going both ways
  EXPECT_GT(highest, 9.5f);
  EXPECT_EQ(tweens.KillAll(), 3);
  for (const Probe& p : probes) EXPECT_EQ(p.completions, 0);
}

TEST_F(TweenTest, QuaternionsTurnAlongTheShortestArc) {
  Quat rotation(1, 0, 0, 0);
  // The start is the identity rotation, so half of this turn is 45 degrees about the same axis.
  const Quat quarterTurn = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
  tweens.To<Quat>([&] { return rotation; }, [&](Quat q) { rotation = q; }, quarterTurn, 1).SetEase(Ease::Linear);
  tweens.Update(0.5f);
  EXPECT_NEAR(glm::degrees(glm::angle(rotation)), 45, 0.01f);
  // Blending the four components without normalising would shorten the quaternion to about 0.92
  // halfway.
  EXPECT_NEAR(glm::length(rotation), 1, kTolerance);
  EXPECT_NEAR(glm::dot(glm::axis(rotation), Vec3(0, 1, 0)), 1, kTolerance);
}

TEST_F(TweenTest, CounterPulseGoesUpThenBackDown) {
  // The coin counter: kill the running pulse, grow, and on completion
  // shrink back under the same id.
  Vec3 scale(1);
  int downs = 0;
  auto pulse = [&] {
    // Without this the old pulse would go on writing scale alongside the new one. It also removes
    // a shrinking tween, which carries the same id.
    tweens.Kill("Counter");
    tweens.To<Vec3>([&] { return scale; }, [&](Vec3 v) { scale = v; }, Vec3(1.2f), 0.15f)
        .SetId("Counter")
        .OnComplete([&] {
          // Started from inside the callback of a tween with the same id. The finished tween must
          // not take the new one down with it, which the IsTweening check after the update
          // confirms.
          tweens.To<Vec3>([&] { return scale; }, [&](Vec3 v) { scale = v; }, Vec3(1), 0.2f).SetId("Counter");
          ++downs;
        });
  };
  pulse();
  tweens.Update(0.15f);
  EXPECT_NEAR(scale.x, 1.2f, kTolerance);
  EXPECT_TRUE(tweens.IsTweening("Counter"));  // the way down
  tweens.Update(0.1f);
  EXPECT_GT(scale.x, 1.0f);
  EXPECT_LT(scale.x, 1.2f);
  tweens.Update(0.1f);
  EXPECT_NEAR(scale.x, 1.0f, kTolerance);
  EXPECT_FALSE(tweens.IsTweening("Counter"));

  // Coins in quick succession: each pulse cuts the last one short and
  // grows from wherever the scale is.
  pulse();
  tweens.Update(0.05f);
  pulse();
  tweens.Update(0.05f);
  pulse();
  float highest = 0;
  // One second is enough for the 0.15 s up and the 0.2 s down of the last pulse. The two before it
  // were cut off after 0.05 s, so their callbacks did not run and added nothing to downs.
  for (int frame = 0; frame < 60; ++frame) {
    tweens.Update(1 / 60.0f);
    highest = std::max(highest, scale.x);
  }
  EXPECT_NEAR(highest, 1.2f, 1e-3f);
  EXPECT_NEAR(scale.x, 1.0f, kTolerance);
  EXPECT_EQ(downs, 2);  // the first pulse and the last one
  EXPECT_EQ(tweens.ActiveTweenCount(), 0);
}

// ---------------------------------------------------------------- killing

struct KillCase {
  const char* name;
  // Returns what the service reports as the number of tweens killed.
  std::function<int(TweenService&, const int* x, const int* y)> kill;  // given &x and &y below
  int killed;
  std::vector<bool> survives;  // per tween below
};

TEST_F(TweenTest, KilledTweensNeverComplete) {
  // Just the addresses matter; they stand in for two different target objects.
  const int x = 0, y = 0;
  const KillCase cases[] = {
      {"by id", [](TweenService& s, const int*, const int*) { return s.Kill("A"); }, 2, {false, false, true}},
      {"by target", [](TweenService& s, const int* first, const int*) { return s.KillTarget(first); }, 2, {false, true, false}},
      {"all", [](TweenService& s, const int*, const int*) { return s.KillAll(); }, 3, {false, false, false}},
      {"unknown id", [](TweenService& s, const int*, const int*) { return s.Kill("C"); }, 0, {true, true, true}},
  };
  for (const KillCase& c : cases) {
    // Possible because the previous case ended with no active tweens, so nothing refers to the old
    // probes any more.
    probes.clear();
    Probe* p[3] = {&probes.emplace_back(), &probes.emplace_back(), &probes.emplace_back()};
    // Ids and targets overlap on purpose: "A" covers tweens 0 and 1, while x covers tweens 0 and
    // 2. A kill that mixed the two up would hit the wrong pair.
    TweenOf(*p[0], 10, 1).SetId("A").SetTarget(&x);
    TweenOf(*p[1], 10, 1).SetId("A").SetTarget(&y);
    TweenOf(*p[2], 10, 1).SetId("B").SetTarget(&x);
    tweens.Update(0.5f);
    EXPECT_EQ(c.kill(tweens, &x, &y), c.killed) << c.name;
    // Takes survivors past their one second, so they complete at 10. Killed tweens must stay at 5,
    // where the first half second left them.
    tweens.Update(1);
    for (int i = 0; i < 3; ++i) {
      const bool survives = c.survives[i];
      EXPECT_EQ(p[i]->completions, survives ? 1 : 0) << c.name << ", tween " << i;
      EXPECT_NEAR(p[i]->value, survives ? 10 : 5, kTolerance) << c.name << ", tween " << i << " (no end value snapped)";
    }
    EXPECT_EQ(tweens.ActiveTweenCount(), 0) << c.name;
  }
}

TEST_F(TweenTest, CallbacksChangingTweensDuringAWalk) {
  Probe& first = probes.emplace_back();
  Probe& victim = probes.emplace_back();
  Probe& born = probes.emplace_back();
  // Both would finish in the same frame; the first one's callback kills the
  // second (later in the walk) and makes a new one.
  TweenOf(first, 1, 0.5f).OnComplete([&] {
    // This callback takes the place of the counter from TweenOf, so it has to count for itself.
    ++first.completions;
    EXPECT_EQ(tweens.Kill("Victim"), 1);
    TweenOf(born, 1, 0.5f);
  });
  TweenOf(victim, 1, 0.5f).SetId("Victim");
  tweens.Update(0.25f);
  const int victimSets = victim.sets;
  tweens.Update(0.25f);
  EXPECT_EQ(first.completions, 1);
  EXPECT_EQ(victim.sets, victimSets);  // killed before its turn: it did not run again
  EXPECT_EQ(victim.completions, 0);
  EXPECT_EQ(born.sets, 0);  // made during the walk: runs from the next Update
  tweens.Update(0.25f);
  EXPECT_EQ(born.sets, 1);
  EXPECT_NEAR(born.value, 0.5f, kTolerance);
}

// A frame works out every tween's step before it calls the setters; what a
// setter changes in a tween later in the walk must still count in that same
// frame, exactly as if it had been changed before the frame.
TEST_F(TweenTest, SetterChangingALaterTweenCountsInTheSameFrame) {
  // Each change is made to the later tween, through its handle or by ending the life of its
  // target.
  const struct {
    const char* name;
    std::function<void(TweenHandle, std::shared_ptr<int>&)> change;
  } cases[] = {
      {"its ease", [](TweenHandle t, std::shared_ptr<int>&) { t.SetEase(Ease::InOutBack); }},
      {"its ease from the usual curve", [](TweenHandle t, std::shared_ptr<int>&) { t.SetEase(Ease::Linear); }},
      {"its loops, now back and forth", [](TweenHandle t, std::shared_ptr<int>&) { t.SetLoops(-1, LoopType::Yoyo); }},
      {"its object destroyed", [](TweenHandle, std::shared_ptr<int>& life) { life.reset(); }},
  };
  // A pass of 0.5 s is 30 frames, and the update in frame 40 is the 41st, about 0.18 s into the
  // second pass. There the curves and loop types give clearly different values.
  constexpr int kChangedInFrame = 40;  // on its second pass, mid-pass
  for (const auto& c : cases) {
    // Two services play the same later tween; in the first the change comes
    // from an earlier tween's setter, in the second just before the frame.
    float values[2] = {0, 0};
    int sets[2] = {0, 0};
    for (int twin = 0; twin < 2; ++twin) {
      TweenService service;
      auto life = std::make_shared<int>(0);
      int frame = 0;
      // Declared ahead of the first tween because that tween's setter captures it by reference. It
      // is filled in before the first Update, so the setter finds a valid handle.
      TweenHandle later;
      float earlier = 0;
      // Has to be created before the other tween so that its setter runs first in the walk. It
      // lasts 2 s, so it is still running in the frame of the change.
      service.To<float>([&] { return earlier; },
                        [&](float v) {
                          earlier = v;
                          if (twin == 0 && frame == kChangedInFrame) c.change(later, life);
                        },
                        1.0f, 2.0f);
      float& value = values[twin];
      later = service.To<float>([&] { return value; }, [&, twin](float v) { value = v; ++sets[twin]; }, 10.0f, 0.5f)
                  .SetLoops(-1)
                  .SetTarget(&value, life);
      for (frame = 0; frame <= kChangedInFrame; ++frame) {
        // The reference run: same frame number, but the change is complete before Update begins.
        if (twin == 1 && frame == kChangedInFrame) c.change(later, life);
        service.Update(1 / 60.0f);
      }
    }
    EXPECT_EQ(values[0], values[1]) << c.name;  // to the bit
    // Also catches an extra write that happens to leave the same value.
    EXPECT_EQ(sets[0], sets[1]) << c.name;
  }
}

TEST_F(TweenTest, SetterThatKillsItsOwnTweenStopsIt) {
  // Halfway, and on the end value itself: either way it never completes.
  const struct {
    // With steps of 0.25 the setter sees 0.25, 0.5, 0.75 and 1. Killing at 0.5 therefore leaves
    // two writes and killing at 1 leaves four.
    float killAt;
    int sets;
  } cases[] = {{0.5f, 2}, {1.0f, 4}};
  for (const auto& c : cases) {
    Probe& p = probes.emplace_back();
    // Captured by reference in the setter below, which first runs in Update, after the assignment.
    TweenHandle self;
    self = tweens
               .To<float>([&] { return p.value; },
                          [&](float v) {
                            p.value = v;
                            ++p.sets;
                            if (v >= c.killAt) self.Kill();
                          },
                          1.0f, 1.0f)
               .SetEase(Ease::Linear)
               .OnComplete([&] { ++p.completions; });
    Run(2, 0.25f);
    EXPECT_EQ(p.sets, c.sets) << c.killAt;
    EXPECT_EQ(p.completions, 0) << c.killAt;
    EXPECT_EQ(tweens.ActiveTweenCount(), 0) << c.killAt;
  }
}

TEST_F(TweenTest, DestroyedObjectDropsItsTweenSilently) {
  auto object = std::make_shared<int>(0);
  auto early = std::make_shared<int>(0);
  Probe& running = probes.emplace_back();
  Probe& waiting = probes.emplace_back();
  // The second argument ties the tween to the object's lifetime. The service must not keep the
  // object alive through it, or the resets below would destroy nothing.
  TweenOf(running, 10, 1).SetTarget(object.get(), object);
  // Still in its delay when its object goes, so not even its getter may be called.
  TweenOf(waiting, 10, 1).SetTarget(early.get(), early).SetDelay(0.5f);
  tweens.Update(0.25f);
  EXPECT_EQ(running.sets, 1);
  object.reset();
  early.reset();
  Run(2, 0.25f);
  EXPECT_EQ(running.sets, 1);
  EXPECT_EQ(running.completions, 0);
  EXPECT_EQ(waiting.gets + waiting.sets + waiting.completions, 0);
  EXPECT_EQ(tweens.ActiveTweenCount(), 0);
}

// ---------------------------------------------------------------- handles and capacity

TEST_F(TweenTest, StaleHandleDoesNotReachTheTweenInItsSlot) {
  tweens.Reserve(1, 0);  // one slot: the second tween reuses the first one's
  Probe& a = probes.emplace_back();
  Probe& b = probes.emplace_back();
  TweenHandle old = TweenOf(a, 1, 0.1f);
  tweens.Update(0.1f);
  ASSERT_EQ(a.completions, 1);
  TweenOf(b, 1, 1);
  // Without this the test could pass for the wrong reason: in a slot of its own, the second tween
  // would be out of the old handle's reach anyway.
  ASSERT_EQ(tweens.TweenCapacity(), 1);

  bool oldCallback = false;
  EXPECT_FALSE(old.IsActive());
  // Every setter is tried through the stale handle. Each must do nothing, raise no warning and
  // still return a handle so the chain can go on; a leak would change b's id, loops, timing,
  // curve, start or callback.
  old.SetId("Old").SetLoops(-1).SetDelay(5).SetEase(Ease::InBack).From(0.5f).OnComplete([&] { oldCallback = true; });
  EXPECT_FALSE(old.Kill());
  EXPECT_FALSE(tweens.IsTweening("Old"));
  // A handle that was never given a tween behaves the same way.
  TweenHandle{}.SetId("Nothing").OnComplete([&] { oldCallback = true; });

  tweens.Update(0.5f);
  EXPECT_NEAR(b.value, 0.5f, kTolerance);
  tweens.Update(0.5f);
  EXPECT_EQ(b.completions, 1);
  EXPECT_FALSE(oldCallback);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(TweenTest, ReservedCapacityAndBeyond) {
  tweens.Reserve(3125, 50);
  EXPECT_EQ(tweens.TweenCapacity(), 3125);
  EXPECT_EQ(tweens.SequenceCapacity(), 50);
  // Sized once and not grown afterwards, because each tween keeps a pointer to its element.
  std::vector<Vec3> positions(3125 + 100, Vec3(0));
  for (size_t i = 0; i < positions.size(); ++i) {
    Vec3* at = &positions[i];
    tweens.To<Vec3>([at] { return *at; }, [at](Vec3 v) { *at = v; }, Vec3(float(i), 1, 2), 0.5f);
    if (i + 1 == 3125) {
      EXPECT_EQ(tweens.TweenCapacity(), 3125);  // the reserve was enough so far
    }
  }
  // Growth is exact here: 100 tweens beyond the reserve give 3225, so a policy of doubling the
  // capacity would fail.
  EXPECT_EQ(tweens.TweenCapacity(), 3225);
  EXPECT_EQ(tweens.ActiveTweenCount(), 3225);
  tweens.Update(0.5f);
  for (size_t i = 0; i < positions.size(); ++i) ASSERT_EQ(positions[i], Vec3(float(i), 1, 2)) << i;
  EXPECT_EQ(tweens.ActiveTweenCount(), 0);
  // Ten more sequences than were reserved.
  for (int i = 0; i < 60; ++i) tweens.Sequence().AppendInterval(0.1f);
  EXPECT_EQ(tweens.ActiveSequenceCount(), 60);
  tweens.Update(0.1f);
  EXPECT_EQ(tweens.ActiveSequenceCount(), 0);
}

// ---------------------------------------------------------------- sequences

class SequenceTest : public TweenTest {
 protected:
  // A sequence: a (1 s) with b (0.5 s) joined, a 0.5 s wait, a callback,
  // then c (0.5 s). Each logs when it completes, with the time.
  SequenceHandle Build() {
    // Returns a callback that logs its name with the time in hundredths of a second, such as
    // "b@50". The name is copied because the callback outlives this call, while clock is read when
    // it fires.
    auto logger = [this](std::string name) { return [this, name] { log.push_back(name + "@" + Format(clock)); }; };
    // Tests look these up as probes[0], [1] and [2], which holds only if probes is empty when
    // Build is called.
    Probe& a = probes.emplace_back();
    Probe& b = probes.emplace_back();
    Probe& c = probes.emplace_back();
    // Timeline: a and b start at 0, b ends at 0.5 and a at 1. The wait begins when the longer of
    // the two is done and ends at 1.5, where the callback fires; c then runs until 2.
    return tweens.Sequence()
        .Append(TweenOf(a, 1, 1).OnComplete(logger("a")))
        .Join(TweenOf(b, 1, 0.5f).OnComplete(logger("b")))
        .AppendInterval(0.5f)
        .AppendCallback(logger("callback"))
        .Append(TweenOf(c, 1, 0.5f).OnComplete(logger("c")))
        .OnComplete(logger("sequence"));
  }
  void Step(float seconds, float step) {
    for (float t = 0; t < seconds - 1e-6f; t += step) {
      // Moved ahead of Update so that callbacks log the time at the end of their frame.
      clock += step;
      tweens.Update(step);
    }
  }
  static std::string Format(float t) { return std::to_string(static_cast<int>(std::lround(t * 100))); }

  float clock = 0;
  std::vector<std::string> log;
};

TEST_F(SequenceTest, StepsPlayInOrder) {
  Build();
  Step(3, 0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"b@50", "a@100", "callback@150", "c@200", "sequence@200"}));
  EXPECT_EQ(tweens.ActiveSequenceCount(), 0);
}

TEST_F(SequenceTest, OneLongFrameCarriesTimeThroughEveryStep) {
  Build();
  Step(5, 5);
  // All five fire in one frame and so share one time. Tweens of the same step then complete in the
  // order they were added, a before b, although b is shorter; the steps themselves keep their
  // order.
  EXPECT_EQ(log, (std::vector<std::string>{"a@500", "b@500", "callback@500", "c@500", "sequence@500"}));
  EXPECT_NEAR(probes[2].value, 1, kTolerance);
}

TEST_F(SequenceTest, TweensOfASequenceWaitForTheirStep) {
  Build();
  Step(1.25f, 0.25f);  // in the wait
  EXPECT_EQ(probes[2].gets, 0);
  Step(0.25f, 0.25f);  // the wait and the callback end, c starts from where its value is
  // The frame ends exactly at 1.5 s, leaving no time for c, yet c must already have started and
  // read its value.
  EXPECT_EQ(probes[2].gets, 1);
}

TEST_F(SequenceTest, KilledSequenceStopsWithItsTweens) {
  const int owner = 0;
  struct Killer {
    const char* name;
    std::function<int(TweenService&, SequenceHandle, const void*)> kill;
  };
  const Killer killers[] = {
      {"by id", [](TweenService& s, SequenceHandle, const void*) { return s.Kill("Intro"); }},
      {"by target", [](TweenService& s, SequenceHandle, const void* t) { return s.KillTarget(t); }},
      {"all", [](TweenService& s, SequenceHandle, const void*) { return s.KillAll(); }},
      {"its handle", [](TweenService&, SequenceHandle h, const void*) { return h.Kill() ? 1 : 0; }},
  };
  for (const Killer& k : killers) {
    log.clear();
    probes.clear();
    clock = 0;
    SequenceHandle sequence = Build().SetId("Intro").SetTarget(&owner);
    Step(0.75f, 0.25f);
    // The sequence counts as one, whatever tweens it holds. At 0.75 s b is done, a is running and
    // c has not started.
    EXPECT_EQ(k.kill(tweens, sequence, &owner), 1) << k.name;
    const float aFrozen = probes[0].value;
    Step(3, 0.25f);
    EXPECT_EQ(log, std::vector<std::string>{"b@50"}) << k.name;
    EXPECT_EQ(probes[0].value, aFrozen) << k.name;
    EXPECT_EQ(probes[2].sets, 0) << k.name;
    EXPECT_EQ(tweens.ActiveTweenCount(), 0) << k.name;
    EXPECT_FALSE(sequence.IsActive()) << k.name;
  }
}

TEST_F(SequenceTest, DestroyedOwnerDropsTheSequence) {
  auto owner = std::make_shared<int>(0);
  Build().SetTarget(owner.get(), owner);
  Step(0.75f, 0.25f);
  // Falls while a is running. The tweens have no target of their own, so they must go with the
  // sequence.
  owner.reset();
  Step(3, 0.25f);
  EXPECT_EQ(log, std::vector<std::string>{"b@50"});
  EXPECT_EQ(tweens.ActiveSequenceCount(), 0);
  EXPECT_EQ(tweens.ActiveTweenCount(), 0);
}

TEST_F(SequenceTest, KillingOneOfItsTweensMovesTheSequenceOn) {
  Probe& slow = probes.emplace_back();
  Probe& next = probes.emplace_back();
  // Would hold the sequence for 100 s unless it is killed.
  TweenHandle stuck = TweenOf(slow, 1, 100);
  tweens.Sequence().Append(stuck).Append(TweenOf(next, 1, 0.5f));
  Step(0.5f, 0.25f);
  stuck.Kill();
  // A killed tween counts as a finished step, so next gets its 0.5 s within this time.
  Step(0.75f, 0.25f);
  EXPECT_EQ(next.completions, 1);
  EXPECT_EQ(slow.completions, 0);
}

// ---------------------------------------------------------------- bad input

struct BadInput {
  const char* name;
  // Tweens made here keep using the float after the call has returned, so it must be the caller's
  // variable and not a copy.
  std::function<void(TweenService&, float&)> act;
  // Text that must occur somewhere in the warning, not the whole line.
  const char* warning;
};

TEST_F(TweenTest, BadInputIsReportedAndNothingBreaks) {
  const BadInput cases[] = {
      {"negative duration", [](TweenService& s, float& v) {
         s.To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, -1.0f).SetId("Fade");
       }, "To: duration -1"},
      {"no setter", [](TweenService& s, float& v) { s.To<float>([&] { return v; }, nullptr, 1.0f, 1.0f).SetId("X"); },
       "To: the tween has no setter"},
      {"loop count zero", [](TweenService& s, float& v) {
         // SetId comes before SetLoops so that the warning can name the tween.
         s.To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetId("Fade").SetLoops(0);
       }, "SetLoops on tween \"Fade\": loop count 0"},
      {"negative delay", [](TweenService& s, float& v) {
         s.To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetDelay(-2);
       }, "SetDelay on a tween with no id: delay -2"},
      {"start of the wrong type", [](TweenService& s, float& v) {
         s.To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetId("Fade").From(Vec3(1));
       }, "the start value is a Vec3 but the tween animates a float"},
      {"not an ease", [](TweenService& s, float& v) {
         s.To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetEase(static_cast<Ease>(999));
       }, "999 is not an ease"},
      {"negative delta", [](TweenService& s, float&) { s.Update(-1); }, "Update: delta -1"},
      {"not-a-number delta", [](TweenService& s, float&) { s.Update(std::nanf("")); }, "Update: delta nan"},
      {"update from a callback", [](TweenService& s, float& v) {
         // The nested Update must be refused with a warning while the outer one carries on.
         s.To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.1f).OnComplete([&s] { s.Update(1); });
       }, "Update: called from a tween's own setter or callback"},
      {"empty id", [](TweenService& s, float&) { s.Kill(""); }, "Kill: the id is empty"},
      {"null target", [](TweenService& s, float&) { s.KillTarget(nullptr); }, "KillTarget: the target is null"},
      {"negative reserve", [](TweenService& s, float&) { s.Reserve(-5, 1); }, "Reserve: counts must not be negative"},
      {"default as default", [](TweenService& s, float&) { s.SetDefaultEase(Ease::Default); }, "SetDefaultEase: Default"},
      {"append after start", [](TweenService& s, float& v) {
         // The short update starts the sequence, which is what makes the Append after it too late.
         auto seq = s.Sequence().SetId("Intro").AppendInterval(1);
         s.Update(0.1f);
         seq.Append(s.To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f));
       }, "Append on sequence \"Intro\": the sequence has already started"},
  };
  for (const BadInput& c : cases) {
    warnings.clear();
    float value = 0;
    c.act(tweens, value);
    // Two seconds of normal frames follow each bad call. A problem reported again on every frame
    // would show up in the warning count.
    for (int frame = 0; frame < 120; ++frame) tweens.Update(1 / 60.0f);
    // Any tween still alive refers to value, which goes out of scope at the end of this pass.
    tweens.KillAll();
    // Exactly one: later calls in a chain, such as SetId on a refused tween, must not add their
    // own. Being an ASSERT, it also keeps warnings[0] below from reading an empty list.
    ASSERT_EQ(warnings.size(), 1u) << c.name;
    EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << c.name << ": " << warnings[0];
    EXPECT_TRUE(std::isfinite(value)) << c.name;
  }
}

}  // namespace
