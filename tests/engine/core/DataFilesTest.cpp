// The files the game reads from the player's folder and from its content
// are small regular files: anything else (a device, a pipe, a folder, a
// link to nothing, a file without end, nesting without end) is refused with
// a warning naming the file, and what can be kept is kept.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "TestWorld.h"
#include "app/Simulator.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Store.h"
#include "game/core/KestovaKey.h"
#include "game/core/SaveSystem.h"

using namespace engine;

namespace {

// A read that never stops would take the whole machine: keep this process
// small (the sanitizers reserve their shadow memory up front, so not there).
#if defined(__SANITIZE_ADDRESS__)
#define FEAST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FEAST_UNDER_ASAN 1
#endif
#endif
void LimitMemory() {
#ifndef FEAST_UNDER_ASAN
  rlimit limit{size_t(2) << 30, size_t(2) << 30};
  ::setrlimit(RLIMIT_AS, &limit);
#endif
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Nested(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

// Each way a file can fail to be a small regular file, made at path.
struct Unfit {
  const char* what;
  std::function<void(const std::string& path)> make;
  const char* problem;  // the warning's words after the file's name
};

const std::vector<Unfit>& UnfitFiles() {
  static const std::vector<Unfit> cases = {
      {"link to an endless device", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
       "is a device, not a file"},
      {"named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "is a named pipe, not a file"},
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "is a folder, not a file"},
      {"link to nothing", [](const std::string& p) { ASSERT_EQ(::symlink((p + ".gone").c_str(), p.c_str()), 0); },
       "is a link to nothing"},
      {"loop of links", [](const std::string& p) { ASSERT_EQ(::symlink(p.c_str(), p.c_str()), 0); },
       "is a loop of links"},
      {"file too large", [](const std::string& p) { std::ofstream(p) << "{\"Level\": 3, \"pad\": \"" << std::string(size_t(5) << 20, 'x') << "\"}"; },
       "is larger than"},
  };
  return cases;
}

TEST(SavedData, AFileThatIsNotASmallFileIsKeptAsideNamedAndTheGameStartsFresh) {
  LimitMemory();
  for (const Unfit& c : UnfitFiles()) {
    test::TempDir data;
    const std::string store = data.path + "/store.json";
    c.make(store);
    Log::ClearCaptured();
    test::TestWorld w(test::ShippedContent(), data.path);
    EXPECT_EQ(game::SaveSystem::Instance().CurrentLevel(), 1) << c.what;
    EXPECT_EQ(test::TestWorld::CountLog("the saved data " + store + " " + c.problem), 1) << c.what;
    EXPECT_EQ(test::TestWorld::CountLog("kept it as " + store + ".bad and starting from the defaults"), 1) << c.what;
    // The next save writes a fresh store beside what was set aside.
    game::SaveSystem::Instance().SaveLevel(5);
    EXPECT_EQ(Store(store).GetInt("Level", 1), 5) << c.what;
    struct stat aside {};
    EXPECT_EQ(::lstat((store + ".bad").c_str(), &aside), 0) << c.what;
  }
}

TEST(SavedData, AnUnreadableStoreIsKeptBesideTheNewOne) {
  test::TempDir data;
  const std::string store = data.path + "/store.json";
  data.Write("store.json", "{\"Level\": 7,");
  test::TestWorld w(test::ShippedContent(), data.path);
  EXPECT_EQ(test::TestWorld::CountLog("the saved data " + store + " is unreadable (not valid JSON at line 1"), 1);
  EXPECT_EQ(test::TestWorld::CountLog("kept it as " + store + ".bad"), 1);
  game::SaveSystem::Instance().SaveLevel(2);
  EXPECT_EQ(ReadAll(store + ".bad"), "{\"Level\": 7,");
  EXPECT_EQ(Store(store).GetInt("Level", 1), 2);
}

TEST(SavedData, NestingWithoutEndCostsOnlyItsEntryAndTheNextSaveStaysSmall) {
  for (int depth : {10, 10000, 80000}) {
    test::TempDir data;
    const std::string store = data.path + "/store.json";
    data.Write("store.json", "{\"Level\": 3, \"x\": " + Nested(depth) + ", \"Sound\": 0}");
    Log::ClearCaptured();
    test::TestWorld w(test::ShippedContent(), data.path);
    EXPECT_EQ(game::SaveSystem::Instance().CurrentLevel(), 3) << depth;
    EXPECT_EQ(test::TestWorld::CountLog("saved data in " + store + ": \"x\" nest deeper than 8 levels; left out"), 1)
        << depth;
    game::SaveSystem::Instance().SaveLevel(4);
    EXPECT_LT(ReadAll(store).size(), 200u) << depth;
    Store reread(store);
    EXPECT_EQ(reread.GetInt("Level", 1), 4) << depth;
    EXPECT_EQ(reread.GetInt("Sound", 1), 0) << depth;
  }
}

// Each entry left out is named once, by its whole key: a key with a
// backslash was once named again for every level below the limit (a store
// 10,000 deep took seconds to read), and a key inside an earlier one's name
// ("a" in "ab") was not named at all.
TEST(SavedData, EachEntryLeftOutForItsNestingIsNamedOnce) {
  test::TempDir data;
  const std::string store = data.path + "/store.json";
  data.Write("store.json", "{\"Level\": 3, \"ab\": " + Nested(20) + ", \"a\": " + Nested(20) + ", \"a\\\\b\": " +
                               Nested(10000) + "}");
  Log::ClearCaptured();
  Store read(store);
  EXPECT_EQ(read.GetInt("Level", 1), 3);
  std::vector<std::string> said;
  for (const auto& l : Log::Captured())
    if (l.text.find("nest deeper") != std::string::npos) said.push_back(l.text);
  EXPECT_EQ(said, std::vector<std::string>{"saved data in " + store +
                                           ": \"a\", \"a\\\\b\", \"ab\" nest deeper than 8 levels; left out"});
}

TEST(SavedData, AnEntryTooLargeToCarryIsLeftOutOnTheNextSave) {
  test::TempDir data;
  const std::string store = data.path + "/store.json";
  data.Write("store.json", "{\"Level\": 3, \"note\": \"" + std::string(5000, 'n') + "\"}");
  test::TestWorld w(test::ShippedContent(), data.path);
  EXPECT_EQ(test::TestWorld::CountLog("\"note\" holds"), 1);
  EXPECT_EQ(test::TestWorld::CountLog("and is left out"), 1);
  game::SaveSystem::Instance().SaveLevel(4);
  EXPECT_LT(ReadAll(store).size(), 200u);
}

TEST(Settings, AFileThatIsNotASmallSettingsFileIsNamedAndIgnored) {
  LimitMemory();
  ::unsetenv("FEAST_ADS_KEY");
  std::vector<Unfit> cases = UnfitFiles();
  cases.push_back({"nesting without end", [](const std::string& p) { std::ofstream(p) << "{\"adsKey\": " << Nested(80000) << "}"; },
                   "is unreadable (lists and objects nest deeper than 8 levels)"});
  cases.push_back({"number beyond a double", [](const std::string& p) { std::ofstream(p) << "{\"adsKey\": 1e999}"; },
                   "is unreadable (a number out of range at line 1, column 12)"});
  for (const Unfit& c : cases) {
    test::TempDir data;
    const std::string settings = data.path + "/settings.json";
    c.make(settings);
    Log::ClearCaptured();
    game::KestovaKey::Reload();
    test::TestWorld w(test::ShippedContent(), data.path);
    EXPECT_EQ(game::KestovaKey::SECRET_ANDROID(), "") << c.what;
    EXPECT_EQ(test::TestWorld::CountLog(settings + " " + c.problem), 1) << c.what;
  }
  game::KestovaKey::Reload();
}

TEST(ContentFiles, ASceneThatIsNotASmallFileIsRefusedNamingIt) {
  LimitMemory();
  for (const Unfit& c : UnfitFiles()) {
    test::TempDir content;
    content.Write("build.json", R"({"scenes": ["good.json", "bad.json"]})");
    content.Write("good.json", R"({"name": "Good", "objects": [{"name": "Keep"}]})");
    const std::string bad = content.path + "/bad.json";
    if (std::string(c.what) == "file too large") {
      std::ofstream(bad) << "{\"name\": \"" << std::string(size_t(5) << 20, 'x') << "\", \"objects\": []}";
    } else {
      c.make(bad);
    }
    Log::ClearCaptured();
    test::TestWorld w(content.path);
    ASSERT_TRUE(w.Load(0));
    EXPECT_FALSE(w.Load(1)) << c.what;
    EXPECT_EQ(w->ActiveBuildIndex(), 0);
    EXPECT_GE(test::TestWorld::CountLog(bad + ": " + c.problem), 1) << c.what;
    std::ostringstream out;
    EXPECT_NE(app::CheckScenes(content.path, out), 0) << c.what;
    EXPECT_NE(out.str().find(bad + ": " + c.problem), std::string::npos) << c.what << "\n" << out.str();
  }
}

TEST(Analytics, EventsThatCannotBeWrittenAreReportedOnce) {
  test::TempDir data;
  std::filesystem::create_directory(data.path + "/analytics.jsonl");  // in the way of the file
  test::TestWorld w(test::ShippedContent(), data.path);
  ASSERT_TRUE(w.Load(1));
  w.Step(1);
  ASSERT_TRUE(w.Load(2));
  w.Step(1);
  EXPECT_EQ(test::TestWorld::CountLog("could not write the analytics to " + data.path + "/analytics.jsonl"), 1);
}

}  // namespace

namespace {

// The same document to the kind of every number (5, 5.0 and -5 are three
// kinds), which json's own == does not tell apart.
bool SameDocument(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
      if (i.key() != j.key() || !SameDocument(*i, *j)) return false;
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!SameDocument(a[i], b[i])) return false;
    return true;
  }
  if (a.is_number_float()) return std::memcmp(a.get_ptr<const double*>(), b.get_ptr<const double*>(), sizeof(double)) == 0;
  return a == b;
}

}  // namespace

// Content and saved data are read by a quick reader that hands anything
// unusual to nlohmann's parser: whatever it reads must come out as that
// parser reads it, and a fault must be told in the same words.
TEST(ContentFiles, EveryFileReadsAsNlohmannsParserReadsIt) {
  std::vector<std::pair<std::string, std::string>> texts;  // where, text
  for (const auto& entry : std::filesystem::recursive_directory_iterator(test::ShippedContent()))
    if (entry.path().extension() == ".json") texts.emplace_back(entry.path().string(), ReadAll(entry.path().string()));
  ASSERT_GT(texts.size(), 50u);
  for (const char* text : {
           R"({"b": 1, "a": [true, false, null], "b": "again"})",  // a key given twice keeps its last value
           R"([0, -0, 7, -7, 18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
           R"([0.1, -2.5e-3, 1E5, 1e+5, 4.9e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.30000000000000004])",
           R"(["plain", "\"\\\/\b\f\n\r\t", "çé€😀", ""])", R"(["\u00e9\u20ac\ud83d\ude00", "caf\u00C3"])",
           " \t\r\n{ } ", "[]", "[[[[]]]]", "\"top\"", "12", "-3.5", "true", "null",
           "\xEF\xBB\xBF{\"a\": 1}",  // a byte-order mark
           "[1e400]", "[-1e400]", "[1e-400]", "{\"a\": 01}", "[1.]", "[.5]", "[+1]", "[1,]", "{\"a\":1,}", "{a: 1}",
           "[\"\x01\"]", "[\"\xC0\xAF\"]", "[\"\xED\xA0\x80\"]", "[\"\xF4\x90\x80\x80\"]", "[\"\xE2\x82\"]", "[\"\\x\"]",
           "[\"\\u12\"]", "[\"open", "[tru]", "[nul]", "{\"a\" 1}", "{\"a\": 1} x", "", "   ", "[1 2]",
       })
    texts.emplace_back(std::string("the text ") + text, text);
  texts.emplace_back("nesting at the limit", Nested(kMaxContentNesting));
  texts.emplace_back("nesting past the limit", Nested(kMaxContentNesting + 1));
  for (const auto& [where, text] : texts) {
    nlohmann::json ours;
    std::string problem;
    const bool read = ParseJson(text, kMaxContentNesting, ours, problem);
    nlohmann::json theirs;
    bool theyRead = true;
    std::string theirProblem;
    try {
      theirs = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
      theyRead = false;
    }
    if (where == "nesting past the limit") {
      EXPECT_FALSE(read);
      EXPECT_EQ(problem, "lists and objects nest deeper than 64 levels");
      continue;
    }
    ASSERT_EQ(read, theyRead) << where << ": " << problem;
    if (read) {
      EXPECT_TRUE(SameDocument(ours, theirs)) << where << "\n" << ours.dump() << "\n" << theirs.dump();
    } else {
      EXPECT_TRUE(problem.rfind("not valid JSON at line ", 0) == 0 || problem.rfind("a number out of range", 0) == 0)
          << where << ": " << problem;
    }
  }
  // The place of a fault is the one nlohmann's parser finds.
  nlohmann::json doc;
  std::string problem;
  EXPECT_FALSE(ParseJson("{\n  \"a\": [1, 2,\n  ]\n}", kMaxContentNesting, doc, problem));
  EXPECT_EQ(problem, "not valid JSON at line 3, column 3");
  EXPECT_FALSE(ParseJson("{\"name\": \"caf\xC3\"}", kMaxContentNesting, doc, problem));
  EXPECT_EQ(problem, "not valid JSON at line 1, column 15");
  EXPECT_FALSE(ParseJson("[1, 2e999]", kMaxContentNesting, doc, problem));
  EXPECT_EQ(problem, "a number out of range at line 1, column 5");
}
