// Plays an animator controller on an object's hierarchy: parameters, states, transitions with
// cross-fades, keyframed poses and animation events.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace scrap {

class Transform;

/// Advanced once a frame in the animation phase (scaled game time × speed), headless too.
/// Curve paths and parameter names are resolved when the object wakes, so a frame allocates
/// nothing. Enabling the object starts over from the default state and parameter defaults
/// (a pooled zombie comes back idle). Root motion is off: the object's own pose is only moved
/// by a curve on the path "".
class Animator : public Component {
 public:
  /// Playback speed (1 normal); a negative speed plays nothing.
  float speed = 1;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }
  /// Replaces the controller and binds its curves to this hierarchy.
  void SetController(std::shared_ptr<const AnimatorController> controller);

  // Parameters by name: an unknown name is ignored (one log line per name and animator).
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  /// The index of a parameter for the calls below; -1 when the controller has none so named.
  int ParameterId(std::string_view name) const;
  void SetParameter(int id, float value);
  float GetParameter(int id) const;
  // Parameters by index, for a caller that sets one every frame: an id of -1 is ignored.
  void SetBool(int id, bool value) { SetParameter(id, value ? 1.0f : 0.0f); }
  void SetFloat(int id, float value) { SetParameter(id, value); }
  void SetTrigger(int id) { SetParameter(id, 1.0f); }

  /// The state playing (the source while a cross-fade runs); empty without a controller.
  std::string_view CurrentStateName() const;
  /// Of the current state: 0..1 over each pass of its clip, growing past 1.
  float NormalizedTime() const;
  bool IsInTransition() const;
  /// The state being faded to, empty when no transition runs.
  std::string_view NextStateName() const;
  /// Weight of the state faded to (0 at the start of a cross-fade, 1 at its end).
  float TransitionWeight() const;
  /// Jumps to a state (no cross-fade) at a normalized time.
  void Play(std::string_view state, float normalizedTime = 0);

  /// Advances by deltaTime seconds of game time (the animation phase calls this).
  void Advance(float deltaTime);
  /// Writes the pose of the current moment again (after a jump or a rebind).
  void Evaluate();

 private:
  struct Playing {
    int state = -1;
    double time = 0;     // seconds since the state began, in clip time
    bool begun = false;  // events at time 0 fire on the first advance
  };
  struct Target {
    Ref<Transform> transform;  // a bone may be destroyed (a limb torn off)
    Vector3 restPosition{0}, restScale{1};
    Quaternion restRotation{1, 0, 0, 0};
  };
  struct Pose {
    Vector3 position, scale;
    Quaternion rotation;
  };

  void Bind();
  void Reset();
  int Find(std::string_view name) const;  // logs unknown names
  double Normalized(const Playing& p) const;
  void AdvanceState(Playing& p, double clipDelta);
  void FireEvents(const Playing& p, double from, double to);
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool ExitTimeReached(const AnimatorTransition& t, double from, double to) const;
  void Begin(const AnimatorTransition& t);
  void CheckTransitions(double fromNormalized, double toNormalized);
  void SamplePose(const Playing& p, std::vector<Pose>& out) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<float> values_;
  std::vector<Target> targets_;
  std::vector<int> curveTargets_;  // per state, per curve of its clip: index into targets_
  std::vector<int> stateCurveOffset_;
  std::vector<Pose> poseA_, poseB_;
  mutable std::vector<std::string> warned_;  // unknown names already logged
  Playing current_, next_;
  int transition_ = -1;  // running transition, -1 none
  double fade_ = 0;      // seconds into the cross-fade
  bool bound_ = false;
};

}  // namespace scrap
