// The character's animation controller: named parameters, a state machine
// of clips with transitions on parameter conditions, clip events that call
// the behaviours of the character by name, float curves written into
// parameters, and an inverse-kinematics pass for the right arm.
//
// The controller is data: a JSON file under content/ (see
// content/anims/README.md for its format), named by `controllerFile`.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"

namespace engine {

struct AnimController;  // the loaded controller file

// Behaviours on the animator's object that take part in the IK pass.
class IKListener {
 public:
  virtual ~IKListener() = default;
  // Called once a frame after the clips are sampled and before the arm is
  // solved: the place to set the IK goal and weights.
  virtual void OnAnimatorIK(int layer) = 0;
};

class Animator : public Component {
 public:
  static constexpr const char* kClassName = "Animator";
  static void Describe(ClassInfo<Animator>& c);

  std::string controllerFile;  // e.g. "anims/Streamer.controller.json"
  float speed = 1;
  // The right arm for the IK pass: shoulder, elbow and hand bones.
  Ref<GameObject> upperArm;
  Ref<GameObject> lowerArm;
  Ref<GameObject> hand;

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;

  // The name of the current state of a layer (only layer 0 exists).
  std::string CurrentStateName(int layer = 0) const;
  bool IsInState(const std::string& name) const { return CurrentStateName() == name; }
  // Seconds spent in the current state.
  float stateTime() const;

  // Right-hand IK goal for this frame (world space) and its weights 0..1.
  void SetIKPosition(const Vec3& worldPosition);
  void SetIKRotation(const Quat& worldRotation);
  void SetIKPositionWeight(float weight);
  void SetIKRotationWeight(float weight);

  // Loads the controller and starts at its default state with the file's
  // parameter values; false with the error when the file is malformed.
  bool LoadController(std::string& error);

  void Awake() override;
  void OnEnable() override;  // re-enabling restarts at the default state
  void AnimationStep(float deltaTime) override;

  Animator();
  ~Animator() override;

 private:
  void Restart();
  bool FireEvent(const AnimEvent& e);
  bool FireEntryEvents();
  bool FireEvents(double from, double to);
  bool TakeTransitions(int& switches);
  bool PlayClips(float deltaTime);
  void TakeBackIK();
  void ApplyPose();
  const std::vector<Ref<GameObject>>& TrackTargets();  // the current state's, one per track
  void CaptureFadeFrom();
  void SolveIK();

  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// Makes the animator known to scene files.
void RegisterAnimComponents();

}  // namespace engine
