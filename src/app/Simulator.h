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

// Whether a run that ends with its process may leave what it made (its
// world, and the window's GL objects) for the process to take back, which
// is quicker than taking it all apart. Not in the sanitizer builds, whose
// leak checker would see what is left as lost.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLeaveToProcess = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLeaveToProcess = false;
#else
inline constexpr bool kLeaveToProcess = true;
#endif
#else
inline constexpr bool kLeaveToProcess = true;
#endif

// The simulator's main: returns the process exit code. When the process
// ends right after, the run's world is left for it to take back.
int RunSimulator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool processEndsAfter = false);
// Loads every scene of the build and reports every problem; 0 when clean.
int CheckScenes(const std::string& contentDir, std::ostream& out);

}  // namespace app
