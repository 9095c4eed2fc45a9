/*
 * Builds a whole scene document from a short level file. Compose checks the level's fields against
 * its kind, loads the food catalogue and the part files, writes the level's numbers and foods into
 * copies of the parts, and joins their root objects into one list. Small helpers find objects
 * inside the JSON by name, path or component type. Faults are gathered in a shared list so that
 * one run can report several, and Compose returns null if the list grew. The catalogue is checked
 * before the placing methods run, because they index it without further tests.
 */
#include "game/core/LevelFile.h"

#include <algorithm>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>

namespace game {

using nlohmann::json;

namespace {

// The controller assumed when a level names no streamer. The calls in the GameManager part are
// searched for this class name when another controller takes its place.
const char* const kV2 = "PlayerControllerV2";

// The parts of each kind of level, in the order their objects go into the
// scene, with the files they come from unless the level's "parts" names
// others. "Streamer" of an eating level is the level's streamer.
struct PartSlot {
  const char* name;
  // Empty for the eating level's Streamer, whose path PartFile builds from the controller's name.
  const char* file;
};
// PartFile reads this with at(), which throws for an unknown kind, so Compose checks the kind
// against the map before it loads a part.
const std::map<std::string, std::vector<PartSlot>> kParts = {
    {"eating",
     {{"Camera", "templates/parts/Camera.json"},
      {"GameManager", "templates/parts/GameManager.json"},
      {"Chat", "templates/parts/Chat.json"},
      {"Studio", "templates/parts/Studio.json"},
      {"Streamer", ""},
      {"Tutorial", "templates/parts/Tutorial.json"},
      {"FoodUnlocked", "templates/parts/FoodUnlocked.json"}}},
    {"bonus",
     {{"Camera", "templates/parts/Camera.json"},
      {"GameManager", "templates/parts/GameManager.json"},
      {"Chat", "templates/parts/Chat.json"},
      {"Studio", "templates/parts/Studio.json"},
      {"Streamer", "templates/parts/streamers/PlayerControllerV2.json"},
      {"Tutorial", "templates/parts/Tutorial.json"},
      {"FoodUnlocked", "templates/parts/FoodUnlocked.json"},
      {"FoodPanel", "templates/parts/FoodPanel.json"},
      {"FoodButton", "templates/parts/FoodButton.json"}}},
    {"cooking",
     {{"Camera", "templates/parts/cooking/Camera.json"},
      {"GameManager", "templates/parts/cooking/GameManager.json"},
      {"Chat", "templates/parts/Chat.json"},
      {"Studio", "templates/parts/Studio.json"},
      {"Streamer", "templates/parts/cooking/Streamer.json"},
      {"Tutorial", "templates/parts/Tutorial.json"},
      {"FoodUnlocked", "templates/parts/FoodUnlocked.json"},
      {"Kitchen", "templates/parts/cooking/Kitchen.json"}}},
};

// The fields of a level file and the kinds that have each ("" for all).
const std::map<std::string, std::string> kFields = {
    {"kind", ""},      {"about", ""},      {"streamer", "eating"}, {"wanted", ""},   {"eatTime", ""},
    {"breakTime", ""}, {"tutorial", ""},   {"finalBar", ""},       {"parts", ""},    {"foods", "eating bonus"},
    {"panel", "bonus"}, {"quota", "bonus"}, {"copies", "bonus"},   {"shelf", "cooking"}, {"stirTime", "cooking"},
    {"chatWants", "cooking"},
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string Listed(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// A text field of an object; empty when it is absent or not a text.
std::string TextOf(const json& o, const char* key) {
  if (!o.is_object()) return "";
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : "";
}

// The entry of an object's list (children, components) whose key is value.
json* Entry(json& o, const char* list, const char* key, const std::string& value) {
  // The contains test has to come first: operator[] on a json that is not const would add the
  // missing list as null.
  if (!o.is_object() || !o.contains(list) || !o[list].is_array()) return nullptr;
  // The first match wins when two entries share a name or a type.
  for (auto& c : o[list])
    if (c.is_object() && TextOf(c, key) == value) return &c;
  return nullptr;
}

json* Child(json& o, const std::string& name) { return Entry(o, "children", "name", name); }
json* Component(json& o, const std::string& type) { return Entry(o, "components", "type", type); }

// An object's list field, made when absent; null when it is something else.
json* List(json& o, const char* key) {
  // The object must really be one, as operator[] throws on other types. An absent key comes back
  // as a new null value, which the next line turns into an empty list; a field written as null is
  // treated the same.
  json& v = o[key];
  if (v.is_null()) v = json::array();
  return v.is_array() ? &v : nullptr;
}

bool WholeIn(const json& v, long long lo, long long hi) {
  if (v.is_number_unsigned()) return v.get<unsigned long long>() <= static_cast<unsigned long long>(hi);
  // A number written as 3.0 is stored as a float and is refused here, although its value is whole.
  return v.is_number_integer() && v.get<long long>() >= lo && v.get<long long>() <= hi;
}

// Callers index the elements right after this test, so it checks the exact length as well as the
// type of each element.
bool Numbers(const json& v, size_t count) {
  if (!v.is_array() || v.size() != count) return false;
  for (const auto& n : v)
    if (!n.is_number()) return false;
  return true;
}

// The object at a path that starts with the root's own name.
json* Below(json& root, const std::string& path) {
  json* at = &root;
  size_t from = 0;
  // The first name is compared with the root itself and the later ones with children. For
  // "GameManager/UI/GameplayUI" the root must be called GameManager, then its child UI is taken,
  // then that one's child GameplayUI. A name that is not found makes `at` null and ends the walk.
  for (bool first = true; at; first = false) {
    size_t slash = path.find('/', from);
    std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    at = first ? (root.is_object() && TextOf(root, "name") == name ? &root : nullptr) : Child(*at, name);
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return at;
}

// Renames every binding of one class's operations to another class's.
void RenameCalls(json& node, const std::string& from, const std::string& to) {
  // Walks the whole tree, since a binding can sit at any depth inside objects and lists.
  if (node.is_object()) {
    for (auto& [key, v] : node.items()) {
      // The dot is part of the prefix, so only the exact class matches: from A to B, "A.Run"
      // becomes "B.Run" while "AB.Run" stays. Starting rfind at 0 tests the beginning of the text
      // alone.
      if (key == "call" && v.is_string() && v.get<std::string>().rfind(from + ".", 0) == 0)
        v = to + v.get<std::string>().substr(from.size());
      else
        RenameCalls(v, from, to);
    }
  } else if (node.is_array()) {
    for (auto& v : node) RenameCalls(v, from, to);
  }
}

// Composes one level and is then thrown away. It keeps references to the content, the level and
// the error list, so it must not outlive the call that made it.
class Composer {
 public:
  Composer(engine::Content& content, const std::string& file, const json& level, std::vector<std::string>& errors)
      : _content(content), _file(file), _where(content.PathOf(file)), _level(level), _errors(errors) {}

  std::shared_ptr<const json> Compose();

 private:
  void Error(const std::string& field, const std::string& what) { _errors.push_back(_where + ": " + field + ": " + what); }
  // A part's own fault: the generated part does not have what the composer places by.
  void PartError(const std::string& part, const std::string& what) {
    _errors.push_back(_content.PathOf(PartFile(part)) + ": " + what + " (the " + part + " part of " + _where + ")");
  }

  const json* Get(const std::string& key) const {
    auto it = _level.find(key);
    // The pointer leads into the level itself; null means the field is absent, whereas a field of
    // the wrong type is still returned for the caller to judge.
    return it == _level.end() ? nullptr : &*it;
  }
  bool Bool(const std::string& key, bool otherwise);
  // A whole number from lo to hi; `otherwise` when absent.
  std::optional<int> Int(const std::string& key, int lo, int hi);
  std::optional<double> Number(const std::string& key, double lo, double hi);
  // A list of names, each one of `known` (what it names: "food", ...).
  std::vector<std::string> Names(const json& v, const std::string& field, const json& known, const std::string& what);
  // One name of `known`; empty (with an error) when it is not one.
  std::string Name(const json& v, const std::string& field, const json& known, const std::string& what);

  std::string PartFile(const std::string& part) const;
  // A deep copy of a part's root objects; empty (with an error) when it does not load.
  json Part(const std::string& part);
  json* Find(json& roots, const std::string& path, const std::string& part);

  void Streamer(json& streamer, const std::string& controller);
  // Gives the streamer's hand a copy of a food it does not hold yet.
  void Hold(json& streamer, const std::string& controller, const std::string& name, const json& copy);
  void HoldAll(json& streamer, const std::string& controller, const json& tableFoods) {
    for (const auto& f : tableFoods) {
      std::string kind = f["name"];
      // TableFoods names its objects by kind and number, and the last space marks the cut: "Fried
      // Egg 3" gives "Fried Egg", so kinds with spaces in them survive. The kind is then the key
      // into the catalogue.
      kind = kind.substr(0, kind.rfind(' '));
      Hold(streamer, controller, kind, _catalogue["foods"][kind]["held"]);
    }
  }
  void FinalBar(json& gm);
  json TableFoods(double fixedHeight);
  json PanelObjects(json& panel);
  json ShelfFoods(json& kitchen, json& streamer);
  // Whether foods.json has every field the composer reads, of its type;
  // each one that is not is an error. Sets the shelf's slot count.
  bool CatalogueIsWhole();

  engine::Content& _content;
  std::string _file, _where;
  const json& _level;
  std::vector<std::string>& _errors;
  // Set by Compose once the kind is known to be valid; PartFile depends on it.
  std::string _kind;
  json _catalogue;
  // How many places each ingredient lists, and so the most a shelf can hold.
  size_t _shelfSlots = 0;
};

// Goes through the whole catalogue before it answers, so one run names each bad field it reaches.
// The result compares the error count with the one at the start, because the list may already hold
// errors from elsewhere.
bool Composer::CatalogueIsWhole() {
  const std::string where = _content.PathOf("foods.json") + ": ";
  const size_t before = _errors.size();
  // Hands its condition back, so that a caller can skip the inner fields of a value that has the
  // wrong type.
  auto need = [&](bool ok, const std::string& field, const std::string& what) {
    if (!ok) _errors.push_back(where + field + ": must be " + what);
    return ok;
  };
  const json& table = _catalogue["table"];
  if (need(table.is_object(), "table", "an object"))
    for (const char* edge : {"top", "clothTop", "clothBack", "front", "left", "right"})
      need(table.contains(edge) && table[edge].is_number(), std::string("table.") + edge, "a number");
  for (const char* list : {"foods", "ingredients"}) {
    const json& kinds = _catalogue[list];
    if (!need(kinds.is_object(), list, "an object of kinds")) continue;
    // Made into a string so that the text is compared and not the two pointers.
    const bool ingredient = list == std::string("ingredients");
    for (auto& [kind, k] : kinds.items()) {
      const std::string at = std::string(list) + "." + Quoted(kind);
      if (!need(k.is_object(), at, "an object")) continue;
      need(k.contains("template") && k["template"].is_string(), at + ".template", "a template file");
      need(k.contains("held") && k["held"].is_object(), at + ".held", "the object the streamer's hand holds");
      // Foods need a picture and the two corners of their bounds for standing on the table;
      // ingredients need the wanted flag and their shelf places instead.
      if (!ingredient) {
        need(k.contains("icon") && k["icon"].is_string(), at + ".icon", "a text");
        need(k.contains("low") && Numbers(k["low"], 3), at + ".low", "[x, y, z]");
        need(k.contains("high") && Numbers(k["high"], 3), at + ".high", "[x, y, z]");
        continue;
      }
      need(k.contains("wanted") && k["wanted"].is_boolean(), at + ".wanted", "true or false");
      const json* slots = k.contains("slots") ? &k["slots"] : nullptr;
      // The pointer is tested first, so a missing list gives the same error as a malformed one.
      if (!need(slots && slots->is_array() && std::all_of(slots->begin(), slots->end(),
                                                           [](const json& p) { return Numbers(p, 3); }),
                at + ".slots", "a list of [x, y, z]"))
        continue;
      // Keys are kept sorted, so the first ingredient is the first by name and not by place in the
      // file. It sets the count and the others must match it, which lets ShelfFoods index the
      // places of any ingredient with one limit.
      if (kind == kinds.begin().key()) _shelfSlots = slots->size();
      else need(slots->size() == _shelfSlots, at + ".slots", std::to_string(_shelfSlots) + " places, as the first ingredient's");
    }
  }
  return _errors.size() == before;
}

bool Composer::Bool(const std::string& key, bool otherwise) {
  const json* v = Get(key);
  if (!v) return otherwise;
  if (!v->is_boolean()) {
    Error(key, "must be true or false");
    // The fallback lets the work go on and find more faults; the recorded error still makes
    // Compose return null.
    return otherwise;
  }
  return v->get<bool>();
}

std::optional<int> Composer::Int(const std::string& key, int lo, int hi) {
  const json* v = Get(key);
  if (!v) return std::nullopt;
  // An absent field and a refused one both give nullopt. A caller that must tell them apart asks
  // Get as well.
  if (!WholeIn(*v, lo, hi)) {
    Error(key, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return std::nullopt;
  }
  return v->get<int>();
}

std::optional<double> Composer::Number(const std::string& key, double lo, double hi) {
  const json* v = Get(key);
  if (!v) return std::nullopt;
  if (!v->is_number() || v->get<double>() < lo || v->get<double>() > hi) {
    // Numbers go through dump because it writes them short: 0.1 appears as 0.1, where to_string
    // would give 0.100000.
    Error(key, "must be a number from " + json(lo).dump() + " to " + json(hi).dump());
    return std::nullopt;
  }
  return v->get<double>();
}

std::vector<std::string> Composer::Names(const json& v, const std::string& field, const json& known,
                                         const std::string& what) {
  std::vector<std::string> out;
  if (!v.is_array()) {
    Error(field, "must be a list of " + what + " names");
    return out;
  }
  // A refused name is left out and the later ones move up a place, but the message keeps the index
  // from the file. The shortened list reaches no scene, since Name has recorded an error.
  for (size_t i = 0; i < v.size(); ++i)
    if (std::string n = Name(v[i], field + "[" + std::to_string(i) + "]", known, what); !n.empty()) out.push_back(n);
  return out;
}

std::string Composer::Name(const json& v, const std::string& field, const json& known, const std::string& what) {
  if (!v.is_string()) {
    Error(field, "must be a " + what + " name");
    return "";
  }
  if (!known.contains(v.get<std::string>())) {
    std::vector<std::string> all;
    for (auto& [k, _] : known.items()) all.push_back(k);
    // The message lists the known names so that a misspelt one can be put right without opening
    // the catalogue.
    Error(field, "there is no " + what + " " + Quoted(v) + " (the " + what + "s are " + Listed(all) + ")");
    return "";
  }
  return v;
}

// A file named in the level's "parts" comes first, then the eating level's streamer, then the
// default of the kind. PartError and Part both ask here for their messages, so it reports nothing
// itself: a value of the wrong type is passed over and the next source is used.
std::string Composer::PartFile(const std::string& part) const {
  if (const json* parts = Get("parts"); parts && parts->is_object() && parts->contains(part) &&
                                        (*parts)[part].is_string())
    return (*parts)[part];
  if (part == "Streamer" && _kind == "eating") {
    const json* s = Get("streamer");
    return "templates/parts/streamers/" + (s && s->is_string() ? s->get<std::string>() : kV2) + ".json";
  }
  for (const PartSlot& slot : kParts.at(_kind))
    if (part == slot.name) return slot.file;
  return "";
}

json Composer::Part(const std::string& part) {
  const std::string file = PartFile(part);
  std::string error;
  auto doc = _content.ReadJson(file, error);
  const bool named = Get("parts") && Get("parts")->contains(part);
  // Finds the level field that chose the file, so that a load error can name it: "parts.Chat" for
  // a replaced chat, "streamer" for a named streamer. It stays empty for a default file, and the
  // error then speaks of the file.
  const std::string field = named ? "parts." + part : part == "Streamer" && Get("streamer") ? "streamer" : "";
  if (!doc) {
    if (!field.empty()) Error(field, "the part " + Quoted(file) + " does not exist (" + error + ")");
    else _errors.push_back(error + " (a part of " + _where + ")");
    // An empty list lets callers loop without a test of their own; the failure itself shows in the
    // error list.
    return json::array();
  }
  // Each root has to be an object, because later steps search and edit the roots without checking
  // that again.
  if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array() ||
      !std::all_of((*doc)["objects"].begin(), (*doc)["objects"].end(), [](const json& o) { return o.is_object(); })) {
    _errors.push_back(_content.PathOf(file) + ": a part is {\"objects\": [{...}, ...]} (a part of " + _where + ")");
    return json::array();
  }
  return (*doc)["objects"];
}

json* Composer::Find(json& roots, const std::string& path, const std::string& part) {
  json* at = nullptr;
  // Each root is tried in turn and the first that leads to the path is kept.
  for (auto& r : roots)
    if (!at) at = Below(r, path);
  if (!at) PartError(part, "no object " + Quoted(path));
  return at;
}

// The streamer's own numbers: how many wanted foods fill the face, the
// eating time.
void Composer::Streamer(json& streamer, const std::string& controller) {
  json* c = Component(streamer, controller);
  if (!c) {
    PartError("Streamer", "the streamer has no " + controller);
    return;
  }
  // The part itself tells whether its controller counts wanted foods: it does if the component
  // already has a foodEatCount. Such a controller requires "wanted" in the level, and one without
  // the field refuses it.
  const bool counts = c->contains("foodEatCount");
  if (std::optional<int> wanted = Int("wanted", 1, 100)) {
    if (counts) (*c)["foodEatCount"] = *wanted;
    else Error("wanted", controller + " eats every food on the table: leave \"wanted\" out");
  } else if (counts && !Get("wanted")) {
    // Reached when Int gave nothing. The test with Get keeps a value that was present but refused
    // from being reported as missing too.
    Error("wanted", "missing: how many wanted foods the streamer eats");
  }
  if (std::optional<double> t = Number("eatTime", 0.1, 10)) {
    // The field is replaced but never added, and the part's own time stays when the level gives
    // none.
    if (c->contains("eatTime")) (*c)["eatTime"] = *t;
    else Error("eatTime", controller + " has no eating time of its own");
  }
}

// Adds the copy to the hand's children and its path to the controller's targetFoods, so the two
// lists grow together. The path ends in `name`, and so does the search for a food already held, so
// the copy has to carry that same name.
void Composer::Hold(json& streamer, const std::string& controller, const std::string& name, const json& copy) {
  std::string error;
  // The hand's path stands beside the part's "objects" and is not in the copy that Part returns,
  // so the document is read again here.
  auto data = _content.ReadJson(PartFile("Streamer"), error);
  json* c = Component(streamer, controller);
  // "held" is the path of the hand, ending with a slash.
  const std::string hand = data ? TextOf(*data, "held") : "";
  // With "Streamer/Hand/" the slash is cut off and Below looks for "Streamer/Hand"; the food path
  // added later is "Streamer/Hand/" plus the name.
  json* held = hand.size() > 1 && hand.back() == '/' ? Below(streamer, hand.substr(0, hand.size() - 1)) : nullptr;
  // Tested with contains because List would otherwise create the field; a controller without
  // targetFoods is an error, while a hand without children just gets an empty list.
  json* targets = c && c->contains("targetFoods") ? List(*c, "targetFoods") : nullptr;
  json* children = held ? List(*held, "children") : nullptr;
  if (!children || !targets) {
    PartError("Streamer", "the streamer needs its hand (\"held\") and the " + controller + "'s targetFoods");
    return;
  }
  // Returning before either list is touched means that a food standing twice on the table is held
  // once.
  if (Child(*held, name)) return;
  children->push_back(copy);
  targets->push_back(hand + name);
}

// Sets the bar on the completed screen. The slider starts at `value` and the text shows the rest
// up to 100, so a value of 80 gives the text "20".
void Composer::FinalBar(json& gm) {
  json* bar = Below(gm, "GameManager/UI/CompletedUI/Panel/FinalBar");
  if (!bar) {
    PartError("GameManager", "no object \"GameManager/UI/CompletedUI/Panel/FinalBar\"");
    return;
  }
  // These stand when the level has no finalBar, or leaves one of the two out.
  int value = 100, drain = 50;
  std::string unlock;
  if (const json* f = Get("finalBar")) {
    if (!f->is_object()) {
      Error("finalBar", "must be {\"value\": ..., \"drain\": ..., \"unlock\": food}");
      return;
    }
    for (auto& [key, v] : f->items()) {
      const std::string at = "finalBar." + key;
      if (key == "value" || key == "drain") {
        if (!WholeIn(v, 0, 100)) Error(at, "must be a whole number from 0 to 100");
        else (key == "value" ? value : drain) = v.get<int>();
      } else if (key == "unlock") {
        // A refused name comes back empty, which below means that nothing is unlocked.
        unlock = Name(v, at, _catalogue["foods"], "food");
      } else {
        Error(at, "unknown field (a final bar has value, drain and unlock)");
      }
    }
  }
  json* comp = Component(*bar, "FinalBar");
  // Child is asked first, since Component needs an object to look in and would otherwise be given
  // a null pointer.
  json* slider = Child(*bar, "Bar") ? Component(*Child(*bar, "Bar"), "Slider") : nullptr;
  json* percent = Child(*bar, "Percent") ? Component(*Child(*bar, "Percent"), "Text") : nullptr;
  json* unlocked = Child(*bar, "FoodUnlocked");
  if (!comp || !slider || !percent || !unlocked) {
    PartError("GameManager", "the final bar lacks its FinalBar, Bar, Percent or FoodUnlocked");
    return;
  }
  (*comp)["value"] = value;
  (*comp)["decreaseValue"] = drain;
  (*slider)["value"] = value;
  (*percent)["text"] = std::to_string(100 - value);
  if (unlock.empty()) return;
  // Loaded just for levels that unlock a food, so the others do not depend on this part's file.
  json shown = Part("FoodUnlocked");
  // A root with an Emoji child gets the food's icon there. A root without one must carry a Text
  // itself and gets the food's name.
  for (auto& o : shown) {
    // The unlocked food's picture and its name.
    json* label = Child(o, "Emoji") ? Component(*Child(o, "Emoji"), "Text") : Component(o, "Text");
    if (!label) {
      PartError("FoodUnlocked", "an object without a text: " + TextOf(o, "name"));
      continue;
    }
    (*label)["text"] = Child(o, "Emoji") ? _catalogue["foods"][unlock]["icon"].get<std::string>() : unlock;
  }
  (*unlocked)["children"] = shown;
}

// The level's table: each food at its place across the table and back from
// its front edge, standing on the cloth or the bare table (or, in a bonus
// level, put down at a fixed height to settle).
json Composer::TableFoods(double fixedHeight) {
  json out = json::array();
  const json* foods = Get("foods");
  if (!foods) {
    Error("foods", "missing: the foods on the table, [{\"food\": name, \"at\": [x, z]}, ...]");
    return out;
  }
  if (!foods->is_array()) {
    Error("foods", "must be a list of {\"food\": name, \"at\": [x, z]}");
    return out;
  }
  const json& table = _catalogue["table"];
  for (size_t i = 0; i < foods->size(); ++i) {
    const json& f = (*foods)[i];
    const std::string at = "foods[" + std::to_string(i) + "]";
    // With both keys present, a size of 2 proves that there is no third, so misspelt extra fields
    // are caught as well.
    if (!f.is_object() || !f.contains("food") || !f.contains("at") || f.size() != 2) {
      Error(at, "must be {\"food\": name, \"at\": [x, z]}");
      continue;
    }
    const std::string kind = Name(f["food"], at + ".food", _catalogue["foods"], "food");
    const json& place = f["at"];
    if (!place.is_array() || place.size() != 2 || !place[0].is_number() || !place[1].is_number()) {
      Error(at + ".at", "must be [x, z]: across the table and back from its front edge, in metres");
      continue;
    }
    // Left until after the place is checked, so that a wrong name and a wrong place in one entry
    // are both reported.
    if (kind.empty()) continue;
    const json& food = _catalogue["foods"][kind];
    const double x = place[0], z = place[1];
    const json &low = food["low"], &high = food["high"];
    // A negative fixedHeight asks for the height to be worked out below from the surface under the
    // food.
    double y = fixedHeight;
    // The corners low and high are measured from the food's own position. With the left edge at -1
    // and a low x of -0.2, a food at x -0.9 would reach to -1.1 and is refused.
    if (x + low[0].get<double>() < table["left"].get<double>() || x + high[0].get<double>() > table["right"].get<double>()) {
      Error(at + ".at", kind + " at x " + json(x).dump() + " stands off the side of the table");
      continue;
    }
    if (fixedHeight >= 0) {
      // Put down to settle: its middle must be over the table.
      if (z < table["front"].get<double>() || z > table["clothBack"].get<double>() + 0.3)
        Error(at + ".at", kind + " at z " + json(z).dump() + " is not over the table");
      else
        out.push_back({{"template", food["template"]}, {"name", kind + " " + std::to_string(i + 1)},
                       {"position", {x, y, z}}});
      continue;
    }
    if (z + low[2].get<double>() < table["front"].get<double>()) {
      Error(at + ".at", kind + " at z " + json(z).dump() + " stands over the front edge of the table (z " +
                            table["front"].dump() + ")");
      continue;
    }
    const double back = table["clothBack"];
    // Take a cloth ending at z 0.5 and a food reaching 0.1 each way. At z 0.3 it ends at 0.4 and
    // is on the cloth; at 0.7 it begins at 0.6 and is on the bare table; at 0.5 it covers 0.4 to
    // 0.6 and is refused, as it would have two heights to stand on.
    const bool onCloth = z + high[2].get<double>() <= back;
    if (!onCloth && z + low[2].get<double>() < back) {
      Error(at + ".at", kind + " at z " + json(z).dump() + " stands half on the cloth (its back edge is at z " +
                            table["clothBack"].dump() + ")");
      continue;
    }
    // Taking away the low corner puts the food's bottom on the surface: a table top at 0.8 and a
    // low y of -0.05 give 0.85.
    y = (onCloth ? table["clothTop"].get<double>() : table["top"].get<double>()) - low[1].get<double>();
    // The number is the entry's place in the list, so two foods of one kind get different names.
    // HoldAll cuts it off again.
    out.push_back({{"template", food["template"]}, {"name", kind + " " + std::to_string(i + 1)},
                   {"position", {x, y, z}}});
  }
  return out;
}

// The bonus level's food panel: a button for each panel food, and the
// quotas the table must meet.
json Composer::PanelObjects(json& panelPart) {
  json out = json::array();
  // The panel is the first root of its part, and that root alone is passed on to the scene.
  json* root = panelPart.is_array() && !panelPart.empty() ? &panelPart[0] : nullptr;
  json* scroll = root ? Component(*root, "ScrollDetect") : nullptr;
  json* panel = root ? Child(*root, "Panel") : nullptr;
  std::string error;
  auto data = _content.ReadJson(PartFile("FoodPanel"), error);
  const bool slotsOk = data && data->is_object() && data->contains("slots") && (*data)["slots"].is_array() &&
                       std::all_of((*data)["slots"].begin(), (*data)["slots"].end(),
                                   [](const json& slot) { return Numbers(slot, 2); });
  json* panelChildren = panel ? List(*panel, "children") : nullptr;
  if (!scroll || !panelChildren || !slotsOk) {
    PartError("FoodPanel", "the panel needs a root with a ScrollDetect, its \"Panel\" and the buttons' \"slots\" ([x, y] each)");
    return out;
  }
  const json& slots = (*data)["slots"];
  std::vector<std::string> kinds;
  if (const json* p = Get("panel")) kinds = Names(*p, "panel", _catalogue["foods"], "food");
  else Error("panel", "missing: the foods of the panel's buttons");
  if (kinds.size() > slots.size())
    Error("panel", "the panel has room for " + std::to_string(slots.size()) + " buttons, not " + std::to_string(kinds.size()));
  json button = Part("FoodButton");
  // The click call of a button names its target by the full path from the root, so the first
  // button's target is this path followed by "/Button1".
  const std::string panelPath = TextOf(*root, "name") + "/" + TextOf(*panel, "name");
  // The limit on slots is needed although too long a list has been reported already, since the
  // loop still runs and would read past the last place.
  for (size_t i = 0; i < kinds.size() && i < slots.size() && !button.empty(); ++i) {
    // Each button starts from a fresh copy, so nothing set for one carries over to the next.
    json b = button[0];
    const std::string name = "Button" + std::to_string(i + 1);
    b["name"] = name;
    b["position"] = {slots[i][0], slots[i][1], 0};
    json* click = Component(b, "Button");
    json* food = Component(b, "FoodButtonController");
    json* icon = Child(b, "Icon") ? Component(*Child(b, "Icon"), "Text") : nullptr;
    json* label = Child(b, "Name") ? Component(*Child(b, "Name"), "Text") : nullptr;
    // If onClick is missing, operator[] adds it as null, and the is_array test below then refuses
    // it.
    json* onClick = click ? &(*click)["onClick"] : nullptr;
    if (!onClick || !onClick->is_array() || onClick->empty() || !(*onClick)[0].is_object() || !food || !icon || !label) {
      PartError("FoodButton", "a button needs its Button (with an onClick call), FoodButtonController, Icon and Name");
      break;
    }
    (*onClick)[0]["target"] = panelPath + "/" + name;
    (*food)["targetFood"] = _catalogue["foods"][kinds[i]]["template"];
    (*icon)["text"] = _catalogue["foods"][kinds[i]]["icon"];
    (*label)["text"] = kinds[i];
    panelChildren->push_back(b);
  }
  // This list replaces the part's own foods even when the level has no quota, in which case it is
  // empty.
  json quotas = json::array();
  if (const json* q = Get("quota")) {
    if (!q->is_array()) Error("quota", "must be a list of {\"food\": name, \"count\": n}");
    // The type is tested in the loop condition because size() also answers for an object, whose
    // entries cannot be read by number.
    for (size_t i = 0; q->is_array() && i < q->size(); ++i) {
      const json& e = (*q)[i];
      const std::string at = "quota[" + std::to_string(i) + "]";
      if (!e.is_object() || !e.contains("food") || !e.contains("count") || e.size() != 2 ||
          !WholeIn(e["count"], 0, 1000)) {
        Error(at, "must be {\"food\": name, \"count\": a whole number from 0 to 1000}");
        continue;
      }
      const std::string food = Name(e["food"], at + ".food", _catalogue["foods"], "food");
      if (food.empty()) continue;
      quotas.push_back({{"Name", food}, {"Icon", _catalogue["foods"][food]["icon"]}, {"Count", e["count"]}});
    }
  }
  (*scroll)["foods"] = quotas;
  // Without "copies" the part's own instantiateCount stays.
  if (std::optional<int> copies = Int("copies", 0, 50)) (*scroll)["instantiateCount"] = *copies;
  // The root is copied here, so the edits made through scroll and panelChildren have to be
  // finished by now.
  out.push_back(*root);
  return out;
}

// The cooking level's shelf, lower board first, and what the chat hints at
// while the player chooses.
json Composer::ShelfFoods(json& kitchen, json& streamer) {
  json out = json::array();
  std::string error;
  auto data = _content.ReadJson(PartFile("Kitchen"), error);
  json* manager = nullptr;
  // All the roots are looked at, and the last one with a CookingManager is used.
  for (auto& r : kitchen)
    if (Component(r, "CookingManager")) manager = Component(r, "CookingManager");
  const json* count = manager && manager->contains("_foodCount") ? &(*manager)["_foodCount"] : nullptr;
  if (!data || !data->is_object() || !data->contains("shelfSet") || !manager || (count && !WholeIn(*count, 1, 100))) {
    PartError("Kitchen", "the kitchen needs its CookingManager (with a whole _foodCount, if any) and the shelf foods' \"shelfSet\"");
    return out;
  }
  const json& ingredients = _catalogue["ingredients"];
  std::vector<std::string> shelf;
  if (const json* s = Get("shelf")) shelf = Names(*s, "shelf", ingredients, "ingredient");
  else Error("shelf", "missing: the ingredients on the shelf, lower board first");
  const size_t slots = _shelfSlots;
  // The shelf must offer at least as many ingredients as the kitchen's _foodCount. If the part
  // gives none, 3 is taken, so with 8 places a shelf may hold from 3 to 8.
  const int choose = count ? count->get<int>() : 3;
  // The first test keeps a missing shelf, reported just above, from being counted as too short as
  // well.
  if (Get("shelf") && (shelf.size() < size_t(choose) || shelf.size() > slots))
    Error("shelf", "holds from " + std::to_string(choose) + " to " + std::to_string(slots) + " ingredients, not " +
                       std::to_string(Get("shelf")->is_array() ? Get("shelf")->size() : 0));
  std::set<std::string> seen;
  json available = json::array(), liked = json::array();
  for (size_t i = 0; i < shelf.size() && i < slots; ++i) {
    const std::string& kind = shelf[i];
    // An ingredient may stand on the shelf once. Its object is named by the bare kind, and a
    // second one would have the same name as the first.
    if (!seen.insert(kind).second) {
      Error("shelf[" + std::to_string(i) + "]", Quoted(kind) + " is on the shelf twice");
      continue;
    }
    const json& ing = ingredients[kind];
    // Each ingredient has its own position for each shelf place, and its index in the level's list
    // picks one: the third name stands at its slots[2].
    out.push_back({{"template", ing["template"]}, {"name", kind}, {"position", ing["slots"][i]},
                   {"set", (*data)["shelfSet"]}});
    available.push_back(kind);
    // The ingredients marked as wanted are the hints when the level has no chatWants.
    if (ing["wanted"].get<bool>()) liked.push_back(kind);
    // kV2 is always right here, because the field table allows "streamer" in eating levels alone
    // and Compose has already checked the part for this controller.
    Hold(streamer, kV2, kind, ing["held"]);
  }
  (*manager)["AvailableFoodItems"] = available;
  // The level's list takes the place of the catalogue's wanted ones and is not added to them. Each
  // name must also be on this shelf, which is why the shelf is filled first.
  if (const json* wants = Get("chatWants")) {
    json names = json::array();
    for (const auto& n : Names(*wants, "chatWants", ingredients, "ingredient")) {
      if (!seen.count(n)) Error("chatWants", Quoted(n) + " is not on the shelf");
      names.push_back(n);
    }
    liked = names;
  }
  (*manager)["foodTarget"] = liked;
  if (std::optional<double> t = Number("stirTime", 0.5, 60)) (*manager)["_timeToCook"] = *t;
  return out;
}

std::shared_ptr<const json> Composer::Compose() {
  // The caller's list may already hold errors, so success is judged by growth and not by whether
  // it is empty.
  const size_t before = _errors.size();
  if (!_level.is_object()) {
    _errors.push_back(_where + ": a level is {\"kind\": ..., ...}");
    return nullptr;
  }
  const json& kind = _level["kind"];
  if (!kind.is_string() || !kParts.count(kind.get<std::string>())) {
    Error("kind", "must be \"eating\", \"bonus\" or \"cooking\"");
    return nullptr;
  }
  _kind = kind;
  for (auto& [key, v] : _level.items()) {
    // The kinds of a field are one text that is searched for _kind: "eating bonus" matches both of
    // its words. This works because no kind's name is contained in another's.
    auto it = kFields.find(key);
    if (it == kFields.end()) Error(key, "unknown field");
    else if (!it->second.empty() && it->second.find(_kind) == std::string::npos)
      Error(key, "a level of kind " + Quoted(_kind) + " has no " + Quoted(key));
  }
  if (const json* about = Get("about"); about && !about->is_string()) Error("about", "must be a text");
  if (const json* parts = Get("parts")) {
    if (!parts->is_object()) Error("parts", "must be {\"Part\": \"templates/parts/....json\"}");
    for (auto& [name, v] : parts->items()) {
      bool known = false;
      std::vector<std::string> all;
      for (const PartSlot& slot : kParts.at(_kind)) {
        known = known || name == slot.name;
        all.push_back(slot.name);
      }
      if (!known) Error("parts." + name, "a level of kind " + Quoted(_kind) + " has no such part (its parts are " + Listed(all) + ")");
      else if (!v.is_string()) Error("parts." + name, "must be a part file");
    }
  }
  std::string error;
  auto catalogue = _content.ReadJson("foods.json", error);
  if (!catalogue || !catalogue->contains("foods") || !catalogue->contains("ingredients") || !catalogue->contains("table")) {
    // The error text is empty when the file was read but lacks a section, and then this message
    // takes its place.
    _errors.push_back(error.empty() ? _content.PathOf("foods.json") + ": needs \"table\", \"foods\" and \"ingredients\"" : error);
    return nullptr;
  }
  _catalogue = *catalogue;
  // TableFoods, PanelObjects and ShelfFoods convert catalogue values without checks, and json
  // throws on a wrong type, so nothing goes on past a faulty catalogue.
  if (!CatalogueIsWhole()) return nullptr;

  std::string controller = kV2;
  if (const json* s = Get("streamer")) {
    if (!s->is_string()) Error("streamer", "must be the name of a streamer (PlayerControllerV2, ...)");
    else controller = *s;
  }
  json camera = Part("Camera"), gm = Part("GameManager"), chat = Part("Chat"), studio = Part("Studio"),
       streamer = Part("Streamer");
  // Field and loading errors stop the work here, before any part is edited, so that an empty part
  // does not cause a trail of further messages.
  if (_errors.size() > before) return nullptr;
  // These three are required because their first root is used by index below; an empty camera or
  // studio part merely adds nothing.
  if (gm.empty() || chat.empty() || streamer.empty()) {
    _errors.push_back(_where + ": a level needs a game manager, a chat and a streamer");
    return nullptr;
  }
  // The file and the controller can disagree, for example when "parts" replaces the streamer's
  // file but "streamer" names another class.
  if (!Component(streamer[0], controller)) {
    Error("streamer", "the part " + Quoted(PartFile("Streamer")) + " carries no " + controller);
    return nullptr;
  }
  Streamer(streamer[0], controller);
  // The GameManager part is written for the default controller, so its calls have to name the
  // class that this streamer really carries.
  if (controller != kV2) RenameCalls(gm, kV2, controller);
  if (json* feed = Component(chat[0], "CommentsController")) (*feed)["hasBreakTime"] = Bool("breakTime", false);
  else PartError("Chat", "the chat has no CommentsController");
  FinalBar(gm[0]);
  // The tutorial's objects become children of the gameplay screen and not roots of the scene. Its
  // part is read for these levels alone.
  if (Bool("tutorial", false)) {
    if (json* gameplay = Find(gm, "GameManager/UI/GameplayUI", "GameManager")) {
      json* children = List(*gameplay, "children");
      if (!children) PartError("GameManager", "the children of \"GameManager/UI/GameplayUI\" must be a list");
      for (auto& o : Part("Tutorial"))
        if (children) children->push_back(o);
    }
  }

  // The parts are this level's own copies: their objects move into the
  // scene (a level's scene is some ten thousand values).
  json objects = json::array();
  // Moves the objects out and leaves empty values behind, so a list must be fully edited before it
  // is appended and not read afterwards.
  auto append = [&](json& list) {
    for (auto& o : list) objects.push_back(std::move(o));
  };
  if (_kind == "eating") {
    append(camera);
    append(gm);
    append(chat);
    append(studio);
    json foods = TableFoods(-1);
    // Runs before the two appends below: it reads the names of the foods and edits the streamer,
    // and both are moved away there.
    HoldAll(streamer[0], controller, foods);
    append(streamer);
    append(foods);
  } else if (_kind == "bonus") {
    json panel = Part("FoodPanel");
    auto data = _content.ReadJson(PartFile("FoodPanel"), error);
    if (!data || !data->is_object() || !data->contains("setShift") || !Numbers((*data)["setShift"], 3) ||
        !data->contains("foodHeight") || !(*data)["foodHeight"].is_number()) {
      PartError("FoodPanel", "needs the set's \"setShift\" ([x, y, z]) and the laid foods' \"foodHeight\" (a number)");
      return nullptr;
    }
    // The whole set moves so that the panel's good foods land on the table.
    json foods = TableFoods((*data)["foodHeight"]), buttons = PanelObjects(panel);
    HoldAll(streamer[0], controller, foods);
    // This goes over the raw list, which may hold names that PanelObjects has refused, so each is
    // tested again before the catalogue is indexed. A food that is also on the table is already
    // held and is skipped by Hold.
    if (const json* p = Get("panel"); p && p->is_array())
      for (const auto& k : *p)
        if (k.is_string() && _catalogue["foods"].contains(k.get<std::string>()))
          Hold(streamer[0], controller, k, _catalogue["foods"][k.get<std::string>()]["held"]);
    // Camera, studio, streamer and foods shift together and so keep their places relative to one
    // another; the game manager, the chat and the panel stay where their parts put them.
    json set = json::array();
    for (json* list : {&camera, &studio, &streamer, &foods})
      for (auto& o : *list) set.push_back(std::move(o));
    const json& by = (*data)["setShift"];
    for (auto& o : set) {
      // An object without a position counts as standing at the origin. With a shift of [0, 0, 2]
      // it ends at [0, 0, 2], and one at [1, 0, 0.5] ends at [1, 0, 2.5].
      json p = o.contains("position") ? o["position"] : json::array({0, 0, 0});
      if (!Numbers(p, 3)) {
        _errors.push_back(_where + ": the object " + Quoted(TextOf(o, "name")) + " of its set has no [x, y, z] position");
        return nullptr;
      }
      o["position"] = {p[0].get<double>() + by[0].get<double>(), p[1].get<double>() + by[1].get<double>(),
                       p[2].get<double>() + by[2].get<double>()};
    }
    append(gm);
    append(chat);
    append(set);
    append(buttons);
  } else {
    json kitchen = Part("Kitchen");
    // ShelfFoods writes into the kitchen's manager and the streamer's hand, so it has to come
    // before both are moved into the scene.
    json shelf = ShelfFoods(kitchen, streamer[0]);
    append(camera);
    append(gm);
    append(chat);
    append(studio);
    append(streamer);
    append(kitchen);
    append(shelf);
  }
  // The second check covers what the editing steps reported; they carry on after a fault and leave
  // the decision to this line.
  if (_errors.size() > before) return nullptr;
  // The scene is named after the file: "levels/eat.json" gives "eat". Without a slash rfind
  // returns npos, and adding 1 wraps it to 0, which keeps the whole name.
  std::string name = _file.substr(_file.rfind('/') + 1);
  name = name.substr(0, name.rfind('.'));
  auto scene = std::make_shared<json>(json::object());
  (*scene)["name"] = name;
  (*scene)["objects"] = std::move(objects);
  return scene;
}

}  // namespace

std::shared_ptr<const json> ComposeLevel(engine::Content& content, const std::string& file, const json& level,
                                         std::vector<std::string>& errors) {
  return Composer(content, file, level, errors).Compose();
}

void RegisterLevelComposer() { engine::Content::SetSceneComposer(&ComposeLevel); }

}  // namespace game
