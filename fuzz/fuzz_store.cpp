// The store as the player's folder holds it: read, one key set, saved and
// read again; what was readable must survive the round trip.
#include <cstdlib>

#include "FuzzFiles.h"
#include "engine/core/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::Write("store.json", data, size);
  std::remove((path + ".bad").c_str());
  engine::Store store(path);
  const int sound = store.GetInt("Sound", 1);
  store.SetInt("Level", 4);
  if (!store.Save()) return 0;
  engine::Store again(path);
  if (again.GetInt("Level", 1) != 4 || again.GetInt("Sound", 1) != sound) std::abort();
  return 0;
}
