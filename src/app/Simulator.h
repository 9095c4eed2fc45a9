// The headless simulator: the app driven by a counted loop with a fixed
// delta, from a scene, a seed and a script of taps and calls; it prints one
// result line. The windowed game shares its command line.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "app/App.h"

namespace app {

// Reads the command line; false with a message naming the bad argument.
bool ParseSimArgs(const std::vector<std::string>& args, SimOptions& options, std::string& error);
// The short usage lines, and what each option of a run does: in the
// simulator, or in the window (where --frames names a folder of pictures,
// and a player's run goes on until Esc).
std::string SimUsage(const std::string& program);
std::string SimOptionsHelp(bool window);

// The simulator's main: returns the process exit code. When the process
// ends right after, the run's world is left for it to take back.
int RunSimulator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool processEndsAfter = false);
// Loads every scene of the build and reports every problem; 0 when clean.
int CheckScenes(const std::string& contentDir, std::ostream& out);

}  // namespace app
