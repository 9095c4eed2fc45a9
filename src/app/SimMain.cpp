/*
 * Hands the command line, less the program's name, to the simulator.
 */
#include <iostream>

#include "app/Simulator.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::RunSimulator(args, std::cout, std::cerr, app::kLeaveToProcess);
}
