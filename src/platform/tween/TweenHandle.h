// Handles to running tweens and tween sequences: fluent settings, callbacks, kill and complete.
// A handle stays safe after its tween ended; it then reads inactive and ignores every call.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/engine/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenId.h"

namespace scrap {

class TweenManager;
namespace tween_detail {
struct TweenRecord;
}

/// What a looping tween does at the end of each cycle: start over, or play back (yoyo).
enum class LoopType { Restart, Yoyo };

using TweenCallback = std::function<void()>;

/// The operations every tween and sequence handle offers.
class TweenHandle {
 public:
  TweenHandle() = default;

  /// True until the tween completes, is killed or its target is destroyed.
  bool IsActive() const;
  /// Active and not paused.
  bool IsPlaying() const;
  /// Stops the tween. With complete, it first jumps to its end state and fires OnComplete;
  /// OnKill fires either way. Ignored for a tween inside a sequence (kill the sequence).
  void Kill(bool complete = false);
  /// Jumps to the end state (the final loop's end; for endless loops the end of the current
  /// cycle), fires OnComplete and OnKill, and ends the tween.
  void Complete();
  void Pause();
  void Play();
  /// Length of one cycle in seconds, without delay.
  float Duration() const;
  /// Seconds advanced so far, delay included.
  float Elapsed() const;

  bool operator==(const TweenHandle& other) const {
    return index_ == other.index_ && generation_ == other.generation_ && manager_ == other.manager_;
  }

 protected:
  friend class TweenManager;
  TweenHandle(TweenManager* manager, uint32_t index, uint32_t generation);
  tween_detail::TweenRecord* Record() const;
  static tween_detail::TweenRecord* RecordOf(const TweenHandle& h) { return h.Record(); }
  static uint32_t IndexOf(const TweenHandle& h) { return h.index_; }
  static TweenManager* ManagerOf(const TweenHandle& h) { return h.manager_.Get(); }

  void DoSetEase(Ease ease);
  void DoSetDelay(float seconds);
  void DoSetLoops(int count, LoopType type);
  void DoSetId(TweenId id);
  void DoSetCallback(int which, TweenCallback callback);

  Ref<TweenManager> manager_;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

/// Fluent setters shared by Tween and TweenSequence; each returns the handle itself.
template <class Self>
class TweenSettings : public TweenHandle {
 public:
  using TweenHandle::TweenHandle;
  /// Shape of the progress; default OutQuad for tweens, Linear for sequences.
  Self& SetEase(Ease ease) {
    DoSetEase(ease);
    return self();
  }
  /// Seconds of game time before the tween starts (its start value is read then).
  Self& SetDelay(float seconds) {
    DoSetDelay(seconds);
    return self();
  }
  /// Number of cycles, -1 for endless. Yoyo plays every second cycle backwards.
  Self& SetLoops(int count, LoopType type = LoopType::Restart) {
    DoSetLoops(count, type);
    return self();
  }
  /// Tag for Tweens::KillId and Tweens::IsTweeningId.
  Self& SetId(TweenId id) {
    DoSetId(id);
    return self();
  }
  /// Once, when the tween leaves its delay and reads its start value.
  Self& OnStart(TweenCallback f) {
    DoSetCallback(kOnStart, std::move(f));
    return self();
  }
  /// After every frame's change of the value.
  Self& OnUpdate(TweenCallback f) {
    DoSetCallback(kOnUpdate, std::move(f));
    return self();
  }
  /// At the end of every cycle.
  Self& OnStepComplete(TweenCallback f) {
    DoSetCallback(kOnStepComplete, std::move(f));
    return self();
  }
  /// When the tween reaches its end (never for endless loops unless completed by hand).
  Self& OnComplete(TweenCallback f) {
    DoSetCallback(kOnComplete, std::move(f));
    return self();
  }
  /// Whenever the tween ends by completing or being killed (not when its target is destroyed:
  /// then it stops silently).
  Self& OnKill(TweenCallback f) {
    DoSetCallback(kOnKill, std::move(f));
    return self();
  }

  enum : int { kOnStart, kOnUpdate, kOnStepComplete, kOnComplete, kOnKill };

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

/// Handle to one tween of one value.
class Tween : public TweenSettings<Tween> {
 public:
  Tween() = default;
  /// The end value is an offset from the start value.
  Tween& SetRelative(bool relative = true);

 private:
  friend class TweenManager;
  Tween(TweenManager* m, uint32_t index, uint32_t generation)
      : TweenSettings(m, index, generation) {}
};

/// Handle to a sequence: tweens placed on one timeline and played as one. A tween added to a
/// sequence no longer runs on its own; configure it before adding it.
class TweenSequence : public TweenSettings<TweenSequence> {
 public:
  TweenSequence() = default;
  /// Places the tween at the end of the timeline.
  TweenSequence& Append(const Tween& tween);
  /// Places the tween at the start of the last thing added (tween, interval or callback).
  TweenSequence& Join(const Tween& tween);
  /// Places the tween at the given time from the sequence's start.
  TweenSequence& Insert(float at, const Tween& tween);
  /// Adds a pause at the end of the timeline.
  TweenSequence& AppendInterval(float seconds);
  /// Adds a pause at the start, moving everything placed so far.
  TweenSequence& PrependInterval(float seconds);
  /// Calls back when the timeline reaches its current end.
  TweenSequence& AppendCallback(TweenCallback callback);
  /// Calls back when the timeline passes the given time.
  TweenSequence& InsertCallback(float at, TweenCallback callback);
  /// The sequence stops silently once this object is destroyed (by default it follows the
  /// target of the first tween added), and Tweens::Kill(target) finds it.
  TweenSequence& SetTarget(Object* target);

 private:
  friend class TweenManager;
  TweenSequence(TweenManager* m, uint32_t index, uint32_t generation)
      : TweenSettings(m, index, generation) {}
  void Place(const Tween& tween, float at);
};

}  // namespace scrap
