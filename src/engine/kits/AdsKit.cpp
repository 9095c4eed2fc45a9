/*
 * Records level events and runs the interstitial on game time. Update sets the clock that stamps
 * each event line and measures the gap between adverts, so both are only as fresh as its last
 * call. An advert opens in ShowInterstitial and ends in Close, reached from Update when time runs
 * out or from Tap.
 */
#include "engine/kits/AdsKit.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace engine {

AdsKit::AdsKit(std::string analyticsPath, Platform* platform) : _path(std::move(analyticsPath)), _platform(platform) {}

static bool ValidKey(const std::string& key) {
  if (key.size() != 32) return false;
  for (char ch : key)
    if (!std::isalnum(static_cast<unsigned char>(ch))) return false;
  return true;
}

void AdsKit::Initialize(const std::string& appKey) {
  _advertsEnabled = ValidKey(appKey);
  if (!_initialized) {
    if (_advertsEnabled) Log::Info("Ads kit initialised");
    else Log::Warning("Ads kit: no valid application key set; adverts are off");
  }
  _initialized = true;
}

void AdsKit::Write(const std::string& event, int level, const int* score) {
  // Counted before the early return, so the total includes events that never reach a file.
  ++_eventsWritten;
  if (_path.empty()) return;
  nlohmann::json line = {{"event", event}, {"level", level}, {"time", _now}};
  if (score) line["score"] = *score;
  if (!(_platform ? *_platform : Platform::Current()).AppendToFile(_path, line.dump() + "\n") && !_writeFailed) {
    // Said once: a full disk would otherwise fill the log as well.
    _writeFailed = true;
    Log::Warning("could not write the analytics to " + _path + "; the events of this run are not recorded");
  }
}

void AdsKit::LevelStarted(int level) { Write("level_started", level, nullptr); }
void AdsKit::LevelCompleted(int level, int score) {
  ++_completedSinceAdvert;
  Write("level_completed", level, &score);
}
void AdsKit::LevelFailed(int level, int score) { Write("level_failed", level, &score); }

bool AdsKit::IsInterstitialReady() const {
  // The gap runs from the last advert's opening: one shown at 100 s allows the next from 130 s,
  // given two more completed levels.
  return _initialized && _advertsEnabled && !_showing && _completedSinceAdvert >= 2 &&
         _now - _lastAdvertTime >= 30.0;
}

void AdsKit::ShowInterstitial(std::function<void()> onClosed) {
  // When no advert is ready, onClosed is dropped uncalled, so a caller whose flow continues there
  // must check readiness first.
  if (!IsInterstitialReady()) return;
  _showing = true;
  _timeLeft = kInterstitialSeconds;
  _shownFor = 0;
  _onClosed = std::move(onClosed);
  _completedSinceAdvert = 0;
  _lastAdvertTime = _now;
  Write("interstitial_shown", -1, nullptr);
}

void AdsKit::Close() {
  _showing = false;
  // Moved out before the call, so a callback set during it is not wiped afterwards.
  auto cb = std::move(_onClosed);
  _onClosed = nullptr;
  if (cb) cb();
}

void AdsKit::Update(double gameTime, float deltaTime) {
  _now = gameTime;
  if (!_showing) return;
  _shownFor += deltaTime;
  _timeLeft -= deltaTime;
  if (_timeLeft <= 0) Close();
}

void AdsKit::Tap() {
  if (_showing && _shownFor >= 1.0f) Close();
}

}  // namespace engine
