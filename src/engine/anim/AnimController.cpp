/*
 * Turns a controller's JSON document into an AnimController whose names are already resolved to
 * indices, and caches the result by full path. LoadAnimController gets the document from the
 * content folder and, unless it already holds a controller built from that very document, gives it
 * to a ControllerReader. The reader fills one AnimController in a fixed order: parameters, states
 * with their clips, the default state, then transitions, because later steps look names up in the
 * lists filled before them. A step that finds a problem leaves its text in _error and returns
 * false up the chain, so a half-built controller reaches neither the caller nor the cache.
 */
#include "engine/anim/AnimController.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/JsonFile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/AnimProperty.h"

namespace engine {

using nlohmann::json;

// A linear scan with exact, case-sensitive comparison. The result indexes `states`, and -1 means
// no match, so callers test for a negative value before using it as an index.
int AnimController::FindState(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

// Works like FindState over `parameters`. The Animator's setters and getters also come through
// here by way of Slot, so -1 is an ordinary answer for a misspelt name.
int AnimController::FindParameter(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return int(i);
  return -1;
}

const char* AnimParamTypeName(AnimParamType t) {
  switch (t) {
    case AnimParamType::Trigger: return "a trigger";
    case AnimParamType::Bool: return "a bool";
    case AnimParamType::Int: return "an int";
    case AnimParamType::Float: return "a float";
  }
  // Reached only when t holds none of the four enumerators.
  return "?";
}

namespace {

bool IsWholeNumber(const json& v) { return IsFloat(v) && std::floor(v.get<double>()) == v.get<double>(); }

// Reads one controller document; the first problem found ends the reading.
class ControllerReader {
 public:
  // Made for one document: Read adds to the single _out created here, so a second Read on the same
  // reader would append to the first one's lists.
  ControllerReader(Content& content, const std::string& file) : _content(content), _where(content.PathOf(file)) {
    _out = std::make_shared<AnimController>();
    _out->file = file;
  }

  // On failure the message gets the full path in front, as in "<path>: states[1].speed: must be a
  // number, 0 or more", and the partly filled _out is given up with the reader.
  AnimControllerRef Read(const json& doc, std::string& error) {
    if (!ReadDocument(doc)) {
      error = _where + ": " + _error;
      return nullptr;
    }
    return _out;
  }

 private:
  // Returns false so that a check can record its message and leave in one `return Fail(...)`.
  bool Fail(const std::string& field, const std::string& what) {
    _error = field + ": " + what;
    return false;
  }

  // Turns a misspelt key into an error where it would otherwise be silently ignored. `j` must
  // already be known to be an object. An empty `field` means the top level, where the key stands
  // alone: "sped" there, "states[0].sped" in a state.
  bool OnlyKeys(const json& j, const std::string& field, std::initializer_list<const char*> keys) {
    for (auto& item : j.items()) {
      const std::string& key = item.key();
      // `key` is a std::string, so == compares the text and not the pointers.
      if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
        return Fail(field.empty() ? key : field + "." + key, "unknown field");
    }
    return true;
  }

  bool ReadDocument(const json& doc) {
    if (!doc.is_object()) return Fail("(file)", "a controller is an object with parameters, states and transitions");
    if (!OnlyKeys(doc, "", {"parameters", "states", "defaultState", "transitions"})) return false;
    // The contains() test has to come before [], since looking up a missing key in a const json
    // object is undefined. The same pairing guards the other optional fields.
    if (doc.contains("parameters") && !ReadParameters(doc["parameters"])) return false;
    if (!doc.contains("states") || !doc["states"].is_array() || doc["states"].empty())
      return Fail("states", "must be a list of at least one state");
    for (size_t i = 0; i < doc["states"].size(); ++i)
      if (!ReadState(doc["states"][i], "states[" + std::to_string(i) + "]")) return false;
    if (!doc.contains("defaultState") || !doc["defaultState"].is_string())
      return Fail("defaultState", "must name the state to start in");
    // Looked up only once every state is in the list, so the default may be any of them, not just
    // the first.
    _out->defaultState = _out->FindState(doc["defaultState"]);
    if (_out->defaultState < 0) return Fail("defaultState", "unknown state \"" + doc["defaultState"].get<std::string>() + "\"");
    if (doc.contains("transitions")) {
      if (!doc["transitions"].is_array()) return Fail("transitions", "must be a list");
      for (size_t i = 0; i < doc["transitions"].size(); ++i)
        if (!ReadTransition(doc["transitions"][i], "transitions[" + std::to_string(i) + "]")) return false;
    }
    return true;
  }

  bool ReadParameters(const json& list) {
    if (!list.is_array()) return Fail("parameters", "must be a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& p = list[i];
      const std::string at = "parameters[" + std::to_string(i) + "]";
      if (!p.is_object()) return Fail(at, "must be an object with \"name\" and \"type\"");
      if (!OnlyKeys(p, at, {"name", "type", "default"})) return false;
      if (!p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty())
        return Fail(at + ".name", "must be a non-empty text");
      AnimParameter param;
      param.name = p["name"];
      // FindParameter stops at the first match, so a second parameter of the same name could never
      // be reached.
      if (_out->FindParameter(param.name) >= 0) return Fail(at + ".name", "\"" + param.name + "\" is declared twice");
      // A missing type and one that is not text both become "", which matches no name below and
      // ends in the same message as an unknown type.
      const std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
      if (type == "trigger") param.type = AnimParamType::Trigger;
      else if (type == "bool") param.type = AnimParamType::Bool;
      else if (type == "int") param.type = AnimParamType::Int;
      else if (type == "float") param.type = AnimParamType::Float;
      else return Fail(at + ".type", "must be \"trigger\", \"bool\", \"int\" or \"float\"");
      if (p.contains("default")) {
        const json& d = p["default"];
        switch (param.type) {
          // Any default is refused here, even false.
          case AnimParamType::Trigger: return Fail(at + ".default", "a trigger starts unset and takes no default");
          case AnimParamType::Bool:
            if (!d.is_boolean()) return Fail(at + ".default", "must be true or false");
            // Every type shares one float slot, so a bool is stored as 1 or 0, which is what the
            // animator's conditions test against zero.
            param.defaultValue = d.get<bool>() ? 1.f : 0.f;
            break;
          case AnimParamType::Int:
            if (!IsWholeNumber(d)) return Fail(at + ".default", "must be a whole number");
            param.defaultValue = d.get<float>();
            break;
          case AnimParamType::Float:
            if (!IsFloat(d)) return Fail(at + ".default", "must be a number");
            param.defaultValue = d.get<float>();
            break;
        }
      }
      _out->parameters.push_back(param);
    }
    return true;
  }

  bool ReadState(const json& s, const std::string& at) {
    if (!s.is_object()) return Fail(at, "must be an object with \"name\" and \"clip\"");
    if (!OnlyKeys(s, at, {"name", "clip", "speed"})) return false;
    if (!s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
      return Fail(at + ".name", "must be a non-empty text");
    AnimState state;
    state.name = s["name"];
    // ReadTransition takes "any" in `from` before it looks at the states, so a state of that name
    // could never be the source of its own transitions.
    if (state.name == "any") return Fail(at + ".name", "\"any\" is kept for transitions from every state");
    if (_out->FindState(state.name) >= 0) return Fail(at + ".name", "\"" + state.name + "\" is declared twice");
    if (!s.contains("clip") || !s["clip"].is_string()) return Fail(at + ".clip", "must name a clip file");
    state.clipFile = s["clip"];
    if (s.contains("speed")) {
      // 0 is allowed and holds the clip still. A negative speed is refused, as playback only moves
      // forward.
      if (!IsFloat(s["speed"]) || s["speed"].get<float>() < 0) return Fail(at + ".speed", "must be a number, 0 or more");
      state.speed = s["speed"];
    }
    std::string clipError;
    state.clip = _content.LoadAnimClip(state.clipFile, clipError);
    if (!state.clip) return Fail(at + ".clip", clipError);
    // Needs the loaded clip and the finished parameter list, and must run before the state is
    // moved into _out.
    if (!ReadClipTargets(state, at + ".clip")) return false;
    _out->states.push_back(std::move(state));
    return true;
  }

  // What the clip's tracks write and when its events come, checked against
  // this controller's parameters.
  bool ReadClipTargets(AnimState& state, const std::string& at) {
    const AnimClip& clip = *state.clip;
    const std::string clipAt = at + " (" + state.clipFile + ")";
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
      const std::string& property = clip.tracks[i].property;
      const std::string trackAt = clipAt + ": tracks[" + std::to_string(i) + "].property";
      AnimTrackTarget target;
      // rfind with position 0 can match only at the start, so this is a prefix test. The prefix is
      // 6 characters long: "param:lean" leaves "lean".
      if (property.rfind("param:", 0) == 0) {
        const std::string name = property.substr(6);
        target.kind = AnimTrackTarget::Kind::Parameter;
        target.index = _out->FindParameter(name);
        if (target.index < 0) return Fail(trackAt, "unknown parameter \"" + name + "\"");
        // The curve's sampled value is written straight into the parameter's slot on each pose,
        // which could put fractions into an int, bool or trigger.
        if (_out->parameters[size_t(target.index)].type != AnimParamType::Float)
          return Fail(trackAt, "\"" + name + "\" is " + AnimParamTypeName(_out->parameters[size_t(target.index)].type) +
                                   "; a curve can only drive a float parameter");
      } else if (property.rfind("blendShape:", 0) == 0) {
        const std::string number = property.substr(11);
        target.kind = AnimTrackTarget::Kind::BlendShape;
        // At most three digits, so std::stoi can neither throw nor overflow. "12" gives 12, while
        // "", "-1", "1a" and "1000" give -1 and fail the range check below.
        bool digits = !number.empty() && number.size() < 4 &&
                      std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
        target.index = digits ? std::stoi(number) : -1;
        if (target.index < 0 || target.index >= SkinnedMesh::kBlendShapes)
          return Fail(trackAt, "\"" + property + "\" must name a blend shape 0 to " +
                                   std::to_string(SkinnedMesh::kBlendShapes - 1));
      }
      // A null result is kept without an error; ApplyPose passes over such a track.
      if (target.kind == AnimTrackTarget::Kind::Property) target.property = AnimProperty::Find(property);
      // Pushed for every track, whatever its kind, so that targets[i] belongs to tracks[i]; the
      // animator walks both with one index.
      state.targets.push_back(target);
    }
    // FireEvents starts at the loop that holds the current time, so an event later than the clip's
    // length could be missed. Both ends are allowed: in a 1.5 s clip, 0 and 1.5 pass and 1.6
    // fails.
    for (size_t i = 0; i < clip.events.size(); ++i)
      if (clip.events[i].time < 0 || clip.events[i].time > clip.length)
        return Fail(clipAt + ": events[" + std::to_string(i) + "].time",
                    "must lie within the clip (0 to " + std::to_string(clip.length) + " s)");
    // The state sorts its own copy, as the clip itself is const here.
    state.events = clip.events;
    // Events fire in list order, so they must be sorted by time. The stable sort keeps events of
    // equal time in the order the clip lists them.
    std::stable_sort(state.events.begin(), state.events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    return true;
  }

  bool ReadTransition(const json& t, const std::string& at) {
    if (!t.is_object()) return Fail(at, "must be an object with \"from\" and \"to\"");
    if (!OnlyKeys(t, at, {"from", "to", "conditions", "exitTime", "interruptible", "fade"})) return false;
    if (!t.contains("from") || !t["from"].is_string()) return Fail(at + ".from", "must name a state or \"any\"");
    const std::string from = t["from"];
    // -1 stands for "any" as well as for an unknown name, so the next line has to look at the text
    // again to tell them apart.
    int fromState = from == "any" ? -1 : _out->FindState(from);
    if (from != "any" && fromState < 0) return Fail(at + ".from", "unknown state \"" + from + "\"");
    if (!t.contains("to") || !t["to"].is_string()) return Fail(at + ".to", "must name a state");
    AnimTransition tr;
    tr.to = _out->FindState(t["to"]);
    if (tr.to < 0) return Fail(at + ".to", "unknown state \"" + t["to"].get<std::string>() + "\"");
    if (t.contains("exitTime")) {
      // Negative values are refused because AnimTransition uses them to mean "no exit time". An
      // exitTime of 0.8 on a 2 s clip lets the transition go from 1.6 s of playback.
      if (!IsFloat(t["exitTime"]) || t["exitTime"].get<float>() < 0)
        return Fail(at + ".exitTime", "must be a fraction of the clip, 0 or more");
      tr.exitTime = t["exitTime"];
    }
    if (t.contains("interruptible")) {
      if (!t["interruptible"].is_boolean()) return Fail(at + ".interruptible", "must be true or false");
      tr.interruptible = t["interruptible"];
    }
    if (t.contains("fade")) {
      if (!IsFloat(t["fade"]) || t["fade"].get<float>() < 0 || t["fade"].get<float>() > 2)
        return Fail(at + ".fade", "must be seconds from 0 to 2");
      tr.fade = t["fade"];
    }
    if (t.contains("conditions")) {
      if (!t["conditions"].is_array()) return Fail(at + ".conditions", "must be a list");
      for (size_t i = 0; i < t["conditions"].size(); ++i) {
        AnimCondition c;
        if (!ReadCondition(t["conditions"][i], at + ".conditions[" + std::to_string(i) + "]", c)) return false;
        tr.conditions.push_back(c);
      }
    }
    // With neither, the animator's Holds would have nothing to refuse the transition on.
    if (tr.conditions.empty() && !tr.hasExitTime())
      return Fail(at, "needs conditions or an exitTime (it would be taken at once, every time)");
    // An exit time alone is not enough here: the transition is looked at in every state but its
    // target, so each of them would be pulled away once its clip got that far. Past this check the
    // transition joins its list in file order, which decides which one wins when several hold.
    if (fromState < 0 && tr.conditions.empty())
      return Fail(at + ".conditions", "a transition from \"any\" needs at least one condition");
    (fromState < 0 ? _out->anyTransitions : _out->states[size_t(fromState)].transitions).push_back(tr);
    return true;
  }

  // Fills `out` for one condition: the parameter's index, then a test that suits its type. The
  // caller must drop `out` when this returns false, as it may be partly set.
  bool ReadCondition(const json& c, const std::string& at, AnimCondition& out) {
    if (!c.is_object() || !c.contains("param") || !c["param"].is_string())
      return Fail(at + ".param", "must name a parameter");
    const std::string name = c["param"];
    out.parameter = _out->FindParameter(name);
    if (out.parameter < 0) return Fail(at + ".param", "unknown parameter \"" + name + "\"");
    const AnimParamType type = _out->parameters[size_t(out.parameter)].type;
    // Every key except "param" counts as a test, so an unknown key is caught below as a test the
    // type does not have.
    std::vector<std::string> tests;
    for (auto& [key, v] : c.items())
      if (key != "param") tests.push_back(key);
    if (tests.size() > 1) return Fail(at + "." + tests[1], "one test per condition");
    const std::string test = tests.empty() ? "" : tests[0];
    const std::string field = at + "." + (test.empty() ? "param" : test);
    const std::string what = "\"" + name + "\" is " + AnimParamTypeName(type) + ": ";
    // Null when the condition has only "param". The bool, int and float cases reject an empty test
    // name before they read through v.
    const json* v = test.empty() ? nullptr : &c[test];
    switch (type) {
      case AnimParamType::Trigger:
        // {"param": "jump"} is the whole condition for a trigger; adding "is": true makes it an
        // error.
        if (v) return Fail(field, what + "the condition is only that it is set (no \"" + test + "\")");
        out.test = AnimCondition::Test::TriggerSet;
        return true;
      case AnimParamType::Bool:
        if (test != "is") return Fail(field, what + "test it with \"is\": true or false");
        if (!v->is_boolean()) return Fail(field, "must be true or false");
        out.test = v->get<bool>() ? AnimCondition::Test::IsTrue : AnimCondition::Test::IsFalse;
        return true;
      case AnimParamType::Int:
        if (test == "equals") out.test = AnimCondition::Test::Equals;
        else if (test == "notEquals") out.test = AnimCondition::Test::NotEquals;
        else if (test == "greater") out.test = AnimCondition::Test::Greater;
        else if (test == "less") out.test = AnimCondition::Test::Less;
        else return Fail(field, what + "test it with \"equals\", \"notEquals\", \"greater\" or \"less\"");
        if (!IsWholeNumber(*v)) return Fail(field, "must be a whole number");
        out.value = v->get<float>();
        return true;
      // Only the two ordering tests exist for floats; "equals" and "notEquals" are refused, unlike
      // for ints.
      case AnimParamType::Float:
        if (test == "greater") out.test = AnimCondition::Test::Greater;
        else if (test == "less") out.test = AnimCondition::Test::Less;
        else return Fail(field, what + "test it with \"greater\" or \"less\"");
        if (!IsFloat(*v)) return Fail(field, "must be a number");
        out.value = v->get<float>();
        return true;
    }
    // Not reached for the four types, as each case above returns.
    return false;
  }

  // Held by reference, so the reader must not outlive the content folder it was given.
  Content& _content;
  std::string _where;
  std::string _error;
  // Writable while it is being filled; Read hands it out as a pointer to const, since animators
  // share it and keep their changing values themselves.
  std::shared_ptr<AnimController> _out;
};

// Controllers by full path, each with the parsed document it came from: a
// content folder that reads the file anew (another world, another folder
// at the same place) gets a fresh controller with its own clips.
struct CachedController {
  // Keeping the document alive also keeps its address from being reused, so an equal pointer
  // really means the same document.
  std::shared_ptr<const json> doc;
  AnimControllerRef controller;
};
// Built on first use and kept until the program ends, so cached controllers and their clips
// outlast the animators that asked for them.
std::map<std::string, CachedController>& Cache() {
  static std::map<std::string, CachedController> cache;
  return cache;
}

}  // namespace

AnimControllerRef LoadAnimController(Content& content, const std::string& file, std::string& error) {
  auto doc = content.ReadJson(file, error);
  if (!doc) return nullptr;
  // A new path gets an empty entry here. Its null doc cannot match below, because `doc` is known
  // to be non-null by now.
  CachedController& cached = Cache()[content.PathOf(file)];
  // Compares pointers, not contents: a file read anew is parsed again even if its text is the
  // same.
  if (cached.doc == doc) return cached.controller;
  AnimControllerRef controller = ControllerReader(content, file).Read(*doc, error);
  // Stored only on success. A failed document is therefore read again on the next call and reports
  // its error again, and an earlier good entry stays. Animators still holding a replaced
  // controller keep it alive through their own references.
  if (controller) cached = CachedController{doc, controller};
  return controller;
}

}  // namespace engine
