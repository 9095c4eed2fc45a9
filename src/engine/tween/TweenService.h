// The tween service: one for the whole game, ticked once a frame after the
// scheduled calls and routines and before the animators.
//
// A tween drives a value through a getter and a setter:
//
//   tweens.To(get, set, 1.2f, 0.15f).SetId("Counter").SetTarget(obj, life)
//       .SetEase(Ease::OutBack).OnComplete(cb);
//
// - The start value is read from the getter when the tween starts, after its
//   delay, so a tween made in another's completion callback starts where the
//   first one stopped. From() forces a start value instead.
// - Identifiers are one namespace for the whole game; many tweens may share
//   one. The target is the object animated, for KillTarget. The liveness
//   token is its object's weak life: once it has expired the tween is dropped
//   silently, without touching the setter or the completion callback.
// - Killing never completes a tween: no end value snapped, no callback.
// - Handles are an index and a generation: options set through the handle of
//   a tween that has finished or been killed do nothing.
// - Inside Update, tweens run in the order they were made. A tween killed
//   during the walk (from a setter or a completion callback) does not run
//   again; a tween made during the walk runs from the next Update on.
// - Bad input (negative times, loop counts below -1, missing getters or
//   setters) is reported through the warning handler and replaced by the
//   nearest sensible value; nothing throws.
//
// Everything is a pure function of the Update deltas.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

class TweenService;

// What a looping tween does at the end of each pass: start over, or play
// back to where it began (two passes of Yoyo end on the start value).
enum class LoopType { Restart, Yoyo };

// What a tween's handle and a sequence's share: an identifier (one
// namespace for the game), the target that killing by target reaches (with
// its life token, the tween stops when the target goes), a callback when it
// finishes by itself, and asking after and killing it. Cheap to copy; every
// call on a handle whose tween or sequence is gone is a harmless no-op.
template <class Self>
class TweenServiceHandle {
 public:
  Self SetId(std::string_view id);
  Self SetTarget(const void* target);
  Self SetTarget(const void* target, std::weak_ptr<const void> life);
  // Runs once when it finishes by itself (a tween after its last pass, a
  // sequence after its last step).
  Self OnComplete(std::function<void()> callback);
  bool IsActive() const;
  // Stops it without completing it; false if it was already gone.
  bool Kill();

 protected:
  TweenServiceHandle() = default;
  TweenServiceHandle(TweenService* service, uint32_t index, uint32_t generation)
      : _service(service), _index(index), _generation(generation) {}
  const Self& self() const { return static_cast<const Self&>(*this); }

  TweenService* _service = nullptr;
  uint32_t _index = 0;
  uint32_t _generation = 0;

 private:
  friend class TweenService;
};

// A tween made by TweenService::To.
class TweenHandle : public TweenServiceHandle<TweenHandle> {
 public:
  TweenHandle() = default;

  TweenHandle SetEase(Ease ease);
  // Seconds to wait before starting; only before the tween has started.
  TweenHandle SetDelay(float seconds);
  // Number of passes, -1 for ever. The default is one pass.
  TweenHandle SetLoops(int count, LoopType type = LoopType::Restart);
  // Starts from this value instead of reading the getter; it must be of the
  // tween's own value type.
  TweenHandle From(float start);
  TweenHandle From(const Vec2& start);
  TweenHandle From(const Vec3& start);
  TweenHandle From(const Vec4& start);
  TweenHandle From(const Quat& start);

 private:
  friend class TweenService;
  friend class SequenceHandle;
  friend class TweenServiceHandle<TweenHandle>;
  TweenHandle(TweenService* service, uint32_t index, uint32_t generation)
      : TweenServiceHandle(service, index, generation) {}
  template <typename T>
  TweenHandle SetStart(const T& start);
};

// A timeline of steps played one after another. Append starts a new step,
// Join adds a tween to the last step (it plays alongside), AppendInterval
// waits, AppendCallback calls. A step ends when its wait is over and all its
// tweens have finished (or been killed). Tweens in a sequence are played by
// it, not on their own. Build a sequence before its first Update.
class SequenceHandle : public TweenServiceHandle<SequenceHandle> {
 public:
  SequenceHandle() = default;

  SequenceHandle Append(TweenHandle tween);
  SequenceHandle Join(TweenHandle tween);
  SequenceHandle AppendInterval(float seconds);
  SequenceHandle AppendCallback(std::function<void()> callback);

 private:
  friend class TweenService;
  friend class TweenServiceHandle<SequenceHandle>;
  SequenceHandle(TweenService* service, uint32_t index, uint32_t generation)
      : TweenServiceHandle(service, index, generation) {}
  SequenceHandle AddTween(TweenHandle tween, bool newStep, const char* where);
};

template <typename T>
inline constexpr bool kIsTweenValue = std::is_same_v<T, float> || std::is_same_v<T, Vec2> ||
                                      std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4> ||
                                      std::is_same_v<T, Quat>;

class TweenService {
 public:
  TweenService();
  ~TweenService();
  TweenService(const TweenService&) = delete;
  TweenService& operator=(const TweenService&) = delete;

  // A tween from the getter's value (read when it starts) to endValue over
  // `duration` seconds; 0 jumps to the end on its first update. Quaternions
  // turn along the shortest arc (slerp).
  template <typename T>
  TweenHandle To(std::type_identity_t<std::function<T()>> getter,
                 std::type_identity_t<std::function<void(T)>> setter, const T& endValue, float duration);

  SequenceHandle Sequence();

  void Update(float deltaTime);

  // Each returns how many tweens and sequences it stopped. A sequence's own
  // tweens stop with it without being counted.
  int Kill(std::string_view id);
  int KillTarget(const void* target);
  int KillAll();

  bool IsTweening(std::string_view id) const;
  int ActiveTweenCount() const { return _liveTweens; }  // sequences' tweens included
  int ActiveSequenceCount() const { return _liveSequences; }

  // Makes room for this many tweens and sequences at once; past that the
  // service still grows. (A tween slot's memory is taken, 64 slots at a
  // time, when a tween first needs it.)
  void Reserve(int tweens, int sequences);
  int TweenCapacity() const { return static_cast<int>(_tweens.size()); }
  int SequenceCapacity() const { return static_cast<int>(_sequences.size()); }

  // The ease of tweens that set none, or set Ease::Default; applied when a
  // tween is made. Starts as OutQuad.
  void SetDefaultEase(Ease ease);
  Ease DefaultEase() const { return _defaultEase; }

  // Where warnings about bad input go; standard error until set.
  using WarningHandler = std::function<void(const std::string&)>;
  void SetWarningHandler(WarningHandler handler);

 private:
  friend class TweenHandle;
  friend class SequenceHandle;
  template <class>
  friend class TweenServiceHandle;

  static constexpr uint32_t kNoSequence = UINT32_MAX;
  static constexpr uint32_t kNoId = 0;

  // Slots are reused; a dead slot is released and freed only between walks,
  // so an index in the middle of a walk always names the same tween.
  enum class SlotState : uint8_t { Free, Live, Dead, Released };

  template <typename T>
  struct Channel {
    std::function<void(T)> set;  // what every frame uses first
    T start;  // no initialisers: they would keep the variant below from
    T end;    // being default-constructible inside this class
    std::function<T()> get;
  };
  using AnyChannel = std::variant<Channel<float>, Channel<Vec2>, Channel<Vec3>, Channel<Vec4>, Channel<Quat>>;

  // What tweens and sequences share, and both handles set alike: an
  // identifier, a target (killing by target reaches it; with a life, it ends
  // when the target's object goes) and a completion callback.
  struct Tagged {
    uint32_t id = kNoId;  // interned: see IdOf
    const void* target = nullptr;
    std::weak_ptr<const void> life;
    bool hasLife = false;
    std::function<void()> onComplete;
    void SetTarget(const void* t, std::weak_ptr<const void> l, bool withLife) {
      target = t;
      life = std::move(l);
      hasLife = withLife;
    }
    bool Expired() const { return hasLife && life.expired(); }
  };

  // What a frame reads of a tween in mid-pass comes first in its slot: the
  // setter and the two ends, the variant's tag, the ease. Its clock (time
  // into the pass, duration, lane) is kept apart, by slot: see PlanFrame.
  struct TweenClock {
    AnyChannel channel;
    SlotState state = SlotState::Free;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool started = false;  // also: its delay is over
    bool mortal = false;   // Tagged's hasLife, kept here for the frame's check
    uint32_t sequence = kNoSequence;
    int pass = 0;
    bool hasFrom = false;
    float delayLeft = 0;
    uint32_t generation = 0;
    int loops = 1;
  };
  struct alignas(64) Tween : TweenClock, Tagged {
    bool Expired() const { return mortal && life.expired(); }
  };

  struct SequenceStep {
    float interval = 0;
    std::function<void()> callback;
    uint32_t firstMember = 0;  // into Sequence::members
    uint32_t memberCount = 0;
  };

  struct SequenceSlot : Tagged {
    std::vector<SequenceStep> steps;
    std::vector<TweenHandle> members;
    uint32_t step = 0;  // the step playing
    bool stepBegun = false;
    float waitLeft = 0;
    bool started = false;
    uint32_t generation = 0;
    SlotState state = SlotState::Free;
  };

  // What one advance of a tween came to; leftover is the time past its end.
  struct Advanced {
    bool finished;
    float leftover;
  };

  uint32_t NewTween(float duration, const char* where);
  Tween* Find(const TweenHandle& handle);
  const Tween* Find(const TweenHandle& handle) const;
  SequenceSlot* Find(const SequenceHandle& handle);
  const SequenceSlot* Find(const SequenceHandle& handle) const;

  void PlanFrame(float dt);
  void Step(uint32_t index, float dt);
  Advanced Advance(uint32_t index, float dt);
  void AdvanceSequence(uint32_t index, float dt);
  void Apply(Tween& tween, float progress);
  void SetValue(Tween& tween, float eased);
  void ApplyEnd(Tween& tween);
  void Finish(Tween& tween, uint32_t index);
  void FinishSequence(SequenceSlot& sequence);
  void MarkDead(uint32_t index);
  void MarkDead(SequenceSlot& sequence);
  void RefreshLane(uint32_t index);
  uint32_t AddSlot();
  template <typename Match>
  int KillWhere(Match match);
  void Sweep();
  void ReleaseDead();

  // Identifiers are interned: a tween keeps a number, and a kill compares
  // numbers. IdOf adds a new name; FindId answers kNoId for one never used.
  uint32_t IdOf(std::string_view name);
  uint32_t FindId(std::string_view name) const;

  void Warn(const std::string& text) const;
  std::string Describe(const Tween& tween) const;
  std::string Describe(const SequenceSlot& sequence) const;

  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> _idNumbers;
  std::vector<std::string> _idNames{std::string()};  // by number; 0 is no id

  // Slots in chunks: they stay put while callbacks add more, and a walk
  // over the running tweens reads memory in order. A chunk is made when a
  // tween first takes one of its slots (Take): a level reserves room for
  // thousands of tweens and runs a few dozen at once, and the untaken
  // slots would cost the memory of every one of them (some 800 KB, a
  // tenth of a short level's run in the simulator).
  class Slots {
   public:
    size_t size() const { return _size; }
    Tween& operator[](size_t i) { return _chunks[i / kChunk][i % kChunk]; }
    const Tween& operator[](size_t i) const { return _chunks[i / kChunk][i % kChunk]; }
    void emplace_back() {
      if (_size % kChunk == 0) _chunks.emplace_back();
      ++_size;
    }
    bool Made(size_t i) const { return i < _size && _chunks[i / kChunk]; }
    Tween& Take(size_t i) {
      if (!_chunks[i / kChunk]) _chunks[i / kChunk] = std::make_unique<Tween[]>(kChunk);
      return (*this)[i];
    }

   private:
    static constexpr size_t kChunk = 64;
    std::vector<std::unique_ptr<Tween[]>> _chunks;
    size_t _size = 0;
  };
  Slots _tweens;

  // Every slot's clock, in arrays of their own by slot, so that a frame
  // works out the step of every tween in mid-pass in one tight pass over
  // them (PlanFrame) before it calls their setters in order.
  std::vector<float> _passTimes;  // time into the current pass
  std::vector<float> _durations;
  // What the frame may do with a slot without looking further: a tween
  // that is live, started, on its own and of some duration is in mid-pass
  // unless this frame carries it over an end. Kept true by everything that
  // changes what it sums up (RefreshLane).
  enum Lane : uint32_t {
    kSlowLane = 0,     // the whole step, turns and all (Step)
    kMidPass = 1,      // may be stepped from the plan
    kBackward = 2,     // a yoyo's odd pass: plays the forward pass backwards
    kMortal = 4,       // its object may have gone: look before setting
    kOutQuadLane = 8,  // the plan has eased it already
  };
  std::vector<uint32_t> _lanes;
  std::vector<uint32_t> _plannedLanes;  // the lane the plan was made in, or kSlowLane
  std::vector<float> _plannedValues;    // eased progress, or progress for other eases
  size_t _slotsInUse = 0;               // past the last slot on the running list
  std::deque<SequenceSlot> _sequences;
  std::vector<uint32_t> _running;  // live and dead tweens, in the order made
  std::vector<uint32_t> _runningSequences;
  std::vector<uint32_t> _freeTweens;
  std::vector<uint32_t> _freeSequences;
  int _liveTweens = 0;
  int _liveSequences = 0;
  bool _walking = false;  // inside Update or Sweep: frees wait for the next Sweep
  bool _hasDead = false;  // something was killed or finished since the last Sweep
  Ease _defaultEase = Ease::OutQuad;
  WarningHandler _warningHandler;
};

template <typename T>
TweenHandle TweenService::To(std::type_identity_t<std::function<T()>> getter,
                             std::type_identity_t<std::function<void(T)>> setter, const T& endValue,
                             float duration) {
  static_assert(kIsTweenValue<T>, "To: a tween's value must be float, Vec2, Vec3, Vec4 (Color) or Quat");
  if (!getter || !setter) {
    Warn(std::string("To: the tween has no ") + (!getter ? "getter" : "setter") + "; nothing is made");
    return {};
  }
  uint32_t index = NewTween(duration, "To");
  Tween& tween = _tweens[index];
  tween.channel.emplace<Channel<T>>(Channel<T>{std::move(setter), endValue, endValue, std::move(getter)});
  return TweenHandle(this, index, tween.generation);
}

}  // namespace engine
