// The engine log: plain lines and warning lines. Tests capture them; the
// simulator echoes them with the game time of each line.
#pragma once
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  double time;  // game time when it was written
  std::string text;
};

class Log {
 public:
  static void Info(const std::string& text);
  static void Warning(const std::string& text);
  static void Error(const std::string& text);

  // Every line is handed to the sink (one at a time; the last one set wins).
  using Sink = std::function<void(const LogLine&)>;
  static void SetSink(Sink sink);
  // A sink that prints to a stream, each line flushed as it is written, so a
  // file or a pipe holds every line at once (a run that crashes or is killed
  // loses none). With every set: all lines, each with its game time
  // ("[   1.23] warning: ..."); without: only warnings and errors, untimed.
  static Sink StreamSink(std::ostream& out, bool every);
  // The same lines to a C file (stdout, stderr): the web game's console
  // takes them without the C++ streams in its download.
  static Sink FileSink(std::FILE* out, bool every);
  // The game time stamped on each line; the world sets it.
  static void SetClock(std::function<double()> clock);

  // Lines kept since the last ClearCaptured (for tests and tools).
  static const std::vector<LogLine>& Captured();
  static void ClearCaptured();
  static int CountWarnings();
};

}  // namespace engine
