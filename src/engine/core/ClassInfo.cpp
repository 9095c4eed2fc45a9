/*
 * Finds component classes, their fields and their calls by name, and runs a call bound by name to
 * an object. Registered descriptions sit in one map that holds bare pointers, so a description
 * must outlive its entry. A bound call resolves its class there on each invoke.
 */
#include "engine/core/ClassInfo.h"

#include <map>

#include "engine/core/Log.h"

namespace engine {

const FieldInfo* ClassInfoBase::FindField(const std::string& n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const CallInfo* ClassInfoBase::FindCall(const std::string& n) const {
  for (const auto& c : calls)
    if (c.name == n) return &c;
  return nullptr;
}

int NextClassId() {
  static int next = 0;
  return next++;
}

namespace {
std::map<std::string, const ClassInfoBase*>& Classes() {
  static std::map<std::string, const ClassInfoBase*> classes;
  return classes;
}
}  // namespace

// A later description with the same name replaces the earlier one.
void ComponentRegistry::Add(const ClassInfoBase& info) { Classes()[info.name] = &info; }

const ClassInfoBase* ComponentRegistry::Find(const std::string& name) {
  auto it = Classes().find(name);
  return it == Classes().end() ? nullptr : it->second;
}

std::vector<const ClassInfoBase*> ComponentRegistry::All() {
  std::vector<const ClassInfoBase*> out;
  for (auto& [n, i] : Classes()) out.push_back(i);
  return out;
}

void CallBinding::Invoke() const {
  GameObject* go = target.Get();
  if (!go) {
    Log::Warning("the object bound to " + className + "." + operation + " is gone");
    return;
  }
  const ClassInfoBase* info = ComponentRegistry::Find(className);
  for (const auto& c : go->components())
    if (info && c->Info().IsA(*info) && !c->IsDestroying()) {
      // The first match not being destroyed gets the call, and returning at once means the
      // component list is not walked after it.
      c->SendCall(operation);
      return;
    }
  Log::Warning(go->transform().Path() + " has no " + className + " for " + className + "." + operation);
}

}  // namespace engine
