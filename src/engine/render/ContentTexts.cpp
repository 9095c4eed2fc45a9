/*
 * Walks a folder for JSON files and gathers every string value in them, at any depth and with
 * duplicates; object keys are left out.
 */
#include "engine/render/ContentTexts.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"

namespace engine {

namespace {
void CollectStrings(const nlohmann::json& value, std::vector<std::string>& out) {
  if (value.is_string()) {
    out.push_back(value.get<std::string>());
  } else if (value.is_array() || value.is_object()) {
    for (const auto& item : value) CollectStrings(item, out);
  }
}
}  // namespace

std::vector<std::string> CollectContentTexts(const std::string& contentDir) {
  std::vector<std::string> texts;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // A folder that can't be opened sets ec and gives an empty list; an error while advancing ends
  // the walk with the files found so far.
  for (auto it = std::filesystem::recursive_directory_iterator(contentDir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  // Directory order is unspecified, so sorting keeps the result the same from run to run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string text, problem;
    nlohmann::json doc;
    if (ReadSmallFile(file.string(), kMaxContentFileBytes, text, problem) == FileRead::Ok &&
        ParseJson(text, kMaxContentNesting, doc, problem))
      CollectStrings(doc, texts);
  }
  return texts;
}

}  // namespace engine
