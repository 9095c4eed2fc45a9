// A level file composed from its parts, and the scene it makes checked as
// `feast-sim --check` does. The input is the level file; after a first NUL
// byte comes a part file (part.json, which the level's "parts" may name) and
// after a second one the food catalogue (foods.json; the shipped one when
// the input has no third piece). A level the composer refuses must say why,
// naming the file.
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "FuzzFiles.h"
#include "app/Simulator.h"
#include "engine/core/Content.h"

namespace {

const std::string& ShippedFoods() {
  static const std::string& text = *new std::string([] {
    std::ifstream in(std::string(FEAST_CONTENT_DIR) + "/foods.json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }());
  return text;
}

void Write(const std::string& file, std::string_view text) {
  fuzz::Write(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t first = input.find('\0');
  const std::string_view rest = first == std::string_view::npos ? std::string_view() : input.substr(first + 1);
  const size_t second = rest.find('\0');
  Write("fuzz.json", input.substr(0, first));
  Write("part.json", rest.substr(0, second));
  Write("foods.json", second == std::string_view::npos ? std::string_view(ShippedFoods()) : rest.substr(second + 1));

  engine::Content content(fuzz::Scratch());
  std::vector<std::string> errors;
  if (!content.SceneDocument("fuzz.json", errors)) {
    if (errors.empty()) std::abort();  // refused without a word
    for (const std::string& e : errors)
      if (e.rfind(fuzz::Scratch() + "/", 0) != 0) std::abort();  // an error that names no file
  }
  std::ostringstream out;
  app::CheckScenes(fuzz::Scratch(), out);
  return 0;
}
