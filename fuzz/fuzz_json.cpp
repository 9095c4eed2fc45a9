// The JSON reader every content, store and settings file goes through. A
// quick reader takes plainly sound text and hands anything else to
// nlohmann's parser; what the game is given must not depend on which of the
// two read it. This reads every input the careful way as well and stops on
// the first difference: accepted by one and not the other, or a document
// with another shape, kind of number or value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/JsonFile.h"

namespace {

using nlohmann::json;

// Equal to the bit and of the same kinds: json's own == takes 1 and 1u and
// 1.0 for one another.
bool Same(const json& a, const json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        if (ia.key() != ib.key() || !Same(*ia, *ib)) return false;
      return true;
    }
    case json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i])) return false;
      return true;
    }
    case json::value_t::number_float: {
      const double x = a.get<double>(), y = b.get<double>();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: return a == b;
  }
}

// What the careful parser alone makes of text: false when it refuses it or
// something nests deeper than maxNesting.
bool Careful(const std::string& text, int maxNesting, json& out) {
  bool tooDeep = false;
  auto keep = [&](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= maxNesting) {
      tooDeep = true;
      return false;
    }
    return true;
  };
  try {
    out = json::parse(text, keep);
  } catch (const json::exception&) {
    return false;
  }
  return !tooDeep && !out.is_discarded();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (int maxNesting : {engine::kMaxDataNesting, engine::kMaxContentNesting}) {
    json read, careful;
    std::string problem;
    const bool accepted = engine::ParseJson(text, maxNesting, read, problem);
    const bool carefulAccepted = Careful(text, maxNesting, careful);
    if (accepted != carefulAccepted || (accepted && !Same(read, careful))) {
      std::fprintf(stderr, "the readers differ (nesting %d): %s / %s\n", maxNesting,
                   accepted ? read.dump().c_str() : problem.c_str(),
                   carefulAccepted ? careful.dump().c_str() : "refused");
      std::abort();
    }
  }
  return 0;
}
