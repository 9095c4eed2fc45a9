// Finding components by class: the class descriptions know each class's
// base, and the world keeps a list per class, so a look-up never asks the
// language which classes a component belongs to.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/core/ClassInfo.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

// Every class a scene may name says which described class it derives from:
// its description agrees with the language on every pair of classes.
TEST(ClassLookup, EveryRegisteredClassNamesItsBase) {
  test::TestWorld w;
  const auto all = ComponentRegistry::All();
  int checked = 0;
  for (const ClassInfoBase* a : all) {
    if (!a->create) continue;
    std::unique_ptr<Component> sample = a->create();
    for (const ClassInfoBase* b : all)
      EXPECT_EQ(a->IsA(*b), b->isInstance(*sample)) << a->name << " is a " << b->name << "?";
    ++checked;
  }
  EXPECT_GT(checked, 40) << "the game's and the engine's classes are registered";
}

std::vector<std::string> Names(const std::vector<Collider*>& found) {
  std::vector<std::string> names;
  for (Collider* c : found) names.push_back(c->gameObject().name);
  return names;
}

// A base class finds every derived one, in the order the world took them
// in, and the list follows creation, deactivation and destruction.
TEST(ClassLookup, ABaseFindsItsDerivedClassesInCreationOrder) {
  test::TestWorld w;
  GameObject* box = w->CreateObject("Box");
  box->AddComponent<BoxCollider>();
  GameObject* ball = w->CreateObject("Ball");
  ball->AddComponent<SphereCollider>();
  GameObject* both = w->CreateObject("Both");
  both->AddComponent<SphereCollider>();
  both->AddComponent<BoxCollider>();
  GameObject* off = w->CreateObject("Off");
  off->AddComponent<BoxCollider>();
  off->SetActive(false);

  struct Case {
    const char* what;
    std::vector<std::string> colliders, colliderWithInactive, boxes;
  };
  auto check = [&](const Case& c) {
    EXPECT_EQ(Names(w->FindObjectsOfType<Collider>()), c.colliders) << c.what;
    EXPECT_EQ(Names(w->FindObjectsOfType<Collider>(true)), c.colliderWithInactive) << c.what;
    std::vector<Collider*> boxes;
    for (BoxCollider* b : w->FindObjectsOfType<BoxCollider>()) boxes.push_back(b);
    EXPECT_EQ(Names(boxes), c.boxes) << c.what;
  };
  check({"as made", {"Box", "Ball", "Both", "Both"}, {"Box", "Ball", "Both", "Both", "Off"}, {"Box", "Both"}});
  EXPECT_EQ(both->GetComponent<Collider>(), both->GetComponent<SphereCollider>()) << "the first of the base class";
  EXPECT_EQ(both->GetComponents<Collider>().size(), 2u);
  EXPECT_EQ(w->FindObjectOfType<BoxCollider>(), box->GetComponent<BoxCollider>());

  w->Destroy(box);
  check({"marked for destruction", {"Ball", "Both", "Both"}, {"Ball", "Both", "Both", "Off"}, {"Both"}});
  w.Step();
  check({"destroyed", {"Ball", "Both", "Both"}, {"Ball", "Both", "Both", "Off"}, {"Both"}});
  GameObject* late = w->CreateObject("Late");
  late->AddComponent<BoxCollider>();
  off->SetActive(true);
  check({"one more, one back", {"Ball", "Both", "Both", "Off", "Late"}, {"Ball", "Both", "Both", "Off", "Late"},
         {"Both", "Off", "Late"}});
  EXPECT_EQ(both->GetComponentInChildren<Camera>(true), nullptr);
}

// A search below an object finds what is active in the hierarchy, depth
// first: an active object under an inactive one is left out, unless the
// search takes inactive ones too.
TEST(ClassLookup, ASearchBelowAnObjectSkipsWhatAnInactiveParentHides) {
  test::TestWorld w;
  GameObject* root = w->CreateObject("Root");
  GameObject* shelf = w->CreateObject("Shelf", &root->transform());
  GameObject* hidden = w->CreateObject("Hidden", &shelf->transform());
  GameObject* underHidden = w->CreateObject("UnderHidden", &hidden->transform());
  GameObject* last = w->CreateObject("Last", &root->transform());
  for (GameObject* go : {shelf, underHidden, last}) go->AddComponent<BoxCollider>();
  hidden->SetActive(false);
  EXPECT_EQ(Names(root->GetComponentsInChildren<Collider>()), (std::vector<std::string>{"Shelf", "Last"}));
  EXPECT_EQ(Names(root->GetComponentsInChildren<Collider>(true)),
            (std::vector<std::string>{"Shelf", "UnderHidden", "Last"}));
  EXPECT_EQ(hidden->GetComponentInChildren<Collider>(), nullptr);
  EXPECT_EQ(hidden->GetComponentInChildren<Collider>(true), underHidden->GetComponent<Collider>());
  shelf->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Collider>(), last->GetComponent<Collider>());
  root->SetActive(false);
  EXPECT_TRUE(last->GetComponentsInChildren<Collider>().empty());
}

// The main camera is the first enabled camera on an active object tagged
// "MainCamera".
TEST(ClassLookup, TheMainCameraIsTheFirstEnabledTaggedOne) {
  test::TestWorld w;
  GameObject* untagged = w->CreateObject("Untagged");
  untagged->AddComponent<Camera>();
  GameObject* first = w->CreateObject("First");
  first->tag = "MainCamera";
  Camera* a = first->AddComponent<Camera>();
  GameObject* second = w->CreateObject("Second");
  second->tag = "MainCamera";
  Camera* b = second->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(*w), a);
  a->SetEnabled(false);
  EXPECT_EQ(Camera::Main(*w), b);
  second->SetActive(false);
  EXPECT_EQ(Camera::Main(*w), nullptr);
}

}  // namespace
