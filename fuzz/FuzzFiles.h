// What every fuzz target shares: a scratch content folder in memory-backed
// storage, whose files are written from the fuzzer's input, with links to
// the shipped templates, animations, sounds, materials and food catalogue
// beside them.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "game/GameComponents.h"

namespace fuzz {

inline const std::string& Scratch() {
  // Never destroyed: the folder is removed at exit, after static objects go.
  static const std::string& dir = *new std::string([] {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/feast-fuzz-XXXXXX";
    std::string made = ::mkdtemp(pattern.data());
    for (const char* shared : {"templates", "anims", "sounds.json", "materials.json", "foods.json"})
      std::filesystem::create_symlink(std::string(FEAST_CONTENT_DIR) + "/" + shared, made + "/" + shared);
    std::ofstream(made + "/build.json") << R"({"scenes": ["fuzz.json"]})";
    game::RegisterGameComponents();
    // The log keeps what it is told for the tests; here nobody reads it.
    engine::Log::SetSink([](const engine::LogLine&) {});
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Scratch(), ec);
    });
    return made;
  }());
  return dir;
}

inline std::string Write(const std::string& file, const uint8_t* data, size_t size) {
  const std::string path = Scratch() + "/" + file;
  // A link to shipped content is replaced, never written through.
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  engine::Log::ClearCaptured();
  return path;
}

}  // namespace fuzz
