// settings.json in the player's folder, read for the advertising key.
#include "FuzzFiles.h"
#include "engine/core/World.h"
#include "game/core/KestovaKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ::unsetenv("FEAST_ADS_KEY");
  fuzz::Write("settings.json", data, size);
  engine::WorldConfig config{fuzz::Scratch()};
  config.dataDir = fuzz::Scratch();
  engine::World world(std::move(config));
  game::KestovaKey::Reload();
  (void)game::KestovaKey::SECRET_ANDROID();
  return 0;
}
