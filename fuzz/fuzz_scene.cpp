// A scene file, loaded and checked as `feast-sim --check` does: its objects,
// components, fields, the templates it reaches and their checks.
#include <sstream>

#include "FuzzFiles.h"
#include "app/Simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Write("fuzz.json", data, size);
  std::ostringstream out;
  app::CheckScenes(fuzz::Scratch(), out);
  return 0;
}
