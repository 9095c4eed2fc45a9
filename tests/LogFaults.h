// The captured log lines that mean a level went wrong.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace test {

// Warning lines the game writes as part of its normal talk; any other
// warning or error means something went wrong.
inline bool ExpectedWarning(const std::string& text) {
  return text == "CHECK COMMENT" || text.rfind("select food: ", 0) == 0 || text == "Bar yükselmeli";
}

inline std::vector<std::string> FaultLines() {
  std::vector<std::string> faults;
  for (const auto& l : engine::Log::Captured())
    if (l.level != engine::LogLevel::Info && !ExpectedWarning(l.text)) faults.push_back(l.text);
  return faults;
}

}  // namespace test
