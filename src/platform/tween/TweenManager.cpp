/*
 * Runs tweens and sequences from a pool of records addressed by index and generation. OnTweens
 * walks active_ once a frame and passes each running top-level record to Advance, which turns
 * elapsed time into a progress that Apply eases and Write stores in a Transform or a custom
 * setter. A sequence moves a playhead with MoveSequence, which drives its nested tweens through
 * ChildGoto. Callbacks can kill or create tweens at almost any step, so methods recheck that a
 * record is alive after each call. End only marks records dead; Compact later returns them to the
 * pool, outside the update loop.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenCurves.h"
#include "platform/tween/TweenRecord.h"

namespace scrap {

using namespace tween_detail;

namespace {

// Chunks hold a power of two records, so At can split an index with a shift and a mask.
constexpr uint32_t kChunkShift = 8;
constexpr uint32_t kChunkSize = 1u << kChunkShift;
// More cycles than this in one frame (a tiny looping sequence after a long hitch) are skipped
// without their callbacks, so one frame never spins.
constexpr int64_t kMaxCyclesPerFrame = 64;

// Indexes into TweenRecord::callbacks, taken from the handle's settings type so that storing and
// firing agree on the slot.
constexpr int kOnStart = TweenSettings<Tween>::kOnStart;
constexpr int kOnUpdate = TweenSettings<Tween>::kOnUpdate;
constexpr int kOnStepComplete = TweenSettings<Tween>::kOnStepComplete;
constexpr int kOnComplete = TweenSettings<Tween>::kOnComplete;
constexpr int kOnKill = TweenSettings<Tween>::kOnKill;

// Calls a stored callback. It is moved out for the call, so a callback that replaces itself
// through its handle does not destroy the function that is running; it goes back unless
// replaced.
// Marks a record dead and turns its generation, so every handle to it reads inactive.
// Generation 0 means "no tween" and is skipped when the counter wraps.
void Retire(TweenRecord& r) {
  r.state = State::Dead;
  if (++r.generation == 0) r.generation = 1;
}

// The slot is empty while its callback runs, so firing the same slot again from inside the call
// does nothing. The slot must outlive the call, which holds because records are not freed while
// callbacks run.
void Invoke(TweenCallback& slot) {
  if (!slot) return;
  TweenCallback running;
  running.swap(slot);
  running();
  if (!slot) slot.swap(running);
}

Transform* TargetTransform(const TweenRecord& r) {
  return static_cast<Transform*>(r.target.Get());
}

// Apply asks this to decide whether a punch or shake offset is composed as a rotation or added to
// the value.
bool IsRotation(Property p) {
  return p == Property::Rotation || p == Property::LocalRotation;
}

// The record keeps quaternions as (x, y, z, w) while this constructor takes w first, so the order
// changes here and back in FromQuat.
Quaternion ToQuat(const glm::dvec4& v) {
  return Quaternion(static_cast<float>(v.w), static_cast<float>(v.x), static_cast<float>(v.y),
                    static_cast<float>(v.z));
}
glm::dvec4 FromQuat(const Quaternion& q) {
  return {q.x, q.y, q.z, q.w};
}

// Per-axis difference folded into [-180, 180): the shortest way round for each angle.
double ShortestDelta(double from, double to) {
  // fmod leaves a value strictly between -360 and 360, so one correction is enough. From 350 to 10
  // gives -340, then 20; from 0 to 180 gives exactly -180.
  double d = std::fmod(to - from, 360.0);
  if (d >= 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

// Samples the current value, which becomes the tween's start. Every property but Custom
// dereferences the target, so it must be alive here. Axis properties use only x, and a Custom
// tween without a getter starts from zero.
glm::dvec4 Read(const TweenRecord& r) {
  Transform* t = r.property == Property::Custom ? nullptr : TargetTransform(r);
  switch (r.property) {
    case Property::Custom:
      return r.getter ? r.getter() : glm::dvec4(0);
    case Property::Position:
      return glm::dvec4(Vector4(t->Position(), 0));
    case Property::LocalPosition:
      return glm::dvec4(Vector4(t->LocalPosition(), 0));
    case Property::PositionAxis:
      return {t->Position()[r.axis], 0, 0, 0};
    case Property::LocalPositionAxis:
      return {t->LocalPosition()[r.axis], 0, 0, 0};
    case Property::LocalScale:
      return glm::dvec4(Vector4(t->LocalScale(), 0));
    case Property::Rotation:
      return FromQuat(t->Rotation());
    case Property::LocalRotation:
      return FromQuat(t->LocalRotation());
  }
  return glm::dvec4(0);
}

// The counterpart of Read, with the same layout of components and the same need for a live target.
// A Custom tween without a setter is simply not written.
void Write(TweenRecord& r, const glm::dvec4& v) {
  if (r.property == Property::Custom) {
    if (r.setter) r.setter(v);
    return;
  }
  Transform* t = TargetTransform(r);
  Vector3 v3(v);
  switch (r.property) {
    case Property::Custom:
      break;
    case Property::Position:
      t->SetPosition(v3);
      break;
    case Property::LocalPosition:
      t->SetLocalPosition(v3);
      break;
    case Property::PositionAxis: {
      // The vector is read afresh on each write, so the other two axes keep whatever another tween
      // or game code has just given them.
      Vector3 p = t->Position();
      p[r.axis] = static_cast<float>(v.x);
      t->SetPosition(p);
      break;
    }
    case Property::LocalPositionAxis: {
      Vector3 p = t->LocalPosition();
      p[r.axis] = static_cast<float>(v.x);
      t->SetLocalPosition(p);
      break;
    }
    case Property::LocalScale:
      t->SetLocalScale(v3);
      break;
    case Property::Rotation:
      t->SetRotation(ToQuat(v));
      break;
    case Property::LocalRotation:
      t->SetLocalRotation(ToQuat(v));
      break;
  }
}

}  // namespace

TweenManager::TweenManager(Scene& scene) : scene_(scene) {
  active_.reserve(kChunkSize);
  free_.reserve(kChunkSize);
}

TweenManager::~TweenManager() = default;

uint64_t TweenManager::CurrentFrame() const {
  return scene_.Clock().frameCount;
}

// Index 600 is slot 88 of chunk 2. The index is not checked, so it must come from Allocate or have
// passed Resolve. Growing chunks_ moves the pointers but not the records, so a TweenRecord& stays
// valid while callbacks create more tweens.
TweenRecord& TweenManager::At(uint32_t index) const {
  return chunks_[index >> kChunkShift][index & (kChunkSize - 1)];
}

// Takes a slot from the free list, adding a chunk when the list is empty. The generation is left
// as Retire set it, so handles to the slot's former tween stay inactive.
TweenRecord* TweenManager::Allocate(uint32_t& index) {
  if (free_.empty()) {
    auto base = static_cast<uint32_t>(chunks_.size() * kChunkSize);
    chunks_.push_back(std::make_unique<TweenRecord[]>(kChunkSize));
    // Capacity for every record, so freeing never allocates.
    free_.reserve(chunks_.size() * kChunkSize);
    // Pushed in descending order, so the lowest index of the new chunk is handed out first.
    for (uint32_t i = kChunkSize; i-- > 0;) free_.push_back(base + i);
  }
  index = free_.back();
  free_.pop_back();
  TweenRecord& r = At(index);
  r.state = State::Alive;
  r.createdFrame = CurrentFrame();
  // This can move the storage of active_, so a loop that may run callbacks has to walk it by index
  // rather than by iterator.
  active_.push_back(index);
  return &r;
}

Tween TweenManager::MakeTween(uint32_t index) {
  return Tween(this, index, At(index).generation);
}

// Linear replaces the record's default OutQuad, so SequencePos passes timeline time through
// unchanged unless another ease is set.
TweenSequence TweenManager::MakeSequence(uint32_t index) {
  At(index).isSequence = true;
  At(index).ease = Ease::Linear;
  return TweenSequence(this, index, At(index).generation);
}

// The lookup for handles, which may be empty or stale: generation 0, an index beyond the pool, a
// reused slot and a dead tween all give null. Alive skips the first two checks because its callers
// already hold a valid index.
TweenRecord* TweenManager::Resolve(uint32_t index, uint32_t generation) const {
  if (generation == 0 || (index >> kChunkShift) >= chunks_.size()) return nullptr;
  TweenRecord& r = At(index);
  return r.generation == generation && r.state == State::Alive ? &r : nullptr;
}

bool TweenManager::Alive(uint32_t index, uint32_t generation) const {
  const TweenRecord& r = At(index);
  return r.generation == generation && r.state == State::Alive;
}

// Returns false if the callback ended the tween, in which case the caller must stop working on it.
// The generation is read before the call because Retire changes it.
bool TweenManager::Fire(uint32_t index, int which) {
  TweenRecord& r = At(index);
  uint32_t gen = r.generation;
  // Records are freed only between frames, so the record outlives the call even when the
  // callback kills its own tween.
  Invoke(r.callbacks[which]);
  return Alive(index, gen);
}

// Returns a record, and the nested tweens of a sequence, to the pool. The children go first
// because the item list is what records their indexes.
void TweenManager::Free(uint32_t index) {
  TweenRecord& r = At(index);
  if (r.state == State::Free) return;
  for (SequenceItem& item : r.items) {
    if (item.tween != kNone) Free(item.tween);
  }
  // The generation has to survive the reset below; going back to 1 could make an old handle match
  // a later tween in this slot.
  uint32_t generation = r.generation;
  std::vector<SequenceItem> items = std::move(r.items);
  items.clear();  // keeps its capacity for the next sequence in this slot
  r = TweenRecord{};
  r.generation = generation;
  r.items = std::move(items);
  free_.push_back(index);
}

// Packs the survivors to the front in their existing order. It shifts positions in active_, so it
// must not run while a loop is walking that list.
void TweenManager::Compact() {
  size_t kept = 0;
  for (uint32_t index : active_) {
    TweenRecord& r = At(index);
    // A nested tween only leaves the list here; its record lives until its sequence is freed. If
    // the sequence came earlier in this pass, Free has already reset the child's parent, and the
    // state test catches it instead.
    if (r.parent != kNone || r.state == State::Free) continue;  // owned by a sequence / freed
    if (r.state == State::Dead) {
      Free(index);
      continue;
    }
    active_[kept++] = index;
  }
  active_.resize(kept);
  dirty_ = false;
}

void TweenManager::OnTweens(float deltaTime) {
  const uint64_t frame = CurrentFrame();
  // A NaN, infinite or negative step becomes zero, so elapsed time cannot run backwards or turn
  // into NaN. Tweens are still advanced and still fire OnUpdate on such a frame.
  const double dt = std::isfinite(deltaTime) && deltaTime > 0 ? deltaTime : 0.0;
  updating_ = true;
  // Tweens started by callbacks during this pass land past n and first move next frame.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    uint32_t index = active_[i];
    TweenRecord& r = At(index);
    if (r.state != State::Alive || r.parent != kNone) continue;
    if (r.hasTarget && !r.target) {
      End(index, false, true);  // paused or not: its object is gone
      continue;
    }
    if (r.paused || r.createdFrame == frame) continue;
    Advance(index, dt);
  }
  updating_ = false;
  if (dirty_) Compact();
}

void TweenManager::OnSceneShutdown() {
  // Ending silently runs no callbacks, so nothing can be added to active_ during this loop. Nested
  // entries are ignored by End and die with their sequence.
  for (uint32_t index : active_) End(index, false, true);
  Compact();
}

void TweenManager::Advance(uint32_t index, double dt) {
  if (At(index).isSequence) {
    AdvanceSequence(index, dt);
  } else {
    AdvanceTweener(index, dt);
  }
}

// Runs when the delay has passed rather than at creation, so the start value is the one the target
// has at that moment.
void TweenManager::Startup(TweenRecord& r) {
  r.started = true;
  r.cycle = 0;
  if (r.isSequence) {
    r.seqPos = 0;
    r.seqFresh = true;
    return;
  }
  switch (r.mode) {
    case Mode::To:
    case Mode::Jump:
      r.start = Read(r);
      // A relative end is an offset until now: start 3 and end 2 become end 5 with a change of 2.
      if (r.relative) r.end += r.start;
      r.change = r.end - r.start;
      break;
    case Mode::Punch:
    case Mode::Shake:
      r.start = Read(r);
      break;
    case Mode::RotateEuler: {
      Transform* t = TargetTransform(r);
      Vector3 e = r.property == Property::Rotation ? t->EulerAngles() : t->LocalEulerAngles();
      r.start = glm::dvec4(Vector4(e, 0));
      if (r.relative) {
        // A relative turn keeps its full size, so 720 degrees makes two whole turns. The absolute
        // case below takes the short way: from 350 to 10 the change is 20, not -340.
        r.change = r.end;
        r.end = r.start + r.change;
      } else {
        r.change = {ShortestDelta(r.start.x, r.end.x), ShortestDelta(r.start.y, r.end.y),
                    ShortestDelta(r.start.z, r.end.z), 0};
      }
      break;
    }
    case Mode::RotateSlerp:
      r.start = Read(r);
      // Quaternions combine by multiplication, so the relative turn is applied in the frame of the
      // start rotation.
      if (r.relative) r.end = FromQuat(ToQuat(r.start) * ToQuat(r.end));
      break;
  }
}

// Turns a linear progress into a value and writes it. Startup must have run first, since start,
// end and change are used as they stand. A target that has gone is skipped.
void TweenManager::Apply(TweenRecord& r, float progress) {
  if (r.hasTarget && !r.target) return;
  const float e = ApplyEase(r.ease, progress);
  const double ed = e;
  switch (r.mode) {
    case Mode::To:
      Write(r, e >= 1.0f ? r.end : r.start + r.change * ed);
      break;
    case Mode::Jump: {
      glm::dvec4 v = e >= 1.0f ? r.end : r.start + r.change * ed;
      // The hop is added to y on top of the straight path, so a jump can also climb or descend
      // between its ends.
      v.y += JumpHeight(e, r.power, r.jumps);
      Write(r, v);
      break;
    }
    case Mode::Punch:
    case Mode::Shake: {
      Vector3 offset =
          r.mode == Mode::Punch
              ? r.strength * PunchCurve(e, r.vibrations, r.elasticity)
              : ShakeOffset(e, r.strength, r.vibrations, r.randomness, r.fadeOut, r.seed);
      if (offset == Vector3{0}) {
        Write(r, r.start);  // lands exactly where it started
      } else if (IsRotation(r.property)) {
        // Adding angles to quaternion components would not give a rotation, so the offset becomes
        // a quaternion and is multiplied onto the start.
        Write(r, FromQuat(ToQuat(r.start) * math::Euler(offset)));
      } else {
        Write(r, r.start + glm::dvec4(Vector4(offset, 0)));
      }
      break;
    }
    case Mode::RotateEuler: {
      glm::dvec4 euler = e >= 1.0f ? r.end : r.start + r.change * ed;
      // Angles are interpolated first and converted afterwards, which lets a turn exceed 180
      // degrees; a slerp between two quaternions cannot express that.
      Write(r, FromQuat(math::Euler(Vector3(euler))));
      break;
    }
    case Mode::RotateSlerp:
      Write(r, e >= 1.0f ? r.end : FromQuat(glm::slerp(ToQuat(r.start), ToQuat(r.end), e)));
      break;
  }
}

// The progress a tween rests at when it is completed, whatever time has elapsed. With Yoyo, 4
// loops finish back at the start (0) and 3 loops finish at the end (1).
float TweenManager::FinalPosition(const TweenRecord& r) {
  if (r.loopType != LoopType::Yoyo) return 1.0f;
  if (r.loops < 0) return (r.cycle % 2 == 1) ? 0.0f : 1.0f;  // end of the current leg
  return (r.loops % 2 == 0) ? 0.0f : 1.0f;
}

float TweenManager::Position(const TweenRecord& r, double t, int64_t* cycle, bool* finished) {
  const double d = r.duration;
  // A zero-length tween plays once, whatever its loops.
  if (d <= 0) {
    *finished = true;
    *cycle = std::max(r.loops, 1);
    return r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0 ? 0.0f : 1.0f;
  }
  // Loops below zero mean endless, so such a tween does not finish here.
  if (r.loops >= 0 && t >= d * r.loops) {
    *finished = true;
    *cycle = r.loops;
    return r.loopType == LoopType::Yoyo && r.loops % 2 == 0 ? 0.0f : 1.0f;
  }
  *finished = false;
  // With a duration of 2 and t = 2.5, c is 1 and p is 0.25; Yoyo runs odd cycles backward, making
  // it 0.75. With 3 loops the branch above takes over from t = 6.
  auto c = static_cast<int64_t>(std::floor(t / d));
  double p = (t - static_cast<double>(c) * d) / d;
  if (r.loopType == LoopType::Yoyo && c % 2 == 1) p = 1.0 - p;
  *cycle = c;
  return static_cast<float>(std::clamp(p, 0.0, 1.0));
}

// Fires callbacks in the order start, update, step, and then those of End. Each Fire that returns
// false means the tween is gone, so the rest is dropped.
void TweenManager::AdvanceTweener(uint32_t index, double dt) {
  TweenRecord& r = At(index);
  // Elapsed time includes the delay, so the overshoot is not lost: with a delay of 0.5 and steps
  // of 0.2, the third step starts the tween at 0.1 rather than 0.
  r.elapsed += dt;
  if (r.elapsed < r.delay) return;
  if (!r.started) {
    Startup(r);
    // The start value has already been read, so moving the target in OnStart does not change where
    // the tween begins.
    if (!Fire(index, kOnStart)) return;
  }
  int64_t cycle = 0;
  bool finished = false;
  float p = Position(r, r.elapsed - r.delay, &cycle, &finished);
  Apply(r, p);
  if (!Fire(index, kOnUpdate)) return;
  // Several cycles crossed in one step raise a single OnStepComplete.
  if (cycle > r.cycle) {
    r.cycle = cycle;
    if (!Fire(index, kOnStepComplete)) return;
  }
  if (finished) End(index, true, false);
}

// Eases the timeline as a whole: the position becomes a fraction of the duration, is eased, and is
// scaled back. The nested tweens still apply their own eases on top.
double TweenManager::SequencePos(const TweenRecord& r, double local) const {
  if (r.ease == Ease::Linear || r.seqDuration <= 0) return local;
  return r.seqDuration * ApplyEase(r.ease, static_cast<float>(local / r.seqDuration));
}

void TweenManager::AdvanceSequence(uint32_t index, double dt) {
  TweenRecord& r = At(index);
  const uint32_t gen = r.generation;
  r.elapsed += dt;
  if (r.elapsed < r.delay) return;
  if (!r.started) {
    Startup(r);
    if (!Fire(index, kOnStart)) return;
  }
  const double t = r.elapsed - r.delay;
  const double d = r.seqDuration;
  if (d <= 0) {
    // An empty or instant timeline plays once, whatever its loops.
    if (MoveSequence(index, 0, true) && Fire(index, kOnUpdate) && Fire(index, kOnStepComplete)) {
      End(index, true, false);
    }
    return;
  }
  // With a duration of 2 and 3 loops, t = 5 gives cycle 2 at local time 1. At t = 7 it has
  // finished, and stays in the last cycle (2) at local time 2 instead of entering a fourth.
  const bool finished = r.loops >= 0 && t >= d * r.loops;
  const int64_t target = finished ? r.loops - 1 : static_cast<int64_t>(std::floor(t / d));
  const double local = finished ? d : t - static_cast<double>(target) * d;
  auto forward = [&](int64_t c) { return !(r.loopType == LoopType::Yoyo && c % 2 == 1); };
  if (target - r.cycle > kMaxCyclesPerFrame) {
    // Resumes one cycle before the target, so the loop below still plays one whole cycle. Under
    // Yoyo the playhead is also placed where that cycle begins: 0 if it runs forward, the duration
    // if backward.
    r.cycle = target - 1;
    if (r.loopType == LoopType::Yoyo) r.seqPos = forward(r.cycle) ? 0 : d;
  }
  // Each crossed cycle is played to its edge, so callbacks and tween ends near it are not jumped
  // over. For Restart with duration 1, going from 0.9 to 2.3 moves to 1, rewinds to 0, moves to 1,
  // rewinds, and then moves to 0.3.
  while (r.cycle < target) {
    if (!MoveSequence(index, forward(r.cycle) ? d : 0, true)) return;
    if (!Fire(index, kOnStepComplete)) return;
    ++r.cycle;
    if (r.loopType == LoopType::Restart) {
      // Rewind every tween to its start (last first), quietly, then play on from 0.
      if (!MoveSequence(index, 0, false)) return;
      // The quiet rewind cleared this flag; without setting it again, callbacks placed at 0 would
      // fire in the first cycle only.
      r.seqFresh = true;
    }
  }
  // On a backward leg the time is mirrored, so the playhead runs from the duration down to 0.
  if (!MoveSequence(index, SequencePos(r, forward(r.cycle) ? local : d - local), true)) return;
  if (!Fire(index, kOnUpdate)) return;
  if (finished && Fire(index, kOnStepComplete) && Alive(index, gen)) End(index, true, false);
}

// Visits the items affected by moving the playhead. It returns false once a callback has ended the
// sequence, and the caller must then stop. A move to the present position does nothing unless
// seqFresh asks for the starting point.
bool TweenManager::MoveSequence(uint32_t index, double to, bool callbacks) {
  TweenRecord& r = At(index);
  const uint32_t gen = r.generation;
  const double from = r.seqPos;
  const bool include = r.seqFresh;
  if (to == from && !include) return true;
  r.seqFresh = false;
  // Stored before any item runs, so if a callback completes this sequence, the nested move made by
  // End starts from the new position.
  r.seqPos = to;
  const bool forward = to >= from;
  const size_t n = r.items.size();
  for (size_t k = 0; k < n; ++k) {
    // Backward moves go through the items in reverse, so where two tweens drive the same value,
    // the earlier entry writes last and its start value stands.
    SequenceItem& item = r.items[forward ? k : n - 1 - k];
    const double at = item.at;
    if (item.tween == kNone) {
      if (!callbacks || !item.callback) continue;
      // The range leaves out the starting point and includes the destination, so no callback fires
      // twice at a boundary. One at 1.0 fires on a move from 0.8 to 1.0 but not from 1.0 to 1.2,
      // and a Yoyo turn at the end does not repeat a callback placed there.
      bool hit =
          forward ? ((from < at || (include && from == at)) && at <= to) : (to <= at && at < from);
      if (hit) {
        Invoke(item.callback);
        if (!Alive(index, gen)) return false;
      }
      continue;
    }
    if (item.last == -2 && to < at) continue;  // not reached yet: its start value is unread
    // For an item at 1 with a span of 2, a playhead at 2.5 gives 1.5, and anything from 3 on gives
    // 2. A zero span has no inside, so -1 stands for before it and 0 for reached.
    double local = item.span <= 0 ? (to >= at ? 0.0 : -1.0) : std::clamp(to - at, 0.0, item.span);
    // A tween the playhead has already passed keeps the same local time and is not written again,
    // which leaves the value free for later items.
    if (local == item.last) continue;
    item.last = local;
    ChildGoto(At(item.tween), local, local >= item.span, forward, callbacks);
    if (!Alive(index, gen)) return false;
  }
  return true;
}

// Puts a nested tween at a local time within its item, where the delay counts as part of that
// time. It derives progress from the time alone and does not use the child's elapsed field, so it
// works in both directions.
void TweenManager::ChildGoto(TweenRecord& child, double local, bool atEnd, bool forward,
                             bool callbacks) {
  if (child.hasTarget && !child.target) return;  // its object is gone: skip it quietly
  if (local < 0 || (local < child.delay && !atEnd)) {
    // Before its beginning, a started tween goes back to its start value; one that has not started
    // has no start value and is left alone.
    if (child.started) Apply(child, 0.0f);
    return;
  }
  if (!child.started) {
    Startup(child);
    if (callbacks) Invoke(child.callbacks[kOnStart]);
  }
  int64_t cycle = 0;
  bool finished = false;
  float p = Position(child, local - child.delay, &cycle, &finished);
  if (atEnd && !finished) {
    // Rounding left the timeline a hair short of this tween's end: it ends all the same.
    p = FinalPosition(child);
    finished = true;
  }
  Apply(child, p);
  // A callback may end the whole sequence, which marks its tweens dead.
  if (!callbacks || child.state != State::Alive) return;
  Invoke(child.callbacks[kOnUpdate]);
  if (forward && finished && child.state == State::Alive) Invoke(child.callbacks[kOnComplete]);
}

// The way a top-level tween or sequence ends, whether finished, killed or orphaned. Nested tweens
// are refused, since only their sequence may end them. A repeated call does nothing because the
// record is no longer alive.
void TweenManager::End(uint32_t index, bool complete, bool silent) {
  TweenRecord& r = At(index);
  if (r.state != State::Alive || r.parent != kNone) return;
  const uint32_t gen = r.generation;
  if (r.hasTarget && !r.target) silent = true;  // its object is gone: nothing to call back
  if (complete && !silent) {
    // Completing during the delay still needs the start values, so the tween is started first;
    // OnStart may kill it.
    if (!r.started) {
      Startup(r);
      if (!Fire(index, kOnStart)) return;
    }
    if (r.isSequence) {
      double finalPos = r.seqDuration;
      if (r.loopType == LoopType::Yoyo) {
        bool backward = r.loops < 0 ? r.cycle % 2 == 1 : r.loops % 2 == 0;
        if (backward) finalPos = 0;
      }
      // The jump to the end is quiet: timeline callbacks and those of nested tweens are skipped,
      // and only the sequence's own are fired below.
      if (!MoveSequence(index, finalPos, false)) return;
    } else {
      Apply(r, FinalPosition(r));
    }
    if (!Alive(index, gen)) return;
  }
  // Dead before any callback runs: a callback that asks about or kills this tween sees it
  // gone, and one that starts a new tween on the same target does not have it killed.
  Retire(r);
  dirty_ = true;
  // Nested tweens die with the sequence, so their handles go inactive too, but their own OnKill is
  // not called.
  for (SequenceItem& item : r.items) {
    if (item.tween == kNone) continue;
    TweenRecord& child = At(item.tween);
    Retire(child);
  }
  if (silent) return;
  // The slot is not reused before Compact, so r is still this tween when OnKill follows
  // OnComplete.
  if (complete) Invoke(r.callbacks[kOnComplete]);
  Invoke(r.callbacks[kOnKill]);
}

// Makes a tween part of a sequence. With a parent set, the loops over active_ pass it by, and it
// moves only when MoveSequence reaches it.
void TweenManager::Nest(uint32_t sequence, uint32_t child) {
  TweenRecord& c = At(child);
  c.parent = sequence;
  if (c.loops < 0) c.loops = 1;  // an endless tween would never let the sequence end
  TweenRecord& s = At(sequence);
  // A sequence without a target adopts that of the first nested tween that has a live one. From
  // then on OnTweens ends the whole sequence silently once that object is gone.
  if (!s.hasTarget && c.hasTarget && c.target) {
    s.target = c.target;
    s.hasTarget = true;
  }
  dirty_ = true;
}

// A sequence matches through its own target or through that of any nested tween, so killing by one
// object also stops what the sequence does to others.
bool TweenManager::Matches(const TweenRecord& r, const Object* target) const {
  if (r.hasTarget && r.target.Get() == target) return true;
  for (const SequenceItem& item : r.items) {
    if (item.tween == kNone) continue;
    const TweenRecord& c = At(item.tween);
    if (c.hasTarget && c.target.Get() == target) return true;
  }
  return false;
}

bool TweenManager::IsTweening(const Object* target) const {
  if (!target) return false;
  for (uint32_t index : active_) {
    const TweenRecord& r = At(index);
    if (r.state == State::Alive && r.parent == kNone && Matches(r, target)) return true;
  }
  return false;
}

bool TweenManager::IsTweeningId(const TweenId& id) const {
  // Untagged tweens all carry an unset id, so without this test an unset id would match every one
  // of them. KillId has the same guard.
  if (!id.IsSet()) return false;
  for (uint32_t index : active_) {
    const TweenRecord& r = At(index);
    if (r.state == State::Alive && r.parent == kNone && r.id == id) return true;
  }
  return false;
}

int TweenManager::Kill(const Object* target, bool complete) {
  if (!target) return 0;
  int count = 0;
  // Only the tweens running now: ones started by the kill callbacks survive.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    uint32_t index = active_[i];
    TweenRecord& r = At(index);
    // The state is tested at each step because a callback run by an earlier End may already have
    // ended this one.
    if (r.state != State::Alive || r.parent != kNone || !Matches(r, target)) continue;
    End(index, complete, false);
    ++count;
  }
  return count;
}

int TweenManager::KillId(const TweenId& id, bool complete) {
  if (!id.IsSet()) return 0;
  int count = 0;
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    uint32_t index = active_[i];
    TweenRecord& r = At(index);
    if (r.state != State::Alive || r.parent != kNone || !(r.id == id)) continue;
    End(index, complete, false);
    ++count;
  }
  return count;
}

int TweenManager::KillAll(bool complete) {
  int count = 0;
  // The count is fixed up front, so a tween that a callback starts in reply is left running and
  // cannot keep this loop going.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    uint32_t index = active_[i];
    TweenRecord& r = At(index);
    if (r.state != State::Alive || r.parent != kNone) continue;
    End(index, complete, false);
    ++count;
  }
  return count;
}

int TweenManager::ActiveCount() const {
  int count = 0;
  // The size of active_ would be too high, because dead and nested entries stay in it until the
  // next Compact.
  for (uint32_t index : active_) {
    const TweenRecord& r = At(index);
    if (r.state == State::Alive && r.parent == kNone) ++count;
  }
  return count;
}

}  // namespace scrap
