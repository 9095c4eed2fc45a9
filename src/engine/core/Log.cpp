#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <ostream>

namespace engine {

namespace {
// The desktop game builds its level on a thread of its own while the window
// opens, and either may write a line meanwhile: one line at a time.
struct LogState {
  std::recursive_mutex lock;  // recursive: a sink may itself write a line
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
  std::lock_guard<std::recursive_mutex> hold(s.lock);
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
void Log::SetSink(Sink sink) {
  std::lock_guard<std::recursive_mutex> hold(State().lock);
  State().sink = std::move(sink);
}
// A line as the sinks write it (without its newline): with its game time
// when every line is written, else only warnings and errors, tagged.
static bool FormatLine(const LogLine& l, bool every, std::string& line) {
  if (!every && l.level == LogLevel::Info) return false;
  line.clear();
  if (every) {
    char time[32];
    std::snprintf(time, sizeof time, "[%7.2f] ", l.time);
    line = time;
  }
  line += l.level == LogLevel::Info ? "" : l.level == LogLevel::Warning ? "warning: " : "error: ";
  line += l.text;
  return true;
}
Log::Sink Log::StreamSink(std::ostream& out, bool every) {
  return [&out, every](const LogLine& l) {
    std::string line;
    if (FormatLine(l, every, line)) out << line << std::endl;
  };
}
Log::Sink Log::FileSink(std::FILE* out, bool every) {
  return [out, every](const LogLine& l) {
    std::string line;
    if (!FormatLine(l, every, line)) return;
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
  };
}
void Log::SetClock(std::function<double()> clock) {
  std::lock_guard<std::recursive_mutex> hold(State().lock);
  State().clock = std::move(clock);
}
const std::vector<LogLine>& Log::Captured() { return State().captured; }
void Log::ClearCaptured() { State().captured.clear(); }
int Log::CountWarnings() {
  int n = 0;
  for (const auto& l : State().captured)
    if (l.level != LogLevel::Info) ++n;
  return n;
}

}  // namespace engine
