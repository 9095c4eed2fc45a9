// Every text the content can show: all the strings of its JSON files (scene
// captions, chat lines, names). The font atlas is baked from their letters.
#pragma once
#include <string>
#include <vector>

namespace engine {

// The strings of every .json file under the content folder, in file order.
// Files that do not parse are skipped (the scene loader reports them).
std::vector<std::string> CollectContentTexts(const std::string& contentDir);

}  // namespace engine
