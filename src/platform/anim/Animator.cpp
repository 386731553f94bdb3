/*
 * Runs a state machine over keyframed clips and writes the resulting pose to the transforms below
 * its object. Bind resolves curve paths to transforms and records their rest pose, and Reset puts
 * parameters and playback back to the controller's defaults; both must have run before a pose can
 * be evaluated. Each Advance moves the current state, and the fade target if there is one, firing
 * the events passed on the way. It then either progresses the fade or looks for a new transition,
 * and finally Evaluate samples, blends and applies the pose.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationEventReceiver.h"
#include "platform/anim/AnimatorSystem.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Animator);

namespace {
// Whole passes of a repeating mark at `mark` (0..1 of a pass) within (from, to].
double Crossings(double from, double to, double mark) {
  // The interval excludes from and includes to, so a mark landing exactly on a frame boundary
  // counts once over two steps. For mark 0.5, going from 0.9 to 3.1 gives floor(2.6) - floor(0.4)
  // = 2, the passes at 1.5 and 2.5.
  return std::floor(to - mark) - std::floor(from - mark);
}
// Serves as clip seconds in AdvanceState and as normalized time in Advance. Being just below 0, it
// puts a mark at 0 inside the first step.
constexpr double kBeforeStart = -1e-9;  // the start of a state counts as passed by its first step
}  // namespace

void Animator::Load(ContentReader& reader) {
  Component::Load(reader);
  std::string path;
  if (reader.Read("controller", path)) {
    try {
      controller_ = AnimatorController::Load(path);
    } catch (const ContentError& e) {
      // Reports a broken controller file as a fault of the field that names it, keeping the inner
      // message.
      reader.Fail("controller \"" + path + "\": " + e.what());
    }
  }
  reader.Read("speed", speed);
}

void Animator::Awake() {
  if (!bound_) Bind();
}

void Animator::OnEnable() {
  // Binding happens once, not on each enable, so the rest pose is not overwritten by whatever pose
  // the last run left on the bones.
  if (!bound_) Bind();
  Reset();
  // Shows the default state's first pose at once, without waiting for the first Advance.
  Evaluate();
  AnimatorSystem::Of(gameObject()->GetScene())->Add(this);
}

void Animator::OnDisable() {
  if (auto* s = gameObject()->GetScene()->GetSubsystem<AnimatorSystem>()) s->Remove(this);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  Bind();
  // Parameter values and state indices belong to the old controller, so they are rebuilt before
  // Evaluate uses them.
  Reset();
  Evaluate();
}

void Animator::Bind() {
  bound_ = true;
  targets_.clear();
  curveTargets_.clear();
  stateCurveOffset_.clear();
  if (!controller_) return;
  for (const AnimatorState& s : controller_->states) {
    // Curve targets of all states lie in one flat list. If state 0 has three curves, state 1
    // starts at offset 3 and its curve 2 is entry 5.
    stateCurveOffset_.push_back(static_cast<int>(curveTargets_.size()));
    for (const ClipCurve& c : s.clip->curves) {
      Transform* t = c.path.empty() ? transform() : transform()->Find(c.path);
      if (!t) {
        Log::Warning("Animator on \"" + gameObject()->Name() + "\": clip \"" + s.clip->file +
                     "\" animates \"" + c.path + "\", which this object does not have");
        // The placeholder keeps the list aligned with the clip's curves; SamplePose skips it.
        curveTargets_.push_back(-1);
        continue;
      }
      int index = -1;
      for (size_t i = 0; i < targets_.size(); ++i) {
        // Curves on the same transform share one target, so its position, rotation and scale end
        // up in a single pose.
        if (targets_[i].transform.Get() == t) index = static_cast<int>(i);
      }
      if (index < 0) {
        index = static_cast<int>(targets_.size());
        Target target;
        target.transform.Reset(t);
        target.restPosition = t->LocalPosition();
        target.restScale = t->LocalScale();
        target.restRotation = t->LocalRotation();
        targets_.push_back(target);
      }
      curveTargets_.push_back(index);
    }
  }
  // Sized here so that SamplePose can write by index without allocating during a frame.
  poseA_.resize(targets_.size());
  poseB_.resize(targets_.size());
}

void Animator::Reset() {
  values_.clear();
  transition_ = -1;
  fade_ = 0;
  next_ = {};
  current_ = {};
  if (!controller_) return;
  // One value per parameter in the controller's order, which lets conditions index values_
  // directly by parameter.
  for (const AnimatorParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
  current_.state = controller_->defaultState;
}

int Animator::ParameterId(std::string_view name) const {
  return controller_ ? controller_->ParameterIndex(name) : -1;
}

int Animator::Find(std::string_view name) const {
  int id = ParameterId(name);
  if (id >= 0) return id;
  // Remembering the name limits the log to one line even when a caller asks for it every frame.
  for (const std::string& w : warned_) {
    if (w == name) return -1;
  }
  warned_.emplace_back(name);
  Log::Warning("Animator on \"" + gameObject()->Name() + "\": no parameter \"" + std::string(name) +
               "\"");
  return -1;
}

void Animator::SetParameter(int id, float value) {
  // An unknown id is dropped here, so the setters by name can pass on Find's -1 unchecked.
  if (id >= 0 && static_cast<size_t>(id) < values_.size()) values_[static_cast<size_t>(id)] = value;
}

float Animator::GetParameter(int id) const {
  return id >= 0 && static_cast<size_t>(id) < values_.size() ? values_[static_cast<size_t>(id)] : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  SetParameter(Find(name), value ? 1.0f : 0.0f);
}
bool Animator::GetBool(std::string_view name) const {
  return GetParameter(Find(name)) != 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  SetParameter(Find(name), value);
}
float Animator::GetFloat(std::string_view name) const {
  return GetParameter(Find(name));
}
void Animator::SetInteger(std::string_view name, int value) {
  // All parameter types share float storage, so integers are exact only up to 16777216 in
  // magnitude.
  SetParameter(Find(name), static_cast<float>(value));
}
int Animator::GetInteger(std::string_view name) const {
  return static_cast<int>(GetParameter(Find(name)));
}
void Animator::SetTrigger(std::string_view name) {
  SetParameter(Find(name), 1.0f);
}
void Animator::ResetTrigger(std::string_view name) {
  SetParameter(Find(name), 0.0f);
}

std::string_view Animator::CurrentStateName() const {
  if (!controller_ || current_.state < 0) return {};
  return controller_->states[static_cast<size_t>(current_.state)].name;
}

std::string_view Animator::NextStateName() const {
  if (!controller_ || transition_ < 0) return {};
  return controller_->states[static_cast<size_t>(next_.state)].name;
}

float Animator::NormalizedTime() const {
  return current_.state < 0 ? 0.0f : static_cast<float>(Normalized(current_));
}

bool Animator::IsInTransition() const {
  return transition_ >= 0;
}

float Animator::TransitionWeight() const {
  if (transition_ < 0) return 0;
  float d = controller_->transitions[static_cast<size_t>(transition_)].duration;
  // A fade 0.05 s into a duration of 0.2 s has weight 0.25. The division is skipped for a zero
  // duration.
  return d > 0 ? static_cast<float>(std::min(1.0, fade_ / d)) : 1.0f;
}

void Animator::Play(std::string_view state, float normalizedTime) {
  if (!controller_) return;
  int s = controller_->StateIndex(state);
  if (s < 0) {
    Log::Warning("Animator on \"" + gameObject()->Name() + "\": no state \"" + std::string(state) +
                 "\"");
    return;
  }
  current_.state = s;
  current_.time = static_cast<double>(normalizedTime) *
                  controller_->states[static_cast<size_t>(s)].clip->length;
  // A jump into the middle counts as already begun, so events at time 0 do not fire; a jump to 0
  // leaves them for the next advance.
  current_.begun = normalizedTime > 0;
  transition_ = -1;
  fade_ = 0;
  Evaluate();
}

// Not wrapped: 2.5 s into a clip of 1 s is 2.5, meaning the third pass is half done. Exit times of
// 1 and above rely on this.
double Animator::Normalized(const Playing& p) const {
  return p.time / controller_->states[static_cast<size_t>(p.state)].clip->length;
}

void Animator::FireEvents(const Playing& p, double from, double to) {
  const AnimationClip& clip = *controller_->states[static_cast<size_t>(p.state)].clip;
  if (clip.events.empty()) return;
  double L = clip.length;
  double nf = from / L, nt = to / L;
  for (const AnimationEvent& e : clip.events) {
    double mark = e.time / L;
    int count;
    // One long step can pass a mark several times, and the event then fires that many times.
    // Without the clamp to 0, a first step from just below 0 would also count a mark at 1, since
    // floor(-1 - tiny) is -2.
    if (clip.loop) {
      // Only a mark at 0 is passed by the state's start; one at the end comes with each pass.
      count = static_cast<int>(Crossings(mark > 0 ? std::max(nf, 0.0) : nf, nt, mark));
    } else {
      // Time keeps growing after a clip that does not loop has ended, but its marks are not
      // repeated, so each is passed once.
      count = nf < mark && mark <= nt ? 1 : 0;
    }
    for (int i = 0; i < count; ++i) {
      const auto& components = gameObject()->Components();
      for (size_t c = 0; c < components.size(); ++c) {
        // The receiver interface is not derived from Component, so it takes a dynamic cast to find
        // it. Each receiver on the object gets the event.
        if (auto* r = dynamic_cast<AnimationEventReceiver*>(components[c].get()))
          r->OnAnimationEvent(e.function);
        // A handler that switched the animator off (a ragdoll, a despawn) ends its frame.
        if (!IsActiveAndEnabled() || p.state < 0) return;
      }
    }
  }
}

void Animator::AdvanceState(Playing& p, double clipDelta) {
  double from = p.begun ? p.time : kBeforeStart;
  p.begun = true;
  p.time += clipDelta;
  FireEvents(p, from, p.time);
}

// Conditions are joined by "and", so a transition without conditions holds as soon as its exit
// time allows.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    float v = values_[static_cast<size_t>(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = v != 0;
        break;
      case ConditionMode::IfNot:
        ok = v == 0;
        break;
      case ConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case ConditionMode::Less:
        ok = v < c.threshold;
        break;
      case ConditionMode::Equals:
        // Both sides are truncated to whole numbers, so a value of 2.7 equals a threshold of 2.
        ok = static_cast<int>(v) == static_cast<int>(c.threshold);
        break;
      case ConditionMode::NotEqual:
        ok = static_cast<int>(v) != static_cast<int>(c.threshold);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::ExitTimeReached(const AnimatorTransition& t, double from, double to) const {
  if (!t.hasExitTime) return true;
  double e = t.exitTime;
  // From one pass on, the mark is reached once and stays reached; below one pass it comes
  // round again in every pass of the state.
  if (e >= 1) return to >= e;
  // With an exit time of 0.75, a step from 1.7 to 1.8 passes the mark in the second pass, while a
  // step from 1.8 to 1.9 does not. If the conditions fail on the passing step, the transition
  // waits for the next pass.
  return Crossings(from, to, e) > 0;
}

void Animator::Begin(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions) {
    if (controller_->parameters[static_cast<size_t>(c.parameter)].type ==
        AnimatorParameterType::Trigger)
      values_[static_cast<size_t>(c.parameter)] = 0;  // a trigger is spent by what it fires
  }
  Playing target;
  target.state = t.to;
  if (t.duration <= 0) {
    // An instant switch leaves the new state unbegun: its first pose is shown this frame, and its
    // events at time 0 fire on the next advance.
    current_ = target;
    transition_ = -1;
    return;
  }
  next_ = target;
  fade_ = 0;
  // The index comes from the address, so t must refer to an element of the controller's own list,
  // not to a copy.
  transition_ = static_cast<int>(&t - controller_->transitions.data());
}

void Animator::CheckTransitions(double from, double to) {
  // Transitions from any state come first, then those of the current state, in file order.
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimatorTransition& t : controller_->transitions) {
      bool any = t.from == AnimatorTransition::kAnyState;
      if (pass == 0 ? !any : t.from != current_.state) continue;
      // Without a trigger, a condition that stays true would restart the current state again and
      // again. A trigger is spent when it fires, so it may restart the state on purpose.
      if (any && t.to == current_.state && !t.usesTrigger) continue;
      if (!ExitTimeReached(t, from, to) || !ConditionsHold(t)) continue;
      Begin(t);
      return;
    }
  }
}

void Animator::Advance(float deltaTime) {
  if (!controller_ || current_.state < 0) return;
  // Clamping at 0 means a negative speed holds the pose instead of playing backwards.
  double d = std::max(0.0, static_cast<double>(deltaTime) * static_cast<double>(speed));
  const auto& states = controller_->states;
  // Taken before the state advances, because exit times are tested against the interval this step
  // covers.
  double from = current_.begun ? Normalized(current_) : kBeforeStart;
  AdvanceState(current_, d * states[static_cast<size_t>(current_.state)].speed);
  // An event handler may have disabled the animator; writing a pose now would fight whatever has
  // taken over the bones.
  if (!IsActiveAndEnabled()) return;
  if (transition_ >= 0) {
    AdvanceState(next_, d * states[static_cast<size_t>(next_.state)].speed);
    if (!IsActiveAndEnabled()) return;
    fade_ += d;
    if (fade_ >= controller_->transitions[static_cast<size_t>(transition_)].duration) {
      // The target takes over with the time it gathered during the fade, so its clip continues
      // without a jump.
      current_ = next_;
      next_ = {};
      transition_ = -1;
      fade_ = 0;
    }
  } else {
    // Reached only when no fade was running, so a cross-fade is not interrupted by another
    // transition.
    CheckTransitions(from, Normalized(current_));
  }
  Evaluate();
}

void Animator::SamplePose(const Playing& p, std::vector<Pose>& out) const {
  // Starting from the rest pose means a property this state does not animate returns to rest
  // rather than keeping the value of the previous state.
  for (size_t i = 0; i < targets_.size(); ++i)
    out[i] = {targets_[i].restPosition, targets_[i].restScale, targets_[i].restRotation};
  const AnimationClip& clip = *controller_->states[static_cast<size_t>(p.state)].clip;
  double L = clip.length;
  // At 2.5 s, a looping clip of 1 s is sampled at 0.5 and one that does not loop is held at its
  // end.
  float t = static_cast<float>(clip.loop ? std::fmod(p.time, L) : std::min(p.time, L));
  const int* bind = curveTargets_.data() + stateCurveOffset_[static_cast<size_t>(p.state)];
  for (size_t c = 0; c < clip.curves.size(); ++c) {
    if (bind[c] < 0) continue;
    Pose& pose = out[static_cast<size_t>(bind[c])];
    const ClipCurve& curve = clip.curves[c];
    switch (curve.property) {
      case CurveProperty::Position:
        pose.position = curve.SampleVector(t);
        break;
      case CurveProperty::Scale:
        pose.scale = curve.SampleVector(t);
        break;
      case CurveProperty::Rotation:
        pose.rotation = curve.SampleRotation(t);
        break;
    }
  }
}

void Animator::Evaluate() {
  if (!controller_ || current_.state < 0 || targets_.empty()) return;
  SamplePose(current_, poseA_);
  if (transition_ >= 0) {
    SamplePose(next_, poseB_);
    // Weight 0 is the current state's pose and 1 the target's. The blend is done in poseA_, so the
    // loop below applies the same buffer with or without a fade.
    float w = TransitionWeight();
    for (size_t i = 0; i < poseA_.size(); ++i) {
      poseA_[i].position = glm::mix(poseA_[i].position, poseB_[i].position, w);
      poseA_[i].scale = glm::mix(poseA_[i].scale, poseB_[i].scale, w);
      poseA_[i].rotation = glm::slerp(poseA_[i].rotation, poseB_[i].rotation, w);
    }
  }
  for (size_t i = 0; i < targets_.size(); ++i) {
    Transform* t = targets_[i].transform.Get();
    // The bone was destroyed after binding; its slot stays so that the indices in curveTargets_
    // remain valid.
    if (!t) continue;
    t->SetLocalPose(poseA_[i].position, poseA_[i].rotation);
    if (t->LocalScale() != poseA_[i].scale) t->SetLocalScale(poseA_[i].scale);
  }
}

}  // namespace scrap
