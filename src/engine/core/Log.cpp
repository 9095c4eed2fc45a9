#include "engine/core/Log.h"

#include <cstdio>
#include <ostream>

namespace engine {

namespace {
struct LogState {
  Log::Sink sink;
  std::function<double()> clock;
  std::vector<LogLine> captured;
};
LogState& State() {
  static LogState state;
  return state;
}
void Write(LogLevel level, const std::string& text) {
  LogState& s = State();
  LogLine line{level, s.clock ? s.clock() : 0.0, text};
  // Keep a bounded history so a long bot run does not grow without end.
  if (s.captured.size() >= 100000) s.captured.erase(s.captured.begin(), s.captured.begin() + 50000);
  s.captured.push_back(line);
  if (s.sink) s.sink(line);
}
}  // namespace

void Log::Info(const std::string& text) { Write(LogLevel::Info, text); }
void Log::Warning(const std::string& text) { Write(LogLevel::Warning, text); }
void Log::Error(const std::string& text) { Write(LogLevel::Error, text); }
void Log::SetSink(Sink sink) { State().sink = std::move(sink); }
Log::Sink Log::StreamSink(std::ostream& out, bool every) {
  return [&out, every](const LogLine& l) {
    if (!every && l.level == LogLevel::Info) return;
    const char* tag = l.level == LogLevel::Info ? "" : l.level == LogLevel::Warning ? "warning: " : "error: ";
    if (every) {
      char time[32];
      std::snprintf(time, sizeof time, "[%7.2f] ", l.time);
      out << time;
    }
    out << tag << l.text << std::endl;
  };
}
void Log::SetClock(std::function<double()> clock) { State().clock = std::move(clock); }
const std::vector<LogLine>& Log::Captured() { return State().captured; }
void Log::ClearCaptured() { State().captured.clear(); }
int Log::CountWarnings() {
  int n = 0;
  for (const auto& l : State().captured)
    if (l.level != LogLevel::Info) ++n;
  return n;
}

}  // namespace engine
