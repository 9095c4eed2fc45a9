// What the streamer controllers share: the fields every one carries, finding
// their parts at creation, the tap ray, taking a food into the hand, the hand
// copies, the face shapes and the reaction sounds. Each controller publishes
// itself in its own Instance and describes its own fields (PlayerControllerV2
// keeps its scene order; the other two take these over with Inherit).
#pragma once
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/ClassInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/TargetFood.h"
#include "game/eater/InverseKinematic.h"
#include "game/eater/Stick.h"

namespace game {

class CommentsController;

class StreamerVariant : public engine::Component {
 public:
  static constexpr const char* kClassName = "StreamerVariant";
  static void Describe(engine::ClassInfo<StreamerVariant>& c);

  // Designer-set.
  int interactLayer = 1 << 8;  // layer mask of the food colliders
  Stick leftStick;
  Stick rightStick;
  engine::Ref<engine::ParticleEffect> splatEffect;
  std::vector<engine::Ref<engine::GameObject>> targetFoods;  // hand copies, named like their foods

  // Run-time state.
  engine::Ref<engine::Animator> anim;
  engine::Ref<InverseKinematic> ik;
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::Transform> soket;
  engine::Ref<CommentsController> commentsController;
  engine::Ref<TargetFood> food;
  std::vector<engine::Vec3> scales;
  int maxFood = 0;    // every active food in the scene at creation
  int foodCount = 0;  // foods eaten so far (PlayerControllerV2: wanted foods left)
  bool ready = false;

  // The face shapes of the body mesh driven together.
  static constexpr int kFaceShapes[4] = {24, 26, 27, 29};

  void Play() { ready = true; }
  void SetAngry(bool value);
  void EndChewing();
  void HappyAnimationSound() { PlaySound(4); }
  void SadAnimationSound() { PlaySound(5); }
  void StartSniffingSound() { PlaySound(0); }
  void LaughSound() { PlaySound(6); }
  void AngrySound() { PlaySound(7); }
  void HuhuHappySound() { PlaySound(8); }

 protected:
  // Finds the camera, the animator, the hand reach, the hand target, the
  // chat, the hand copies' scales and the size of the meal.
  void FindParts();
  // The food under a press of the primary pointer that began this frame,
  // or nullptr (no press, nothing hit, or not a food).
  TargetFood* FoodUnderPress(bool& pressed, bool& hit) const;
  // Takes the food: haptic pulse, highlight, "Happy", "HappyType" and the
  // hand target at the food.
  void TakeFood(TargetFood& tapped);
  void PlaceHandTarget(const engine::Vec3& position, const engine::Vec3& eulerDegrees);
  // Shows the hand copy of the taken food in its place; false without one.
  bool SwapInHandCopy();
  int IndexOf(const std::string& name) const;
  engine::GameObject* GetTarget(const std::string& name) const;
  // The bite: the object shrinks, then the chat judges the food and the
  // object goes away.
  void Bite(engine::GameObject& eaten);
  // Drives the face shapes of the body to the weight (the tween "FaceBS").
  void TweenFace(const engine::Ref<engine::SkinnedMesh>& body, float weight, float duration);
  void PlaySound(int index);
  void PlayChewingSound();
};

// The checks both controllers share: the hand target, the hand copies and
// the character's animation data.
void CheckStreamerVariant(const StreamerVariant& s, engine::CheckReport& r);

}  // namespace game
