/*
 * Every operation on a handle looks its record up again by index and generation, so once the tween
 * has ended the lookup gives null and the call does nothing or reads as zero or false. Settings go
 * straight into the record, while ending a tween is left to the manager. A sequence is laid out as
 * timed items with two cursors: seqDuration, the end of the timeline, and lastAt, where the latest
 * addition starts. The layout can change only until the sequence starts.
 */
#include "platform/tween/TweenHandle.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenRecord.h"

namespace scrap {

using namespace tween_detail;

TweenHandle::TweenHandle(TweenManager* manager, uint32_t index, uint32_t generation)
    : manager_(manager), index_(index), generation_(generation) {}

TweenRecord* TweenHandle::Record() const {
  TweenManager* m = manager_.Get();
  return m ? m->Resolve(index_, generation_) : nullptr;
}

bool TweenHandle::IsActive() const {
  return Record() != nullptr;
}

bool TweenHandle::IsPlaying() const {
  TweenRecord* r = Record();
  if (!r || r->paused) return false;
  // A nested tween keeps its own paused flag, but a paused sequence holds it still as well.
  return r->parent == kNone || !manager_->At(r->parent).paused;
}

void TweenHandle::Kill(bool complete) {
  TweenRecord* r = Record();
  if (!r) return;
  if (r->parent != kNone) {
    Log::Warning("Tween: a tween inside a sequence ends with its sequence; kill the sequence");
    return;
  }
  manager_->End(index_, complete, false);
}

// Goes through Kill, so a tween inside a sequence is refused here too.
void TweenHandle::Complete() {
  Kill(true);
}

void TweenHandle::Pause() {
  if (TweenRecord* r = Record()) r->paused = true;
}

void TweenHandle::Play() {
  if (TweenRecord* r = Record()) r->paused = false;
}

float TweenHandle::Duration() const {
  TweenRecord* r = Record();
  if (!r) return 0;
  return r->isSequence ? static_cast<float>(r->seqDuration) : r->duration;
}

float TweenHandle::Elapsed() const {
  TweenRecord* r = Record();
  return r ? static_cast<float>(r->elapsed) : 0.0f;
}

void TweenHandle::DoSetEase(Ease ease) {
  if (TweenRecord* r = Record()) r->ease = ease;
}

void TweenHandle::DoSetDelay(float seconds) {
  TweenRecord* r = Record();
  if (!r) return;
  // A sequence has already counted the delay of a nested tween in its span, so a later change
  // would put the timeline out of step.
  if (r->parent != kNone || r->started) {
    Log::Warning("Tween: SetDelay ignored on a tween that started or sits in a sequence");
    return;
  }
  r->delay = SafeSeconds(seconds);
}

void TweenHandle::DoSetLoops(int count, LoopType type) {
  TweenRecord* r = Record();
  if (!r) return;
  if (r->parent != kNone) {
    Log::Warning("Tween: SetLoops ignored on a tween inside a sequence; set it before adding");
    return;
  }
  // Any negative count becomes -1 and zero becomes 1: -5 gives -1, 0 gives 1, 3 stays 3.
  r->loops = count < 0 ? -1 : std::max(count, 1);
  r->loopType = type;
}

void TweenHandle::DoSetId(TweenId id) {
  if (TweenRecord* r = Record()) r->id = id;
}

void TweenHandle::DoSetCallback(int which, TweenCallback callback) {
  if (TweenRecord* r = Record()) r->callbacks[which] = std::move(callback);
}

Tween& Tween::SetRelative(bool relative) {
  TweenRecord* r = Record();
  if (r && !r->started) r->relative = relative;
  return *this;
}

void TweenSequence::Place(const Tween& tween, float at) {
  TweenRecord* s = Record();
  if (!s) return;
  if (s->started) {
    Log::Error("TweenSequence: cannot add to a sequence that has started");
    return;
  }
  TweenRecord* child = RecordOf(tween);
  // A tween of another manager is refused too, since the item stores a bare index that means
  // something only within one manager.
  if (!child || ManagerOf(tween) != manager_.Get()) {
    Log::Warning("TweenSequence: the tween to add has already ended");
    return;
  }
  if (child->isSequence) {
    Log::Error("TweenSequence: sequences cannot be nested; add their tweens instead");
    return;
  }
  if (child->parent != kNone || child->started) {
    Log::Error("TweenSequence: the tween already sits in a sequence or has started");
    return;
  }
  SequenceItem item;
  item.tween = IndexOf(tween);
  item.at = SafeSeconds(at);
  // An endless tween counts as one cycle, which keeps the timeline finite. The delay counts once:
  // delay 0.5, duration 2 and 3 loops span 6.5, so placed at 1 it stretches a shorter timeline to
  // 7.5.
  int loops = child->loops < 0 ? 1 : child->loops;
  item.span = double(child->delay) + double(child->duration) * loops;
  s->seqDuration = std::max(s->seqDuration, item.at + item.span);
  s->lastAt = item.at;
  s->items.push_back(std::move(item));
  manager_->Nest(index_, IndexOf(tween));
}

TweenSequence& TweenSequence::Append(const Tween& tween) {
  if (TweenRecord* s = Record()) Place(tween, s->seqDuration);
  return *this;
}

// After appending 2 s and then 1 s, lastAt is 2, so the joined tween starts with the second one.
// After AppendInterval it starts with the pause.
TweenSequence& TweenSequence::Join(const Tween& tween) {
  if (TweenRecord* s = Record()) Place(tween, s->lastAt);
  return *this;
}

TweenSequence& TweenSequence::Insert(float at, const Tween& tween) {
  Place(tween, at);
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
  TweenRecord* s = Record();
  if (s && !s->started) {
    s->lastAt = s->seqDuration;
    s->seqDuration += SafeSeconds(seconds);
  }
  return *this;
}

TweenSequence& TweenSequence::PrependInterval(float seconds) {
  TweenRecord* s = Record();
  if (!s || s->started) return *this;
  double d = SafeSeconds(seconds);
  // The cursors shift with the items, so a later Join still lines up: with d = 1, items at 0 and 2
  // move to 1 and 3, and lastAt goes from 2 to 3.
  for (SequenceItem& item : s->items) item.at += d;
  s->lastAt += d;
  s->seqDuration += d;
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(TweenCallback callback) {
  TweenRecord* s = Record();
  if (s) InsertCallback(s->seqDuration, std::move(callback));
  return *this;
}

TweenSequence& TweenSequence::InsertCallback(float at, TweenCallback callback) {
  TweenRecord* s = Record();
  if (!s || s->started) return *this;
  SequenceItem item;
  item.at = SafeSeconds(at);
  item.callback = std::move(callback);
  // A callback takes no time itself, but one past the end extends the timeline: at 5 in a 3 s
  // sequence, the next Append starts at 5.
  s->seqDuration = std::max(s->seqDuration, item.at);
  s->lastAt = item.at;
  s->items.push_back(std::move(item));
  return *this;
}

TweenSequence& TweenSequence::SetTarget(Object* target) {
  // Unlike the layout calls, this is accepted after the start as well.
  if (TweenRecord* s = Record()) {
    s->target = target;
    s->hasTarget = target != nullptr;
  }
  return *this;
}

}  // namespace scrap
