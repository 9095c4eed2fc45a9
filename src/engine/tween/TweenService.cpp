#include "engine/tween/TweenService.h"

#include <algorithm>
#include <cmath>
#include <cstdint>  // tweeny's headers use uint32_t without including it
#include <cstdio>
#include <tweeny/easing.h>

namespace engine {

namespace {

// Initial room in each sequence slot, so that reserved sequences of a few
// steps allocate nothing when they are built.
constexpr size_t kStepsPerSequence = 8;

// The game's usual curve between its ends, the same arithmetic as EaseValue's.
inline float OutQuad(float t) { return tweeny::easing::quadraticOut.run(t, 0.0f, 1.0f); }

// Any curve, the usual one without a call.
inline float Eased(Ease ease, float t) {
  if (ease == Ease::OutQuad && t > 0.0f && t < 1.0f) return OutQuad(t);
  return EaseValue(ease, t);
}

template <typename T>
T Interpolate(const T& start, const T& end, float t) {
  return start + (end - start) * t;
}

template <>
Quat Interpolate(const Quat& start, const Quat& end, float t) {
  return glm::slerp(start, end, t);
}

template <typename T>
const char* ValueName() {
  if constexpr (std::is_same_v<T, float>)
    return "float";
  else if constexpr (std::is_same_v<T, Vec2>)
    return "Vec2";
  else if constexpr (std::is_same_v<T, Vec3>)
    return "Vec3";
  else if constexpr (std::is_same_v<T, Vec4>)
    return "Vec4";
  else
    return "Quat";
}

// A number as a person would write it in a message: 0.5, -1, nan.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// A time given by a caller: not negative, not NaN, not infinite.
bool IsValidTime(float seconds) { return seconds >= 0.0f && std::isfinite(seconds); }

}  // namespace

// ---------------------------------------------------------------- handles

// ---------------------------------------------------------------- handles

template <class Self>
Self TweenServiceHandle<Self>::SetId(std::string_view id) {
  if (auto* record = _service ? _service->Find(self()) : nullptr) record->id = _service->IdOf(id);
  return self();
}

template <class Self>
Self TweenServiceHandle<Self>::SetTarget(const void* target) {
  if (auto* record = _service ? _service->Find(self()) : nullptr) {
    record->SetTarget(target, {}, false);
    if constexpr (std::is_same_v<Self, TweenHandle>) {
      record->mortal = false;
      _service->RefreshLane(_index);
    }
  }
  return self();
}

template <class Self>
Self TweenServiceHandle<Self>::SetTarget(const void* target, std::weak_ptr<const void> life) {
  if (auto* record = _service ? _service->Find(self()) : nullptr) {
    record->SetTarget(target, std::move(life), true);
    if constexpr (std::is_same_v<Self, TweenHandle>) {
      record->mortal = true;
      _service->RefreshLane(_index);
    }
  }
  return self();
}

template <class Self>
Self TweenServiceHandle<Self>::OnComplete(std::function<void()> callback) {
  if (auto* record = _service ? _service->Find(self()) : nullptr) record->onComplete = std::move(callback);
  return self();
}

template <class Self>
bool TweenServiceHandle<Self>::IsActive() const {
  return _service && _service->Find(self());
}

template <class Self>
bool TweenServiceHandle<Self>::Kill() {
  auto* record = _service ? _service->Find(self()) : nullptr;
  if (!record) return false;
  if constexpr (std::is_same_v<Self, TweenHandle>)
    _service->MarkDead(_index);
  else
    _service->MarkDead(*record);
  _service->Sweep();
  return true;
}

template class TweenServiceHandle<TweenHandle>;
template class TweenServiceHandle<SequenceHandle>;

TweenHandle TweenHandle::SetEase(Ease ease) {
  auto* tween = _service ? _service->Find(*this) : nullptr;
  if (!tween) return *this;
  if (EaseName(ease).empty()) {
    _service->Warn("SetEase on " + _service->Describe(*tween) + ": " +
                   std::to_string(static_cast<int>(ease)) + " is not an ease; keeping " +
                   std::string(EaseName(tween->ease)));
    return *this;
  }
  tween->ease = ease == Ease::Default ? _service->_defaultEase : ease;
  _service->RefreshLane(_index);
  return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) {
  auto* tween = _service ? _service->Find(*this) : nullptr;
  if (!tween) return *this;
  if (tween->started) {
    _service->Warn("SetDelay on " + _service->Describe(*tween) + ": it has already started; delay ignored");
  } else if (!IsValidTime(seconds)) {
    _service->Warn("SetDelay on " + _service->Describe(*tween) + ": delay " + Number(seconds) +
                   " is not a time in seconds; no delay");
    tween->delayLeft = 0;
  } else {
    tween->delayLeft = seconds;
  }
  return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) {
  auto* tween = _service ? _service->Find(*this) : nullptr;
  if (!tween) return *this;
  if (count == 0 || count < -1) {
    _service->Warn("SetLoops on " + _service->Describe(*tween) + ": loop count " + std::to_string(count) +
                   " must be -1 (for ever) or at least 1; playing once");
    count = 1;
  }
  tween->loops = count;
  tween->loopType = type;
  _service->RefreshLane(_index);
  return *this;
}

template <typename T>
TweenHandle TweenHandle::SetStart(const T& start) {
  auto* tween = _service ? _service->Find(*this) : nullptr;
  if (!tween) return *this;
  auto* channel = std::get_if<TweenService::Channel<T>>(&tween->channel);
  if (!channel) {
    std::visit(
        [&](auto& actual) {
          using Actual = std::decay_t<decltype(actual.end)>;
          _service->Warn("From on " + _service->Describe(*tween) + ": the start value is a " + ValueName<T>() +
                         " but the tween animates a " + ValueName<Actual>() + "; ignored");
        },
        tween->channel);
  } else if (tween->started) {
    _service->Warn("From on " + _service->Describe(*tween) + ": it has already started; ignored");
  } else {
    channel->start = start;
    tween->hasFrom = true;
  }
  return *this;
}

TweenHandle TweenHandle::From(float start) { return SetStart(start); }
TweenHandle TweenHandle::From(const Vec2& start) { return SetStart(start); }
TweenHandle TweenHandle::From(const Vec3& start) { return SetStart(start); }
TweenHandle TweenHandle::From(const Vec4& start) { return SetStart(start); }
TweenHandle TweenHandle::From(const Quat& start) { return SetStart(start); }

SequenceHandle SequenceHandle::AddTween(TweenHandle tween, bool newStep, const char* where) {
  auto* sequence = _service ? _service->Find(*this) : nullptr;
  if (!sequence) return *this;
  auto* member = tween._service == _service ? _service->Find(tween) : nullptr;
  if (!member) return *this;  // a tween already gone: nothing to play
  if (sequence->started) {
    _service->Warn(std::string(where) + " on " + _service->Describe(*sequence) +
                   ": the sequence has already started; " + _service->Describe(*member) + " plays on its own");
    return *this;
  }
  if (member->sequence != TweenService::kNoSequence) {
    _service->Warn(std::string(where) + " on " + _service->Describe(*sequence) + ": " +
                   _service->Describe(*member) + " already belongs to a sequence; ignored");
    return *this;
  }
  if (newStep || sequence->steps.empty()) {
    sequence->steps.push_back({});
    sequence->steps.back().firstMember = static_cast<uint32_t>(sequence->members.size());
  }
  // Members of a step are contiguous: only the last step ever gains any.
  sequence->members.push_back(tween);
  sequence->steps.back().memberCount++;
  member->sequence = _index;
  _service->RefreshLane(tween._index);
  return *this;
}

SequenceHandle SequenceHandle::Append(TweenHandle tween) { return AddTween(tween, true, "Append"); }
SequenceHandle SequenceHandle::Join(TweenHandle tween) { return AddTween(tween, false, "Join"); }

SequenceHandle SequenceHandle::AppendInterval(float seconds) {
  auto* sequence = _service ? _service->Find(*this) : nullptr;
  if (!sequence) return *this;
  if (sequence->started) {
    _service->Warn("AppendInterval on " + _service->Describe(*sequence) +
                   ": the sequence has already started; ignored");
    return *this;
  }
  if (!IsValidTime(seconds)) {
    _service->Warn("AppendInterval on " + _service->Describe(*sequence) + ": interval " +
                   Number(seconds) + " is not a time in seconds; no wait");
    seconds = 0;
  }
  TweenService::SequenceStep step;
  step.interval = seconds;
  step.firstMember = static_cast<uint32_t>(sequence->members.size());
  sequence->steps.push_back(std::move(step));
  return *this;
}

SequenceHandle SequenceHandle::AppendCallback(std::function<void()> callback) {
  auto* sequence = _service ? _service->Find(*this) : nullptr;
  if (!sequence) return *this;
  if (sequence->started) {
    _service->Warn("AppendCallback on " + _service->Describe(*sequence) +
                   ": the sequence has already started; ignored");
    return *this;
  }
  TweenService::SequenceStep step;
  step.callback = std::move(callback);
  step.firstMember = static_cast<uint32_t>(sequence->members.size());
  sequence->steps.push_back(std::move(step));
  return *this;
}

// ---------------------------------------------------------------- service

TweenService::TweenService() = default;
TweenService::~TweenService() = default;

uint32_t TweenService::AddSlot() {
  _tweens.emplace_back();
  _passTimes.push_back(0);
  _durations.push_back(0);
  _lanes.push_back(kSlowLane);
  _plannedLanes.push_back(kSlowLane);
  _plannedValues.push_back(0);
  return static_cast<uint32_t>(_tweens.size() - 1);
}

uint32_t TweenService::NewTween(float duration, const char* where) {
  uint32_t index;
  if (_freeTweens.empty()) {
    index = AddSlot();
  } else {
    index = _freeTweens.back();
    _freeTweens.pop_back();
  }
  Tween& tween = _tweens.Take(index);
  if (!IsValidTime(duration)) {
    Warn(std::string(where) + ": duration " + Number(duration) +
         " is not a time in seconds; the tween jumps to its end");
    duration = 0;
  }
  _durations[index] = duration;
  _passTimes[index] = 0;
  _lanes[index] = kSlowLane;  // not started
  _plannedLanes[index] = kSlowLane;
  tween.ease = _defaultEase;
  tween.state = SlotState::Live;
  _running.push_back(index);
  _slotsInUse = std::max(_slotsInUse, size_t{index} + 1);
  ++_liveTweens;
  return index;
}

SequenceHandle TweenService::Sequence() {
  uint32_t index;
  if (_freeSequences.empty()) {
    index = static_cast<uint32_t>(_sequences.size());
    _sequences.emplace_back().steps.reserve(kStepsPerSequence);
  } else {
    index = _freeSequences.back();
    _freeSequences.pop_back();
  }
  SequenceSlot& sequence = _sequences[index];
  sequence.state = SlotState::Live;
  _runningSequences.push_back(index);
  ++_liveSequences;
  return SequenceHandle(this, index, sequence.generation);
}

TweenService::Tween* TweenService::Find(const TweenHandle& handle) {
  if (!_tweens.Made(handle._index)) return nullptr;
  Tween& tween = _tweens[handle._index];
  return tween.state == SlotState::Live && tween.generation == handle._generation ? &tween : nullptr;
}

const TweenService::Tween* TweenService::Find(const TweenHandle& handle) const {
  return const_cast<TweenService*>(this)->Find(handle);
}

TweenService::SequenceSlot* TweenService::Find(const SequenceHandle& handle) {
  if (handle._index >= _sequences.size()) return nullptr;
  SequenceSlot& sequence = _sequences[handle._index];
  return sequence.state == SlotState::Live && sequence.generation == handle._generation ? &sequence : nullptr;
}

const TweenService::SequenceSlot* TweenService::Find(const SequenceHandle& handle) const {
  return const_cast<TweenService*>(this)->Find(handle);
}

void TweenService::Update(float deltaTime) {
  if (!IsValidTime(deltaTime)) {
    Warn("Update: delta " + Number(deltaTime) + " is not a time in seconds; frame skipped");
    return;
  }
  if (_walking) {
    Warn("Update: called from a tween's own setter or callback; ignored");
    return;
  }
  _walking = true;
  // Only what existed when the walk began runs in it; tweens and sequences
  // made by callbacks wait for the next Update.
  const size_t tweenCount = _running.size();
  PlanFrame(deltaTime);
  for (size_t i = 0; i < tweenCount; ++i) {
    const uint32_t index = _running[i];
    // The plan holds while nothing has changed the tween since it was made:
    // a setter or callback earlier in this walk that kills it, changes its
    // ease, loops or target, or gives it to a sequence, also takes it off the
    // plan (RefreshLane). The arrays are read afresh after every call: a
    // callback that makes tweens may grow them.
    const uint32_t lane = _plannedLanes[index];
    if (lane != kSlowLane) {
      Tween& tween = _tweens[index];
      if (!(lane & kMortal) || !tween.life.expired()) {
        _passTimes[index] += deltaTime;
        const float planned = _plannedValues[index];
        SetValue(tween, lane & kOutQuadLane ? planned : EaseValue(tween.ease, planned));
        continue;
      }
    }
    Step(index, deltaTime);
  }
  const size_t sequenceCount = _runningSequences.size();
  for (size_t i = 0; i < sequenceCount; ++i) {
    const uint32_t index = _runningSequences[i];
    if (_sequences[index].state == SlotState::Live) AdvanceSequence(index, deltaTime);
  }
  _walking = false;
  Sweep();
}

void TweenService::PlanFrame(float dt) {
  // No calls in here, nothing but arithmetic over plain arrays: the compiler
  // does several slots at once. Each value is worked out exactly as Step
  // and Apply would, operation for operation, so a planned step lands on
  // the same bits as a step taken on its own.
  const size_t count = _slotsInUse;
  const uint32_t* lanes = _lanes.data();
  const float* passTimes = _passTimes.data();
  const float* durations = _durations.data();
  uint32_t* plannedLanes = _plannedLanes.data();
  float* plannedValues = _plannedValues.data();
  for (size_t s = 0; s < count; ++s) {
    const uint32_t lane = lanes[s];
    const float passTime = passTimes[s] + dt;
    const float duration = durations[s];
    const float forward = passTime / duration;  // NaN in a free slot, never read
    const float backward = 1 - forward;
    const float progress = (lane & kBackward) ? backward : forward;
    // EaseValue's ends: 0 at and before the start, 1 at and past the end.
    const bool afterStart = progress > 0.0f;
    const bool beforeEnd = progress < 1.0f;
    const float curve = OutQuad(progress);
    const float eased = afterStart ? (beforeEnd ? curve : 1.0f) : 0.0f;
    plannedValues[s] = (lane & kOutQuadLane) ? eased : progress;
    const bool inPass = passTime < duration;
    plannedLanes[s] = ((lane & kMidPass) & inPass) ? lane : uint32_t{kSlowLane};
  }
}

void TweenService::Step(uint32_t index, float dt) {
  Tween& tween = _tweens[index];
  if (tween.state != SlotState::Live || tween.sequence != kNoSequence) return;
  const float passTime = _passTimes[index] + dt;
  // (A tween starts only once its delay is over, and no delay is set after.)
  if (tween.started && passTime < _durations[index] && !tween.Expired()) {
    _passTimes[index] = passTime;
    Apply(tween, passTime / _durations[index]);
  } else {
    Advance(index, dt);
    RefreshLane(index);  // it may have started, turned or ended
  }
}

void TweenService::RefreshLane(uint32_t index) {
  const Tween& tween = _tweens[index];
  uint32_t lane = kSlowLane;
  if (tween.state == SlotState::Live && tween.started && tween.sequence == kNoSequence && _durations[index] > 0) {
    lane = kMidPass;
    if (tween.loopType == LoopType::Yoyo && tween.pass % 2 == 1) lane |= kBackward;
    if (tween.mortal) lane |= kMortal;
    if (tween.ease == Ease::OutQuad) lane |= kOutQuadLane;
  }
  _lanes[index] = lane;
  _plannedLanes[index] = kSlowLane;  // a plan made before this change no longer holds
}

TweenService::Advanced TweenService::Advance(uint32_t index, float dt) {
  // The slot stays put and is not reused while the walk lasts, so the
  // reference holds across the getter, setter and callbacks below; they may
  // kill this tween, which is why its state is checked after each.
  Tween& tween = _tweens[index];
  if (tween.Expired()) {
    MarkDead(index);
    return {true, dt};
  }
  if (tween.delayLeft > 0) {
    tween.delayLeft -= dt;
    if (tween.delayLeft > 0) return {false, 0};
    dt = -tween.delayLeft;  // what the delay left of this frame goes to the tween
    tween.delayLeft = 0;
  }
  if (!tween.started) {
    tween.started = true;
    if (!tween.hasFrom) std::visit([](auto& channel) { channel.start = channel.get(); }, tween.channel);
    if (tween.state != SlotState::Live) return {true, dt};
  }

  // Read after the getter, which may have made tweens and grown the arrays.
  const float duration = _durations[index];
  if (duration <= 0) {
    if (tween.loops == -1) {  // nothing to play between the ends: sit on the end for ever
      Apply(tween, 1);
      return {false, 0};
    }
    ApplyEnd(tween);
    Finish(tween, index);
    return {true, dt};
  }

  float passTime = _passTimes[index] + dt;
  if (passTime >= duration) {
    const float passesDone = std::floor(passTime / duration);
    if (tween.loops != -1 && static_cast<float>(tween.pass) + passesDone >= static_cast<float>(tween.loops)) {
      const float leftover = passTime - static_cast<float>(tween.loops - tween.pass) * duration;
      _passTimes[index] = passTime;
      ApplyEnd(tween);
      Finish(tween, index);
      return {true, std::max(leftover, 0.0f)};
    }
    passTime -= passesDone * duration;
    if (tween.loops == -1) {  // only whether the pass is odd matters; keep the count small
      // A whole number of passes: past 2^24 every float is even.
      const float passes = static_cast<float>(tween.pass) + passesDone;
      tween.pass = passes < 16777216.0f ? static_cast<int>(passes) % 2 : 0;
    } else
      tween.pass += static_cast<int>(passesDone);
  }
  _passTimes[index] = passTime;
  Apply(tween, passTime / duration);
  return {tween.state != SlotState::Live, 0};  // its setter may have killed it
}

// Inlined into the frame's walk, which calls it for nearly every running tween.
[[gnu::always_inline]] inline void TweenService::Apply(Tween& tween, float progress) {
  // A yoyo's odd passes play the forward pass backwards in time.
  if (tween.loopType == LoopType::Yoyo && tween.pass % 2 == 1) progress = 1 - progress;
  SetValue(tween, Eased(tween.ease, progress));
}

[[gnu::always_inline]] inline void TweenService::SetValue(Tween& tween, float eased) {
  std::visit([eased](auto& channel) { channel.set(Interpolate(channel.start, channel.end, eased)); }, tween.channel);
}

void TweenService::ApplyEnd(Tween& tween) {
  // Where the last pass stops: a yoyo with an even number of passes ends
  // back at its start.
  const bool backAtStart = tween.loopType == LoopType::Yoyo && tween.loops % 2 == 0;
  std::visit([backAtStart](auto& channel) { channel.set(backAtStart ? channel.start : channel.end); }, tween.channel);
}

void TweenService::Finish(Tween& tween, uint32_t index) {
  // The setter may have killed the tween or destroyed its object.
  if (tween.state != SlotState::Live) return;
  if (tween.Expired()) {
    MarkDead(index);
    return;
  }
  auto callback = std::move(tween.onComplete);
  MarkDead(index);
  if (callback) callback();
}

void TweenService::AdvanceSequence(uint32_t index, float dt) {
  SequenceSlot& sequence = _sequences[index];
  sequence.started = true;
  auto alive = [&] { return sequence.state == SlotState::Live; };
  if (sequence.Expired()) {
    MarkDead(sequence);
    return;
  }
  // Steps that end within this frame hand the rest of it to the next one.
  while (sequence.step < sequence.steps.size()) {
    SequenceStep& step = sequence.steps[sequence.step];
    if (!sequence.stepBegun) {
      sequence.stepBegun = true;
      sequence.waitLeft = step.interval;
      if (step.callback) step.callback();
      if (!alive()) return;
    }
    bool done = true;
    float leftover = dt;
    if (sequence.waitLeft > 0) {
      sequence.waitLeft -= dt;
      if (sequence.waitLeft > 0)
        done = false;
      else
        leftover = std::min(leftover, -sequence.waitLeft);
    }
    for (uint32_t m = step.firstMember; m < step.firstMember + step.memberCount; ++m) {
      const TweenHandle member = sequence.members[m];
      if (!Find(member)) continue;  // finished earlier, or killed
      const Advanced result = Advance(member._index, dt);
      if (!alive()) return;
      if (result.finished)
        leftover = std::min(leftover, result.leftover);
      else
        done = false;
    }
    if (!done) return;
    dt = leftover;
    ++sequence.step;
    sequence.stepBegun = false;
  }
  FinishSequence(sequence);
}

void TweenService::FinishSequence(SequenceSlot& sequence) {
  if (sequence.Expired()) {
    MarkDead(sequence);
    return;
  }
  auto callback = std::move(sequence.onComplete);
  MarkDead(sequence);
  if (callback) callback();
}

void TweenService::MarkDead(uint32_t index) {
  Tween& tween = _tweens[index];
  tween.state = SlotState::Dead;
  ++tween.generation;  // every handle to it goes stale now
  _lanes[index] = kSlowLane;
  _plannedLanes[index] = kSlowLane;
  --_liveTweens;
  _hasDead = true;
}

void TweenService::MarkDead(SequenceSlot& sequence) {
  sequence.state = SlotState::Dead;
  ++sequence.generation;
  --_liveSequences;
  _hasDead = true;
  for (const TweenHandle& member : sequence.members)
    if (Find(member)) MarkDead(member._index);
}

template <typename Match>
int TweenService::KillWhere(Match match) {
  // Every live tween and sequence is on its running list; only those are walked.
  int killed = 0;
  for (uint32_t index : _runningSequences) {
    SequenceSlot& sequence = _sequences[index];
    if (sequence.state == SlotState::Live && match(sequence.id, sequence.target)) {
      MarkDead(sequence);
      ++killed;
    }
  }
  for (uint32_t index : _running) {
    Tween& tween = _tweens[index];
    if (tween.state == SlotState::Live && match(tween.id, tween.target)) {
      MarkDead(index);
      ++killed;
    }
  }
  Sweep();
  return killed;
}

int TweenService::Kill(std::string_view id) {
  if (id.empty()) {
    Warn("Kill: the id is empty; nothing killed (KillAll stops everything)");
    return 0;
  }
  const uint32_t number = FindId(id);
  if (number == kNoId) return 0;  // no tween ever had it
  return KillWhere([number](uint32_t tweenId, const void*) { return tweenId == number; });
}

int TweenService::KillTarget(const void* target) {
  if (!target) {
    Warn("KillTarget: the target is null; nothing killed");
    return 0;
  }
  return KillWhere([target](uint32_t, const void* tweenTarget) { return tweenTarget == target; });
}

int TweenService::KillAll() {
  return KillWhere([](uint32_t, const void*) { return true; });
}

bool TweenService::IsTweening(std::string_view id) const {
  const uint32_t number = id.empty() ? kNoId : FindId(id);
  if (number == kNoId) return false;
  for (uint32_t index : _running)
    if (_tweens[index].state == SlotState::Live && _tweens[index].id == number) return true;
  for (uint32_t index : _runningSequences)
    if (_sequences[index].state == SlotState::Live && _sequences[index].id == number) return true;
  return false;
}

uint32_t TweenService::IdOf(std::string_view name) {
  if (name.empty()) return kNoId;
  auto it = _idNumbers.find(name);
  if (it != _idNumbers.end()) return it->second;
  const auto number = static_cast<uint32_t>(_idNames.size());
  _idNames.emplace_back(name);
  _idNumbers.emplace(std::string(name), number);
  return number;
}

uint32_t TweenService::FindId(std::string_view name) const {
  auto it = _idNumbers.find(name);
  return it == _idNumbers.end() ? kNoId : it->second;
}

void TweenService::Sweep() {
  if (_walking || !_hasDead) return;  // a walk sweeps when it ends
  _walking = true;
  // Releasing a tween destroys what its functions captured, and those
  // destructors may kill more: release until nothing dead is left.
  while (_hasDead) {
    _hasDead = false;
    ReleaseDead();
  }
  _walking = false;
  // Only plain bookkeeping from here on: no game code runs.
  std::erase_if(_running, [&](uint32_t index) {
    Tween& tween = _tweens[index];
    if (tween.state != SlotState::Released) return false;
    tween.state = SlotState::Free;
    _freeTweens.push_back(index);
    return true;
  });
  _slotsInUse = 0;
  for (uint32_t index : _running) _slotsInUse = std::max(_slotsInUse, size_t{index} + 1);
  std::erase_if(_runningSequences, [&](uint32_t index) {
    SequenceSlot& sequence = _sequences[index];
    if (sequence.state != SlotState::Released) return false;
    sequence.state = SlotState::Free;
    _freeSequences.push_back(index);
    return true;
  });
}

void TweenService::ReleaseDead() {
  for (size_t i = 0; i < _running.size(); ++i) {
    Tween& tween = _tweens[_running[i]];
    if (tween.state != SlotState::Dead) continue;
    // Move the old contents out first, so that destructors run on a slot
    // that is already consistent; the id keeps its storage for reuse.
    Tween old = std::move(tween);
    tween = Tween{};
    tween.generation = old.generation;
    tween.state = SlotState::Released;
  }
  for (size_t i = 0; i < _runningSequences.size(); ++i) {
    SequenceSlot& sequence = _sequences[_runningSequences[i]];
    if (sequence.state != SlotState::Dead) continue;
    SequenceSlot old = std::move(sequence);
    sequence = SequenceSlot{};
    sequence.generation = old.generation;
    sequence.state = SlotState::Released;
    // Drop the step callbacks, then hand the lists back for their room.
    for (SequenceStep& step : old.steps) step.callback = nullptr;
    old.steps.clear();
    old.members.clear();
    sequence.steps = std::move(old.steps);
    sequence.members = std::move(old.members);
  }
}

void TweenService::Reserve(int tweens, int sequences) {
  if (tweens < 0 || sequences < 0) {
    Warn("Reserve: counts must not be negative (got " + std::to_string(tweens) + " tweens, " +
         std::to_string(sequences) + " sequences); negative counts reserve nothing");
    tweens = std::max(tweens, 0);
    sequences = std::max(sequences, 0);
  }
  // Free slots are taken from the back of the list: lowest first, so tweens
  // made one after another lie one after another.
  const size_t firstNew = _tweens.size();
  while (_tweens.size() < static_cast<size_t>(tweens)) AddSlot();
  for (size_t index = _tweens.size(); index > firstNew; --index) _freeTweens.push_back(static_cast<uint32_t>(index - 1));
  while (_sequences.size() < static_cast<size_t>(sequences)) {
    _freeSequences.push_back(static_cast<uint32_t>(_sequences.size()));
    _sequences.emplace_back().steps.reserve(kStepsPerSequence);
  }
  _running.reserve(_tweens.size());
  _freeTweens.reserve(_tweens.size());
  _runningSequences.reserve(_sequences.size());
  _freeSequences.reserve(_sequences.size());
}

void TweenService::SetDefaultEase(Ease ease) {
  if (ease == Ease::Default || EaseName(ease).empty()) {
    Warn("SetDefaultEase: " + std::string(ease == Ease::Default ? "Default" : std::to_string(static_cast<int>(ease))) +
         " cannot be the default ease; keeping " + std::string(EaseName(_defaultEase)));
    return;
  }
  _defaultEase = ease;
}

void TweenService::SetWarningHandler(WarningHandler handler) { _warningHandler = std::move(handler); }

void TweenService::Warn(const std::string& text) const {
  const std::string line = "tweens: " + text;
  if (_warningHandler)
    _warningHandler(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string TweenService::Describe(const Tween& tween) const {
  return tween.id == kNoId ? std::string("a tween with no id") : "tween \"" + _idNames[tween.id] + "\"";
}

std::string TweenService::Describe(const SequenceSlot& sequence) const {
  return sequence.id == kNoId ? std::string("a sequence with no id") : "sequence \"" + _idNames[sequence.id] + "\"";
}

}  // namespace engine
