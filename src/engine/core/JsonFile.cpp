#include "engine/core/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <cstring>

namespace engine {

using nlohmann::json;

std::string LineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

bool IsFloat(const json& v) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max());
}

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not a regular file";
}

// Where a number too large for a double starts: the first numeric token
// whose value overflows (the parser's out-of-range error carries no place).
std::string WhereNumberOverflows(const std::string& text) {
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i;
      while (end < text.size() && std::strchr("+-.eE0123456789", text[end])) ++end;
      const double v = std::strtod(text.substr(i, end - i).c_str(), nullptr);
      if (v == HUGE_VAL || v == -HUGE_VAL) return " at " + LineAndColumn(text, i);
      i = end - 1;
    }
  }
  return "";
}

// One parse for both readers: values nested deeper than maxNesting are
// left out (and the top-level keys holding them noted); errors become a
// sentence with the place.
bool Parse(const std::string& text, int maxNesting, json& out, bool& tooDeep, std::set<std::string>* droppedKeys,
           std::string& problem) {
  tooDeep = false;
  std::string key;
  // Every list or object inside a value being left out comes here too: the
  // entry is noted at the first of them only, so that each costs the same
  // however deep it goes.
  bool keyNoted = false;
  auto keep = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      key = parsed.get<std::string>();
      keyNoted = false;
    }
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= maxNesting) {
      if (droppedKeys && !keyNoted) droppedKeys->insert(key);
      keyNoted = true;
      tooDeep = true;
      return false;
    }
    return true;
  };
  try {
    out = json::parse(text, keep);
  } catch (const json::parse_error& e) {
    problem = "not valid JSON at " + LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1);
    return false;
  } catch (const json::out_of_range&) {
    problem = "a number out of range" + WhereNumberOverflows(text);
    return false;
  } catch (const json::exception& e) {
    problem = std::string("not readable JSON (") + e.what() + ")";
    return false;
  }
  if (out.is_discarded()) {
    problem = "lists and objects nest deeper than " + std::to_string(maxNesting) + " levels";
    return false;
  }
  return true;
}

}  // namespace

FileRead ReadSmallFile(const std::string& path, size_t maxBytes, std::string& text, std::string& problem) {
  text.clear();
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno == ENOENT) {
      problem = "does not exist";
      return FileRead::Missing;
    }
    problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    return FileRead::Refused;
  }
  // Non-blocking, so that opening a named pipe never waits for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT && S_ISLNK(link.st_mode)) problem = "is a link to nothing";
    else if (errno == ELOOP) problem = "is a loop of links";
    else problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    return FileRead::Refused;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = KindOf(st.st_mode);
    ::close(fd);
    return FileRead::Refused;
  }
  if (size_t(st.st_size) > maxBytes) {
    problem = "is larger than " + std::to_string(maxBytes) + " bytes";
    ::close(fd);
    return FileRead::Refused;
  }
  // Read at most one byte past the limit: a file that grows while it is
  // read is refused, not read without end.
  text.resize(size_t(st.st_size) + 1);
  size_t got = 0;
  while (true) {
    if (got == text.size()) {
      if (text.size() > maxBytes) break;
      text.resize(std::min(maxBytes + 1, text.size() * 2));
    }
    ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::string("cannot be read (") + std::strerror(errno) + ")";
      ::close(fd);
      text.clear();
      return FileRead::Refused;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  ::close(fd);
  if (got > maxBytes) {
    problem = "is larger than " + std::to_string(maxBytes) + " bytes";
    text.clear();
    return FileRead::Refused;
  }
  text.resize(got);
  return FileRead::Ok;
}

bool ParseJson(const std::string& text, int maxNesting, json& out, std::string& problem) {
  bool tooDeep = false;
  if (!Parse(text, maxNesting, out, tooDeep, nullptr, problem)) return false;
  if (tooDeep) {
    problem = "lists and objects nest deeper than " + std::to_string(maxNesting) + " levels";
    out = json();
    return false;
  }
  return true;
}

bool ParseJsonEntries(const std::string& text, int maxNesting, json& out, std::set<std::string>& dropped,
                      std::string& problem) {
  bool tooDeep = false;
  dropped.clear();
  return Parse(text, maxNesting, out, tooDeep, &dropped, problem);
}

}  // namespace engine
