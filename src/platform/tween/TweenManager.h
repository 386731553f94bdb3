// The scene subsystem that owns and advances every tween and sequence, in scaled game time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Subsystem.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenId.h"

namespace scrap {

class Scene;

/// Advances tweens once per frame in OnTweens (after the frame's sequences, before
/// animators). Records are pooled: advancing allocates nothing, only creating may. A tween
/// created during a frame first moves in the next frame, so its elapsed time is exactly the
/// game time since it was created. Game code normally reaches it through the Tweens facade.
class TweenManager : public Subsystem, public Object {
 public:
  explicit TweenManager(Scene& scene);
  ~TweenManager() override;

  void OnTweens(float deltaTime) override;
  void OnSceneShutdown() override;

  /// Is a tween (or a sequence with a tween) on this target still running?
  bool IsTweening(const Object* target) const;
  bool IsTweeningId(const TweenId& id) const;
  /// Kills the tweens on this target (and the sequences holding a tween on it); with
  /// complete they first jump to their end. Returns how many were killed.
  int Kill(const Object* target, bool complete = false);
  int KillId(const TweenId& id, bool complete = false);
  int KillAll(bool complete = false);
  /// Running tweens and sequences, not counting the tweens inside sequences.
  int ActiveCount() const;

  // Internal plumbing for the facade and the handles.
  tween_detail::TweenRecord* Allocate(uint32_t& index);
  Tween MakeTween(uint32_t index);
  TweenSequence MakeSequence(uint32_t index);
  tween_detail::TweenRecord* Resolve(uint32_t index, uint32_t generation) const;
  tween_detail::TweenRecord& At(uint32_t index) const;
  uint64_t CurrentFrame() const;
  /// Ends a record: optionally completes it, then fires OnKill (unless silent).
  void End(uint32_t index, bool complete, bool silent);
  void Nest(uint32_t sequence, uint32_t child);

 private:
  void Advance(uint32_t index, double dt);
  void AdvanceTweener(uint32_t index, double dt);
  void AdvanceSequence(uint32_t index, double dt);
  void Startup(tween_detail::TweenRecord& r);
  void Apply(tween_detail::TweenRecord& r, float progress);
  /// Value position in [0, 1] of a tweener at time t after its delay (loops folded in).
  static float Position(const tween_detail::TweenRecord& r, double t, int64_t* cycle,
                        bool* finished);
  static float FinalPosition(const tween_detail::TweenRecord& r);
  void ChildGoto(tween_detail::TweenRecord& child, double local, bool atEnd, bool forward,
                 bool callbacks);
  /// Moves a sequence's timeline from its position to pos; false if the sequence ended.
  bool MoveSequence(uint32_t index, double pos, bool callbacks);
  double SequencePos(const tween_detail::TweenRecord& r, double local) const;
  bool Fire(uint32_t index, int which);
  bool Alive(uint32_t index, uint32_t generation) const;
  void Free(uint32_t index);
  void Compact();
  bool Matches(const tween_detail::TweenRecord& r, const Object* target) const;

  Scene& scene_;
  std::vector<std::unique_ptr<tween_detail::TweenRecord[]>> chunks_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> active_;
  bool updating_ = false;
  bool dirty_ = false;  // active_ holds dead or nested entries
};

}  // namespace scrap
