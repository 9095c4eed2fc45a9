/*
 * Reacts when an object's Fracture breaks it apart, and prepares the fragments to be cut in their
 * turn. OnEnable subscribes CutMe to the Fracture; CutMe then sets up each fragment, gives it a
 * Cuttable of its own and copies the settings across. The same path therefore repeats on smaller
 * pieces, up to the depth limit. Effects, cut counter and sound are optional, and the cut goes on
 * without them.
 */
#include "game/tools/Cuttable.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/Fracture.h"
#include "game/cooking/CookingManager.h"
#include "game/core/TargetFood.h"
#include "game/core/AudioManager.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"

namespace game {

void Cuttable::Describe(engine::ClassInfo<Cuttable>& c) {
  c.Field("cutEffect", &Cuttable::cutEffect)
      .Field("homeTransform", &Cuttable::homeTransform)
      .Field("willFreezeOnCollide", &Cuttable::willFreezeOnCollide)
      .Field("freezer", &Cuttable::freezer)
      .Field("extraVegetables", &Cuttable::extraVegetables)
      .Field("badFood", &Cuttable::badFood)
      .Field("badFx", &Cuttable::badFx);
}

TargetFood* Cuttable::myFoodData() const { return GetComponent<TargetFood>(); }

void Cuttable::OnEnable() {
  // Being disabled and enabled again must not subscribe twice, or one cut would run CutMe twice
  // and count its pieces double.
  if (_subscribed) return;
  engine::Fracture* fracture = GetComponent<engine::Fracture>();
  if (!fracture) return;
  _subscribed = true;
  engine::Ref<Cuttable> self(this);
  fracture->OnDemolished([self](engine::Fracture& demolished) {
    // The callback holds a Ref and tests it, so a demolition reported after this component is gone
    // does nothing.
    if (self) self->CutMe(demolished);
  });
}

static std::string VectorText(const engine::Vec3& v) {
  char s[96];
  std::snprintf(s, sizeof s, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return s;
}

void Cuttable::CutMe(engine::Fracture& demolished) {
  engine::Ref<engine::Fracture> alive(&demolished);
  // Without fragments nothing is marked as cut, counted or played.
  if (!alive || !demolished.HasFragments()) return;
  isCutted = true;
  engine::Vec3 here = transform().position();
  // A template that fails to build leaves its problems in the log and no
  // object: the cut goes on without it.
  if (engine::GameObject* fx = cutEffect ? world().Instantiate(cutEffect) : nullptr) {
    fx->transform().SetPosition(here);
    fx->transform().SetRotation(engine::Quat(1, 0, 0, 0));
    world().Destroy(fx, 5);
  }
  // The fragment list is copied: the pieces are reparented below.
  std::vector<engine::Ref<engine::Fracture>> fragments = demolished.fragments();
  engine::Log::Info("Local demolition: " + demolished.ObjectName() + " was just demolished and created " +
                    std::to_string(fragments.size()) + " fragments");
  engine::Log::Info("Contact point: " + VectorText(demolished.contactPoint()));
  CookingManager* cooking = GameManager::Instance ? GameManager::Instance->cookingManager.Get() : nullptr;
  int i = 0;
  for (const engine::Ref<engine::Fracture>& fragmentRef : fragments) {
    engine::Fracture* fragment = fragmentRef.Get();
    if (!fragment) continue;
    // This runs once for each live fragment, not once for each cut: four fragments and three
    // templates throw twelve bits.
    ThrowExtraVegetables();
    // A fragment is cut again at run time, down to the seventh cut; its
    // pieces are already known, so it needs no working out at start.
    fragment->initializationMode = engine::Fracture::kByMethod;
    fragment->demolitionType = engine::Fracture::kAtRunTime;
    fragment->depthLimit = kFragmentDepthLimit;
    ++i;
    // The counter rises by one per fragment, so a cut into three pieces adds three.
    if (cooking) cooking->CutCounterInc();
    engine::GameObject& piece = fragment->gameObject();
    Cuttable* next = piece.AddComponent<Cuttable>();
    // A new Cuttable starts with default fields. What is not copied here is lost to the piece, and
    // its later cuts would show no effect and throw no bits.
    next->extraVegetables = extraVegetables;
    next->cutEffect = cutEffect;
    next->homeTransform = homeTransform;
    if (homeTransform) piece.transform().SetParent(homeTransform.Get(), true);
    next->badFood = badFood;
    if (badFood) {
      engine::Log::Info("BAD FX");
      next->badFx = badFx;
      if (engine::GameObject* copy = badFx ? world().Instantiate(badFx, &piece.transform()) : nullptr) {
        // A local position of zero puts the copy at the piece's own origin, so it moves along with
        // the piece.
        copy->transform().localPosition = engine::Vec3(0);
        next->badFxInstance = copy;
      }
    }
    if (GameManager::Instance && GameManager::Instance->SFXController())
      GameManager::Instance->SFXController()->PlayOneShot(18);
  }
  engine::Log::Info("COUNTER: " + std::to_string(i));
}

void Cuttable::ThrowExtraVegetables() {
  engine::Vec3 here = transform().position();
  for (const engine::TemplateRef& bitTemplate : extraVegetables) {
    if (!bitTemplate) continue;
    engine::GameObject* bit = world().Instantiate(bitTemplate);
    if (!bit) continue;
    bit->transform().SetPosition(here);
    bit->transform().SetRotation(engine::Quat(1, 0, 0, 0));
    // Position and rotation are set before the kick, so the bit flies off from where the food was
    // cut.
    for (Force* f : bit->GetComponents<Force>()) f->ApplyForce();
    world().Destroy(bit, 0.5f);
  }
}

void Force::ApplyForce() {
  // The random direction is scaled by force and given as a single impulse; an object without a
  // rigidbody gets none.
  if (rb) rb->AddForce(force * Support::GetRandomUpwardsDirection(), engine::ForceMode::Impulse);
}

}  // namespace game
