/*
 * Holds the steps that the streamer controllers share: finding their parts, picking and taking a
 * food, swapping it for its hand copy, biting it and moving the face. FindParts has to run first,
 * because it stores the hand copies' scales under the same indices as targetFoods. The food
 * pointer links the steps: TakeFood sets it, and the later ones use its name to find the copy.
 */
#include "game/eater/StreamerVariant.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenService.h"
#include "engine/tween/Tweens.h"
#include "engine/render/Picking.h"
#include "game/audience/CommentsController.h"
#include "game/core/AudioManager.h"
#include "game/core/GameManager.h"
#include "game/core/Vibration.h"

namespace game {

using engine::Vec3;

void StreamerVariant::Describe(engine::ClassInfo<StreamerVariant>& c) {
  c.Field("interactLayer", &StreamerVariant::interactLayer).Field("leftStick", &StreamerVariant::leftStick)
      .Field("rightStick", &StreamerVariant::rightStick).Field("splatEffect", &StreamerVariant::splatEffect)
      .Field("targetFoods", &StreamerVariant::targetFoods);
  c.Call("Play", &StreamerVariant::Play).Call("EndChewing", &StreamerVariant::EndChewing)
      .Call("HappyAnimationSound", &StreamerVariant::HappyAnimationSound)
      .Call("SadAnimationSound", &StreamerVariant::SadAnimationSound)
      .Call("StartSniffingSound", &StreamerVariant::StartSniffingSound)
      .Call("LaughSound", &StreamerVariant::LaughSound).Call("AngrySound", &StreamerVariant::AngrySound)
      .Call("HuhuHappySound", &StreamerVariant::HuhuHappySound);
}

void CheckStreamerVariant(const StreamerVariant& s, engine::CheckReport& r) {
  // An animator without a controller file is reported just like a missing one.
  const engine::Animator* animator = s.GetComponent<engine::Animator>();
  if (!animator || animator->controllerFile.empty())
    r.Error("Animator", "the character has no animation data (an Animator with a controllerFile): it would never take a food");
  if (!s.transform().Find("Soket")) r.Error("Soket", "the streamer needs a direct child \"Soket\" (the hand target)");
  for (size_t i = 0; i < s.targetFoods.size(); ++i)
    if (!s.targetFoods[i]) r.Error("targetFoods[" + std::to_string(i) + "]", "is empty");
  if (!r.objects) return;
  for (const auto& go : *r.objects)
    for (TargetFood* f : go->GetComponents<TargetFood>()) {
      bool copy = false;
      // A food and its hand copy are tied by name alone, the same rule that IndexOf applies during
      // play.
      for (const auto& t : s.targetFoods) copy = copy || (t && t->name == f->name);
      if (!copy)
        r.Error("targetFoods", "no hand copy named \"" + f->name + "\" for the food " + go->transform().Path());
    }
}

static AudioManager* Sfx() { return GameManager::Instance ? GameManager::Instance->SFXController() : nullptr; }

void StreamerVariant::FindParts() {
  cam = engine::Camera::Main(world());
  anim = GetComponent<engine::Animator>();
  ik = GetComponent<InverseKinematic>();
  // Only direct children are searched. Without a match from here or elsewhere the socket stays
  // empty, and PlaceHandTarget then does nothing.
  for (engine::Transform* child : transform().children())
    if (child->gameObject().name == "Soket") {
      soket = child;
      break;
    }
  commentsController = world().FindObjectOfType<CommentsController>();
  scales.clear();
  // An empty slot gets a scale as well, so that both lists keep the same indices. The scales have
  // to be read before the first bite shrinks a copy.
  for (const auto& t : targetFoods) scales.push_back(t ? t->transform().localScale : Vec3(1));
  maxFood = int(world().FindObjectsOfType<TargetFood>().size());
}

TargetFood* StreamerVariant::FoodUnderPress(bool& pressed, bool& hit) const {
  pressed = world().pointer().down;
  hit = false;
  // The two flags tell the caller why there is no food: no press, a press that met nothing, or,
  // with both true, an object that carries no TargetFood.
  if (!pressed || !cam) return nullptr;
  engine::RaycastHit h;
  hit = engine::PickUnderPointer(world(), h, 10, unsigned(interactLayer));
  // Only foods sit on the tap layer; anything else there is not a food to take.
  return hit ? h.collider->gameObject().GetComponent<TargetFood>() : nullptr;
}

void StreamerVariant::TakeFood(TargetFood& tapped) {
  food = &tapped;
  Vibration::Instance().Haptic(engine::HapticKind::MediumImpact);
  if (AudioManager* s = Sfx()) s->PlayFeedback(AudioManager::kFoodTap);
  food->ShowGlove();
  if (anim) {
    anim->SetBool("Happy", food->happyFood);
    anim->SetInteger("HappyType", engine::Random::Range(0, 3));
  }
  // The offset is added as it stands, without being turned by the food's rotation.
  // PlayerController may replace this pose right afterwards in a cooking meal.
  PlaceHandTarget(food->transform().position() + food->soketPosition, food->soketRotation);
}

void StreamerVariant::PlaceHandTarget(const Vec3& position, const Vec3& eulerDegrees) {
  if (!soket) return;
  soket->SetPosition(position);
  soket->SetRotation(engine::EulerDegrees(eulerDegrees));
}

int StreamerVariant::IndexOf(const std::string& name) const {
  // Empty slots are skipped, and of two copies with the same name the first is used.
  for (size_t i = 0; i < targetFoods.size(); ++i)
    if (targetFoods[i] && targetFoods[i]->name == name) return int(i);
  return -1;
}

engine::GameObject* StreamerVariant::GetTarget(const std::string& name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : targetFoods[size_t(i)].Get();
}

bool StreamerVariant::SwapInHandCopy() {
  // The caller must have made sure that a food is set.
  int i = IndexOf(food->name);
  if (i < 0) return false;
  engine::GameObject& copy = *targetFoods[size_t(i)];
  // Foods of one name share a copy, and each bite leaves it smaller. A copy of scale 1 ends its
  // bite at 0.6 and would shrink to 0.2 at the next one without this reset.
  copy.transform().localScale = scales[size_t(i)];
  copy.transform().SetPosition(food->transform().position());
  copy.transform().SetRotation(food->transform().rotation());
  // Shown only after it has taken the food's pose, so it does not appear at its old place.
  copy.SetActive(true);
  // The food is hidden, not destroyed, because the later steps still read its name, sounds and
  // flags.
  food->gameObject().SetActive(false);
  food->HideGlove();
  return true;
}

void StreamerVariant::Bite(engine::GameObject& eaten) {
  engine::Ref<engine::GameObject> object(&eaten);
  // The name is copied because the tween ends 0.15 seconds later, when another tap may already
  // have changed the food.
  const std::string name = food->name;
  engine::TweenScale(eaten.transform(), eaten.transform().localScale - Vec3(0.4f), 0.15f).OnComplete([object, name] {
    if (CommentsController::Instance) CommentsController::Instance->CheckComment(name);
    if (object) object->SetActive(false);
  });
}

void StreamerVariant::TweenFace(const engine::Ref<engine::SkinnedMesh>& body, float weight, float duration) {
  if (!body) return;
  // Each face shape gets its own tween to the same weight. They share one id, so a single Kill of
  // "FaceBS" stops them together, and the getter lets a new tween go on from the weight the face
  // has now.
  for (int shape : kFaceShapes)
    world().Service<engine::TweenService>()
        .To<float>([body, shape] { return body ? body->GetBlendShapeWeight(shape) : 0.0f; },
                   [body, shape](float w) {
                     if (body) body->SetBlendShapeWeight(shape, w);
                   },
                   weight, duration)
        .SetId("FaceBS")
        .SetTarget(&body->gameObject(), body->LifeToken());
}

void StreamerVariant::SetAngry(bool value) {
  if (anim) anim->SetBool("Angry", value);
}

void StreamerVariant::EndChewing() {
  if (AudioManager* s = Sfx()) s->Stop();
}

void StreamerVariant::PlaySound(int index) {
  if (AudioManager* s = Sfx()) s->Play(index);
}

void StreamerVariant::PlayChewingSound() {
  // The sound belongs to the food, so nothing plays before the first one is taken.
  if (food) PlaySound(food->chewingSoundIndex);
}

}  // namespace game
