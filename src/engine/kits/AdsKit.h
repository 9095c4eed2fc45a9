// The advertising and analytics kit: level events written as JSON lines to
// an analytics file in the data folder, and a full-screen house interstitial
// shown after some completed levels, which closes itself or on a tap.
#pragma once
#include <functional>
#include <string>

namespace engine {

class Platform;

class AdsKit {
 public:
  // analyticsPath empty: events are kept in memory only. Lines are written
  // through the platform given (none: the running world's).
  explicit AdsKit(std::string analyticsPath, Platform* platform = nullptr);

  // Starts the kit with the application key. A key that is not 32 letters
  // and digits turns adverts off (analytics stay on); the key itself is never
  // written anywhere.
  void Initialize(const std::string& appKey);
  bool initialized() const { return _initialized; }
  bool advertsEnabled() const { return _advertsEnabled; }

  void LevelStarted(int level);
  void LevelCompleted(int level, int score);
  void LevelFailed(int level, int score);

  // The house policy: an interstitial is ready after every second completed
  // level, and never within 30 s of game time of the last one.
  bool IsInterstitialReady() const;
  void ShowInterstitial(std::function<void()> onClosed = nullptr);

  // The interstitial overlay: drawn over everything, eats every tap while up.
  bool interstitialShowing() const { return _showing; }
  float interstitialTimeLeft() const { return _timeLeft; }
  void Update(double gameTime, float deltaTime);
  // A tap while the interstitial is up closes it (after its first second).
  void Tap();
  static constexpr float kInterstitialSeconds = 5.0f;

  int eventsWritten() const { return _eventsWritten; }
  const std::string& analyticsPath() const { return _path; }

 private:
  void Write(const std::string& event, int level, const int* score);
  void Close();
  std::string _path;
  Platform* _platform;
  bool _initialized = false;
  bool _writeFailed = false;  // the analytics file could not be written (said once)
  bool _advertsEnabled = false;
  int _completedSinceAdvert = 0;
  double _now = 0;
  double _lastAdvertTime = -1e9;
  bool _showing = false;
  float _timeLeft = 0;
  float _shownFor = 0;
  std::function<void()> _onClosed;
  int _eventsWritten = 0;
};

}  // namespace engine
