// A template, as a scene's instance of it and as a copy made in play.
#include <sstream>

#include "FuzzFiles.h"
#include "app/Simulator.h"
#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/frame/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The holder scene stays the same for the whole process, so the static initialiser writes it on
  // the first call only; its Copy child names t.json, which is written anew for each input.
  static const bool ready = [] {
    std::ofstream(fuzz::Scratch() + "/fuzz.json")
        << R"({"name": "Fuzz", "objects": [{"name": "Holder", "children": [{"template": "t.json", "name": "Copy"}]}]})";
    return true;
  }();
  (void)ready;
  fuzz::Write("t.json", data, size);
  std::ostringstream out;
  app::CheckScenes(fuzz::Scratch(), out);
  std::unique_ptr<engine::World> world = engine::MakeWorld(engine::WorldConfig{fuzz::Scratch()});
  std::string error;
  // An input that gives no template ends here, without the step.
  if (engine::TemplateRef t = world->content().LoadTemplate("t.json", error)) {
    world->Instantiate(t);
    world->Step(0.1f);
  }
  return 0;
}
