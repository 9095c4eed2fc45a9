// Reading the small JSON files the game keeps (content, the store, settings)
// without trusting them: a file must be a regular file of bounded size (not
// a device, a pipe, a folder or a link to one), and its text must parse
// with numbers in range and bounded nesting. Every refusal is a sentence
// that the caller puts after the file's name.
#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace engine {

// The most any content file may hold, and the store or settings.
constexpr size_t kMaxContentFileBytes = size_t(4) << 20;
constexpr size_t kMaxDataFileBytes = size_t(1) << 20;
// How deep lists and objects may nest: content, and the store or settings.
constexpr int kMaxContentNesting = 64;
constexpr int kMaxDataNesting = 8;

enum class FileRead {
  Ok,
  Missing,  // nothing at the path (a link to nothing is not missing: it is refused)
  Refused,  // there is something, but not a readable small regular file
};

// Reads the whole file into text. On Missing or Refused, problem says why
// ("is a named pipe, not a file", "is larger than 65536 bytes", ...).
FileRead ReadSmallFile(const std::string& path, size_t maxBytes, std::string& text, std::string& problem);

// Parses text. Content is all or nothing: false, with problem ("not valid
// JSON at line 3, column 7", "a number out of range at line 2, column 12",
// "lists and objects nest deeper than 64 levels"), on any fault.
bool ParseJson(const std::string& text, int maxNesting, nlohmann::json& out, std::string& problem);

// Parses an object of entries (the store, settings) keeping what is sound:
// an entry nested deeper than maxNesting is left out and its key is in
// dropped. False, with problem, when the text is not JSON.
bool ParseJsonEntries(const std::string& text, int maxNesting, nlohmann::json& out, std::set<std::string>& dropped,
                      std::string& problem);

// A number that fits a 32-bit float (the game's numbers are floats: a
// value beyond its range would turn into an infinity).
bool IsFloat(const nlohmann::json& v);

// "line L, column C" of a byte offset of text.
std::string LineAndColumn(const std::string& text, size_t byte);

}  // namespace engine
