#include <iostream>

#include "app/Simulator.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The leak checker of the sanitizer builds would see the world left to
  // the process as lost: there it is taken down as everywhere else.
#if defined(__SANITIZE_ADDRESS__)
  const bool leaveWorld = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  const bool leaveWorld = false;
#else
  const bool leaveWorld = true;
#endif
#else
  const bool leaveWorld = true;
#endif
  return app::RunSimulator(args, std::cout, std::cerr, leaveWorld);
}
