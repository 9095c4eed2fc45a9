// The headless simulator's command line and its result line.
#include <gtest/gtest.h>

#include <cstdio>

#include <fstream>
#include <regex>
#include <sstream>

#include "TestWorld.h"
#include "app/Simulator.h"
#include "engine/core/Log.h"

namespace {

// Runs the simulator inside the test process, with an argument list in and an exit code and two
// texts out, and checks those as a user of the command line would see them. Sim does the run and
// Last picks the closing line of the report, where the result, the hash or the counts stand. Runs
// share saved progress only when they are given the same data directory. The log test goes round
// the simulator and drives the log's sinks directly.
struct SimRun {
  // 0 for a run or the help text, 1 when the scene cannot be loaded, 2 for arguments that are
  // refused.
  int code;
  std::string out, err;
  // Skips empty lines, so a trailing newline does not matter, and gives an empty string when
  // nothing was printed.
  std::string Last() const {
    std::istringstream in(out);
    std::string line, last;
    while (std::getline(in, line))
      if (!line.empty()) last = line;
    return last;
  }
};

// The arguments start with the first option; there is no program name in front.
SimRun Sim(std::vector<std::string> args) {
  std::ostringstream out, err;
  int code = app::RunSimulator(args, out, err);
  return {code, out.str(), err.str()};
}

// The call at 1.0 s brings the screen 0.3 s later, at 1.30. Two seconds at the default step make
// the 120 frames of the result line.
TEST(Simulator, CompletedScreenComesUpAtOnePointThree) {
  SimRun r = Sim({"--scene", "1", "--call", "GameManager.StartGame@0", "--call", "GameManager.LevelCompleted@1.0",
               "--seconds", "2", "--log"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.Last(), "result: scene=1 state=completed caption=\"Level 1\" time=2.00 frames=120");
  EXPECT_NE(r.out.find("[   1.30] play clip \"WinUIAnimation\""), std::string::npos) << r.out;
}

// Losing has the longer wait: 1.0 s plus 1.2 s gives the clip at 2.20.
TEST(Simulator, FailedScreenComesUpAtTwoPointTwo) {
  SimRun r = Sim({"--scene", "1", "--call", "GameManager.StartGame@0", "--call", "GameManager.GameOver@1.0",
               "--seconds", "3", "--log"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.Last(), "result: scene=1 state=failed caption=\"Level 1\" time=3.00 frames=180");
  EXPECT_NE(r.out.find("[   2.20] play clip \"FailUIAnimation\""), std::string::npos) << r.out;
}

TEST(Simulator, NextLevelIsSavedAndTheNextStartResumesThere) {
  test::TempDir data;
  // Time and frames count on through the change of level: 60 frames in all, though scene 2 came up
  // only after 0.5 s.
  SimRun a = Sim({"--scene", "1", "--call", "Transition.NextLevel@0.5", "--seconds", "1", "--data", data.path});
  EXPECT_EQ(a.Last(), "result: scene=2 state=waiting caption=\"Level 2\" time=1.00 frames=60");
  // Scene 0 moves on to the saved level, so the same data directory leads to scene 2.
  SimRun b = Sim({"--scene", "0", "--seconds", "1", "--data", data.path});
  EXPECT_EQ(b.Last(), "result: scene=2 state=waiting caption=\"Level 2\" time=1.00 frames=60");
  // Without the data directory the saved level is not seen and the run begins at scene 1. Ten
  // frames of 1/60 s print as 0.17.
  SimRun fresh = Sim({"--frames", "10"});
  EXPECT_EQ(fresh.Last(), "result: scene=1 state=waiting caption=\"Level 1\" time=0.17 frames=10");
}

TEST(Simulator, HashEndsTheReportWithTheFingerprint) {
  SimRun plain = Sim({"--scene", "2", "--frames", "30"});
  SimRun hashed = Sim({"--scene", "2", "--frames", "30", "--hash"});
  EXPECT_EQ(hashed.code, 0) << hashed.err;
  EXPECT_TRUE(std::regex_match(hashed.Last(), std::regex("hash: [0-9a-f]{16}"))) << hashed.Last();
  // Pins both content and order: the report is the plain one, unchanged, with a single line added
  // after it.
  EXPECT_EQ(hashed.out, plain.out + hashed.Last() + "\n") << "the result line stays as it was";
  EXPECT_EQ(Sim({"--scene", "2", "--frames", "30", "--hash"}).Last(), hashed.Last());
  // One more frame is enough to give another hash.
  EXPECT_NE(Sim({"--scene", "2", "--frames", "31", "--hash"}).Last(), hashed.Last());
}

TEST(Simulator, TapOnTheStartScreenStartsTheLevel) {
  // Without the tap the state would still be waiting, as in the runs above that only let time
  // pass.
  SimRun r = Sim({"--scene", "2", "--tap", "270,600@0.5", "--seconds", "1"});
  EXPECT_EQ(r.Last(), "result: scene=2 state=playing caption=\"Level 2\" time=1.00 frames=60");
}

TEST(Simulator, BadArgumentsGetUsageAndCodeTwo) {
  // Some of these are well-formed numbers that fail on range: 1e-300 is a valid double but becomes
  // 0 as a float, 1e999 overflows even a double, and twenty nines do not fit in 64 bits. A frame
  // count and a time are each fine alone but are refused together.
  const std::vector<std::vector<std::string>> bad = {
      {"--scene"},
      {"--scene", "x"},
      {"--seconds", "-1"},
      {"--dt", "0"},
      // Deltas that are a float of 0, or next to it: the run would never end.
      {"--dt", "1e-300"},
      {"--dt", "5e-324"},
      {"--dt", "1e-45"},
      {"--dt", "1e999"},
      {"--dt", "1.5"},
      {"--seed", "-1"},
      {"--seed", "99999999999999999999"},
      {"--scene", "99999999999999999999"},
      {"--frames", "-5"},
      {"--seconds", "nan"},
      {"--tap", "10,20@1e999"},
      {"--tap", "10,20"},
      {"--tap", "900,20@1"},
      {"--call", "Nope.StartGame@0"},
      {"--call", "GameManager.Fly@0"},
      {"--call", "GameManager.StartGame"},
      {"--frames", "10", "--seconds", "1"},
      {"--bot", "nobody"},
      {"--what"},
  };
  for (const auto& args : bad) {
    SimRun r = Sim(args);
    EXPECT_EQ(r.code, 2) << args[0];
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << args[0];
  }
  // Usage and code 2 look the same for every mistake, so two cases also check that the message
  // names the actual one.
  SimRun r = Sim({"--call", "GameManager.Fly@0"});
  EXPECT_NE(r.err.find("GameManager has no operation \"Fly\""), std::string::npos) << r.err;
  r = Sim({"--dt", "1e-300"});
  EXPECT_NE(r.err.find("--dt takes a number of seconds from 0.0001 to 1, not \"1e-300\""), std::string::npos) << r.err;
}

// The counts of a run are its peaks: a level holds its objects, tweens run
// while the chat scrolls, the feed's request timer is a routine.
TEST(Simulator, CountsGiveTheMostTheRunHeldAtOnce) {
  SimRun r = Sim({"--scene", "1", "--bot", "good", "--counts"});
  EXPECT_EQ(r.code, 0) << r.err;
  unsigned objects = 0, tweens = 0, routines = 0, calls = 0;
  // sscanf returns how many values it filled in. All four must be there before the comparisons
  // below mean anything.
  ASSERT_EQ(std::sscanf(r.Last().c_str(), "counts: objects=%u tweens=%u routines=%u calls=%u", &objects, &tweens,
                        &routines, &calls),
            4)
      << r.Last();
  EXPECT_GT(objects, 100u);
  EXPECT_GT(tweens, 0u);
  EXPECT_GT(routines, 0u);
  EXPECT_GT(calls, 0u);
}

// A frame count far beyond the level still ends a bot's run 4 s after the
// result screen, as a time does.
TEST(Simulator, ABotsRunEndsAfterItsResultWhateverFrameCountIsGiven) {
  // At 0.05 s a frame this count would never be reached, so the test finishes only because the
  // bot's result ends the run.
  SimRun r = Sim({"--scene", "1", "--bot", "good", "--dt", "0.05", "--frames", "99999999999999999"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.Last().find("state=completed"), std::string::npos) << r.Last();
  // The printed count must be the frames really played, not the number asked for.
  EXPECT_EQ(r.Last().find("frames=99999999999999999"), std::string::npos) << r.Last();
}

TEST(Simulator, HelpPrintsEveryOptionAndSucceeds) {
  for (const char* flag : {"--help", "-h"}) {
    // Help wins over the scene given before it.
    SimRun r = Sim({"--scene", "2", flag});
    EXPECT_EQ(r.code, 0) << flag;
    EXPECT_EQ(r.err, "") << flag;
    // Searching backwards from position 0 can match only there, so this checks that the text
    // begins with the usage line.
    EXPECT_EQ(r.out.rfind("usage: feast-sim", 0), 0u) << r.out;
    for (const char* option : {"--scene N", "--seed S", "--seconds T", "--frames F", "--dt D", "--tap X,Y@T",
                               "--call Class.Operation@T", "--bot good|wrong|idle|random", "--data DIR",
                               "--content DIR", "--log", "--check", "--help"})
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_EQ(r.out.find("result:"), std::string::npos) << "help runs no game";
  }
}

// The log reaches a file (or a pipe) line by line, not when a buffer fills
// or the program ends: a run that is killed or crashes keeps its lines. The
// desktop writes through a C++ stream, the web page through a C file; both
// give the same lines.
TEST(Simulator, LogLinesReachAFileAsTheyAreWritten) {
  test::TempDir dir;
  // Opens the file anew while the writer still has it open, so it sees only what has already left
  // the writer's buffer.
  auto readBack = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  for (bool cFile : {false, true}) {
    const std::string path = dir.path + (cFile ? "/c-file.txt" : "/stream.txt");
    std::ofstream stream;
    std::FILE* file = nullptr;
    if (cFile) file = std::fopen(path.c_str(), "w");
    else stream.open(path);
    // With true both lines are written, with a time in front; with false only the warning is,
    // without one. That makes three lines in the file, as the second sink writes on after the
    // first.
    for (bool every : {true, false}) {
      engine::Log::SetSink(cFile ? engine::Log::FileSink(file, every) : engine::Log::StreamSink(stream, every));
      engine::Log::Info("a plain line");
      engine::Log::Warning("a warning line");
    }
    // Lets go of the sink while its file or stream still exists; a later log line must not go to
    // one that is closed.
    engine::Log::SetSink(nullptr);
    // Read before fclose and before the stream is destroyed, since closing would flush the buffer
    // and hide a missing flush.
    EXPECT_EQ(readBack(path),
              "[   0.00] a plain line\n"
              "[   0.00] warning: a warning line\n"
              "warning: a warning line\n")
        << (cFile ? "C file" : "stream");
    if (file) std::fclose(file);
  }
}

// 99 is a proper number, so it passes the argument check and fails only on loading: code 1, not 2.
TEST(Simulator, SceneThatIsNotInTheBuildFailsCleanly) {
  SimRun r = Sim({"--scene", "99", "--seconds", "1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no scene with build index 99"), std::string::npos) << r.err;
}

TEST(Simulator, SameSeedSameRun) {
  SimRun a = Sim({"--scene", "1", "--seed", "5", "--seconds", "2", "--log"});
  SimRun b = Sim({"--scene", "1", "--seed", "5", "--seconds", "2", "--log"});
  // With the log switched on this compares each logged line and its time, not just the result.
  EXPECT_EQ(a.out, b.out);
}

}  // namespace
