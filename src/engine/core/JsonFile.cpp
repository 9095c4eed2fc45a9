#include "engine/core/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

// The quick reader: the same grammar as nlohmann's parser, building the same
// document (numbers of the same kinds and values, a key given twice keeps
// its last value), for text that is plainly sound. On anything it does not
// take (an escape \u, a fault, a number out of range, nesting at the limit,
// a byte-order mark) it gives up, and the careful parser reads the text again
// and says what is wrong and where. A level's files are read in half the
// time this way.
class QuickReader {
 public:
  QuickReader(const std::string& text, int maxNesting)
      : _at(text.data()), _end(text.data() + text.size()), _maxNesting(maxNesting) {}

  bool Read(json& out) {
    if (_at != _end && static_cast<unsigned char>(*_at) == 0xEF) return false;  // a byte-order mark
    json value;
    if (!Value(value, 0)) return false;
    SkipSpace();
    if (_at != _end) return false;
    out = std::move(value);
    return true;
  }

 private:
  void SkipSpace() {
    while (_at < _end && (*_at == ' ' || *_at == '\n' || *_at == '\r' || *_at == '\t')) ++_at;
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // depth: the lists and objects around this value.
  bool Value(json& out, int depth) {
    SkipSpace();
    if (_at == _end) return false;
    switch (*_at) {
      case '{': return Object(out, depth);
      case '[': return List(out, depth);
      case '"': {
        std::string text;
        if (!String(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't': return Word("true", out, json(true));
      case 'f': return Word("false", out, json(false));
      case 'n': return Word("null", out, json(nullptr));
      default: return Number(out);
    }
  }

  bool Object(json& out, int depth) {
    if (depth >= _maxNesting) return false;
    ++_at;
    out = json::object();
    json::object_t& members = *out.get_ptr<json::object_t*>();
    SkipSpace();
    if (_at < _end && *_at == '}') {
      ++_at;
      return true;
    }
    std::string key;
    while (true) {
      SkipSpace();
      if (_at == _end || *_at != '"' || !String(key)) return false;
      SkipSpace();
      if (_at == _end || *_at != ':') return false;
      ++_at;
      json& member = members[key];
      member = json();  // a key given again keeps only its last value
      if (!Value(member, depth + 1)) return false;
      SkipSpace();
      if (_at == _end) return false;
      if (*_at == ',') {
        ++_at;
        continue;
      }
      if (*_at != '}') return false;
      ++_at;
      return true;
    }
  }

  bool List(json& out, int depth) {
    if (depth >= _maxNesting) return false;
    ++_at;
    out = json::array();
    json::array_t& items = *out.get_ptr<json::array_t*>();
    SkipSpace();
    if (_at < _end && *_at == ']') {
      ++_at;
      return true;
    }
    while (true) {
      if (!Value(items.emplace_back(), depth + 1)) return false;
      SkipSpace();
      if (_at == _end) return false;
      if (*_at == ',') {
        ++_at;
        continue;
      }
      if (*_at != ']') return false;
      ++_at;
      return true;
    }
  }

  bool Word(std::string_view word, json& out, json value) {
    if (size_t(_end - _at) < word.size() || std::string_view(_at, word.size()) != word) return false;
    _at += word.size();
    out = std::move(value);
    return true;
  }

  // At the opening quote. Plain text is copied in one piece; the simple
  // escapes and UTF-8 (checked byte by byte as the careful parser checks
  // it) a character at a time.
  bool String(std::string& out) {
    const char* start = ++_at;
    while (_at < _end) {
      const auto c = static_cast<unsigned char>(*_at);
      if (c == '"') {
        out.assign(start, _at++);
        return true;
      }
      if (c == '\\' || c < 0x20 || c >= 0x80) break;
      ++_at;
    }
    out.assign(start, _at);
    while (_at < _end) {
      const auto c = static_cast<unsigned char>(*_at);
      if (c == '"') {
        ++_at;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++_at == _end) return false;
        switch (*_at++) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          default: return false;  // \u and faults: the careful parser
        }
        continue;
      }
      if (c >= 0x80) {
        const int length = Utf8Length();
        if (length == 0) return false;
        out.append(_at, size_t(length));
        _at += length;
        continue;
      }
      out += char(c);
      ++_at;
    }
    return false;
  }

  // The bytes of the well-formed UTF-8 character at _at, or 0.
  int Utf8Length() const {
    const auto c = static_cast<unsigned char>(*_at);
    int more;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c == 0xE0) {
      more = 2, low = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
      more = 2;
    } else if (c == 0xED) {
      more = 2, high = 0x9F;
    } else if (c == 0xF0) {
      more = 3, low = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
      more = 3;
    } else if (c == 0xF4) {
      more = 3, high = 0x8F;
    } else {
      return 0;
    }
    if (_end - _at <= more) return 0;
    for (int i = 1; i <= more; ++i) {
      const auto d = static_cast<unsigned char>(_at[i]);
      if (d < (i == 1 ? low : 0x80) || d > (i == 1 ? high : 0xBF)) return 0;
    }
    return more + 1;
  }

  // A whole number is unsigned, or signed when it has a minus, as long as
  // it fits; anything else is a double (correctly rounded, as strtod is).
  bool Number(json& out) {
    const char* start = _at;
    const bool minus = *_at == '-';
    if (minus) ++_at;
    if (_at == _end) return false;
    if (*_at == '0') {
      ++_at;
    } else if (*_at >= '1' && *_at <= '9') {
      while (_at < _end && IsDigit(*_at)) ++_at;
    } else {
      return false;
    }
    bool whole = true;
    if (_at < _end && *_at == '.') {
      whole = false;
      if (++_at == _end || !IsDigit(*_at)) return false;
      while (_at < _end && IsDigit(*_at)) ++_at;
    }
    if (_at < _end && (*_at == 'e' || *_at == 'E')) {
      whole = false;
      if (++_at < _end && (*_at == '+' || *_at == '-')) ++_at;
      if (_at == _end || !IsDigit(*_at)) return false;
      while (_at < _end && IsDigit(*_at)) ++_at;
    }
    if (whole) {
      if (minus) {
        json::number_integer_t n;
        if (auto r = std::from_chars(start, _at, n); r.ec == std::errc() && r.ptr == _at) {
          out = n;
          return true;
        }
      } else {
        json::number_unsigned_t n;
        if (auto r = std::from_chars(start, _at, n); r.ec == std::errc() && r.ptr == _at) {
          out = n;
          return true;
        }
      }
    }
    json::number_float_t d;
#if defined(__cpp_lib_to_chars)
    const auto r = std::from_chars(start, _at, d);
    if (r.ec != std::errc() || r.ptr != _at || !std::isfinite(d)) return false;
#else
    // The web's C++ library has no from_chars for floating point; strtod
    // rounds the same way (the game keeps the C locale), and the text ends
    // in a NUL, so it stops at the number's end or says where it stopped.
    errno = 0;
    char* end = nullptr;
    d = std::strtod(start, &end);
    if (errno == ERANGE || end != _at || !std::isfinite(d)) return false;
#endif
    out = d;
    return true;
  }

  const char* _at;
  const char* _end;
  int _maxNesting;
};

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
  if (QuickReader(text, maxNesting).Read(out)) return true;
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
  // Non-blocking, so that opening a named pipe never waits for a writer.
  // What is at the path is looked at only when it does not open: a level
  // reads some fifty files, and each look is a call into the system.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int openError = errno;
    struct stat link {};
    if (openError == ENOENT && ::lstat(path.c_str(), &link) != 0 && errno == ENOENT) {
      problem = "does not exist";
      return FileRead::Missing;
    }
    if (openError == ENOENT && S_ISLNK(link.st_mode)) problem = "is a link to nothing";
    else if (openError == ELOOP) problem = "is a loop of links";
    else problem = std::string("cannot be read (") + std::strerror(openError) + ")";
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
