/*
 * Does the plain machine's file writing and settings with POSIX calls. A replaced file is written
 * beside the old one as path + ".tmp" and takes its place by rename, so a failure up to that point
 * leaves the old text as it was. Current prefers the running world's machine and falls back on one
 * shared static instance.
 */
#include "engine/core/Platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/World.h"

namespace engine {

void Platform::Vibrate(int) {}

bool Platform::ReplaceFile(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = fd >= 0;
  if (ok) {
    ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    // The text has to be on disk before the rename, or a crash could leave the final name on half
    // a file. "&& ok" comes last so that fsync and close run even after a failed write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
  }
  ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    int dfd = ::open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  return true;
}

bool Platform::AppendToFile(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "ab");
  if (!out) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && written;
}

std::string Platform::Setting(const std::string& name) {
  if (name == "adsKey")
    if (const char* env = std::getenv("FEAST_ADS_KEY"); env && *env) return env;
  return "";
}

Platform& Platform::Plain() {
  static Platform plain;
  return plain;
}

Platform& Platform::Current() { return World::HasCurrent() ? World::Current().platform() : Plain(); }

}  // namespace engine
