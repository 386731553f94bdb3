/*
 * Resumes coroutine-based sequences at set points of the frame. Start puts a coroutine in a record
 * and runs it to its first wait; the wait finds the scheduler through g_active and is filed in one
 * of three lists by kind. Each phase call then works through its list and resumes entries whose
 * record still has the same generation. Finish ends a sequence by bumping that generation and
 * destroying the coroutine frame. BeginFrame has to set the frame number before sequences run,
 * because each wait is stamped with it.
 */
#include "platform/engine/SequenceScheduler.h"

#include "platform/engine/BlockFreeLists.h"
#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"

namespace scrap {

namespace {
// Set by Resume for the time a sequence executes and put back afterwards, so a sequence that
// starts another gets its own scheduler back.
SequenceScheduler* g_active = nullptr;
// Frame lengths such as 1/60 s are not exact in binary; without a little slack a wait of
// 0.5 s would end one frame late depending on rounding.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

namespace {

// Coroutine frames in 32-byte classes up to 1 KiB; larger ones go to the system. Never
// destroyed: a frame may be freed by a static object's destructor at exit.
constexpr std::size_t kFrameGrain = 32;
constexpr std::size_t kFrameClasses = 32;

using FrameLists = BlockFreeLists<kFrameClasses>;

FrameLists& Frames() {
  static FrameLists* lists = new FrameLists;
  return *lists;
}

// Rounds up to whole grains and counts from 0: 1 to 32 bytes give class 0, 33 gives 1, 1024 gives
// 31. 1025 gives 32, which equals kFrameClasses and so means the system heap.
std::size_t FrameClass(std::size_t size) {
  return (size + kFrameGrain - 1) / kFrameGrain - 1;
}

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (c < kFrameClasses) {
    if (void* f = Frames().Take(c, (c + 1) * kFrameGrain)) return f;
  }
  // A new block gets the full size of its class, since after being freed it may serve a larger
  // frame of the same class.
  return ::operator new(c < kFrameClasses ? (c + 1) * kFrameGrain : size);
}

// The size must lead to the same class as in operator new, because it alone decides whether the
// block goes to a list or back to the system.
void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  Frames().Give(c, frame, (c + 1) * kFrameGrain);
}

void Sequence::promise_type::unhandled_exception() {
  Log::Error("A timed sequence ended with an exception");
}

bool SequenceHandle::IsRunning() const {
  SequenceScheduler* s = Scene::Current() ? &Scene::Current()->Sequences() : nullptr;
  return s && s->IsRunning(*this);
}

namespace detail {
void RegisterWait(std::coroutine_handle<> h, WaitKind kind, double until, bool (*pred)(void*),
                  void* ctx) {
  if (SequenceScheduler* s = SequenceScheduler::Active()) {
    s->RegisterWait(h, kind, until, pred, ctx);
  } else {
    Log::Error("A timed sequence waited outside of its scheduler; it is dropped");
  }
}
double GameTimeNow() {
  return Time::GameTimeExact();
}
double RealTimeNow() {
  return Time::RealTimeExact();
}
}  // namespace detail

SequenceScheduler::SequenceScheduler() {
  // Starting capacities, not limits; the vectors still grow beyond them.
  records_.reserve(256);
  frameWaits_.reserve(256);
  physicsWaits_.reserve(64);
  endWaits_.reserve(64);
  scratch_.reserve(256);
}

SequenceScheduler::~SequenceScheduler() {
  // Frames are destroyed directly rather than through Finish, so the owners are not accessed here.
  for (auto& r : records_) {
    if (r.alive && r.root) r.root.destroy();
  }
}

SequenceScheduler* SequenceScheduler::Active() {
  return g_active;
}

SequenceHandle SequenceScheduler::Start(Component* owner, Sequence sequence) {
  if (!sequence.Valid()) return {};
  uint32_t index;
  if (!freeRecords_.empty()) {
    index = freeRecords_.back();
    freeRecords_.pop_back();
  } else {
    index = static_cast<uint32_t>(records_.size());
    records_.emplace_back();
  }
  Record& r = records_[index];
  // From here the record owns the coroutine frame, and Finish or the destructor destroys it.
  r.root = sequence.Release();
  r.owner = owner;
  r.alive = true;
  r.stopRequested = false;
  r.executing = false;
  r.prevInOwner = 0;
  // The new record becomes the head of the owner's list, with links stored as index + 1. If the
  // head is 3 (record 2) and record 4 is added, record 4 gets next 3, record 2 gets prev 5 and the
  // head becomes 5.
  r.nextInOwner = owner ? owner->firstSequence_ : 0;
  if (owner) {
    if (owner->firstSequence_) records_[owner->firstSequence_ - 1].prevInOwner = index + 1;
    owner->firstSequence_ = index + 1;
  }
  ++liveCount_;
  // Built before the first step, because the sequence may end within it and Finish then bumps the
  // generation. The caller in that case gets a handle that already reads as not running. The
  // reference r must not be used after Resume, as records_ may have grown.
  SequenceHandle handle(index, r.generation);
  Resume(index, r.root);
  return handle;
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
  // No record ever carries generation 0, so a handle with 0 refers to nothing.
  if (handle.generation_ == 0 || handle.index_ >= records_.size()) return false;
  const Record& r = records_[handle.index_];
  return r.alive && r.generation == handle.generation_ && !r.stopRequested;
}

void SequenceScheduler::Resume(uint32_t index, std::coroutine_handle<> h) {
  SequenceScheduler* previous = g_active;
  g_active = this;
  records_[index].executing = true;
  // Sequences nest when one starts another; the top of this stack tells RegisterWait which record
  // a new wait belongs to.
  executingStack_.push_back(index);
  h.resume();
  executingStack_.pop_back();
  g_active = previous;
  Record& r = records_[index];  // the vector may have grown while the sequence ran
  r.executing = false;
  // Completion is judged by the root coroutine, whichever handle was resumed. A stop requested
  // during the step is carried out here, when the frame is suspended and can be destroyed.
  if (r.stopRequested || r.root.done()) Finish(index);
}

void SequenceScheduler::Finish(uint32_t index) {
  Record& r = records_[index];
  if (!r.alive) return;
  // The root is copied out and the record fully released before the frame is destroyed, since the
  // destructors run there may reuse this slot or move records_.
  Sequence::Handle root = r.root;
  r.root = {};
  r.alive = false;
  r.stopRequested = false;
  // Makes old handles and queued waits stale. On overflow 4294967295 wraps to 0, which is skipped
  // in favour of 1.
  ++r.generation;
  if (r.generation == 0) r.generation = 1;
  // Unlink from the owner's list.
  if (r.prevInOwner) {
    records_[r.prevInOwner - 1].nextInOwner = r.nextInOwner;
  } else if (r.owner) {
    r.owner->firstSequence_ = r.nextInOwner;
  }
  if (r.nextInOwner) records_[r.nextInOwner - 1].prevInOwner = r.prevInOwner;
  r.owner = nullptr;
  r.prevInOwner = r.nextInOwner = 0;
  --liveCount_;
  freeRecords_.push_back(index);
  // Destroying the frame runs destructors of its locals; they may stop other sequences.
  if (root) root.destroy();
}

void SequenceScheduler::Stop(SequenceHandle handle) {
  if (!IsRunning(handle)) return;
  Record& r = records_[handle.index_];
  // A frame cannot be destroyed while its own code is on the call stack, which is also the case
  // for a sequence that is in the middle of starting another.
  if (r.executing) {
    r.stopRequested = true;  // finished by the resumer once it regains control
  } else {
    Finish(handle.index_);
  }
}

void SequenceScheduler::StopAll(Component* owner) {
  uint32_t next = owner->firstSequence_;
  while (next) {
    uint32_t index = next - 1;
    // Read before Finish, which clears the links of the record.
    next = records_[index].nextInOwner;
    Record& r = records_[index];
    if (r.executing) {
      r.stopRequested = true;
    } else {
      Finish(index);
    }
  }
}

void SequenceScheduler::RegisterWait(std::coroutine_handle<> h, detail::WaitKind kind, double until,
                                     bool (*pred)(void*), void* ctx) {
  if (executingStack_.empty()) return;
  uint32_t index = executingStack_.back();
  Record& r = records_[index];
  // Without a wait entry the stopped sequence just suspends, and Resume then finishes it.
  if (r.stopRequested) return;
  Wait w{h, index, r.generation, kind, currentFrame_, until, pred, ctx};
  switch (kind) {
    case detail::WaitKind::PhysicsStep:
      physicsWaits_.push_back(w);
      break;
    case detail::WaitKind::EndOfFrame:
      endWaits_.push_back(w);
      break;
    default:
      frameWaits_.push_back(w);
      break;
  }
}

// The frame comparison makes even a zero-length wait last until a later frame. With the slack, a
// wait until 10.5 is over at 10.499995, since adding 0.00001 gives 10.500005.
bool SequenceScheduler::Ready(const Wait& w, uint64_t frame) const {
  switch (w.kind) {
    case detail::WaitKind::NextFrame:
      return frame > w.frame;
    case detail::WaitKind::GameTime:
      return frame > w.frame && Time::GameTimeExact() + kTimeEpsilon >= w.until;
    case detail::WaitKind::RealTime:
      return frame > w.frame && Time::RealTimeExact() + kTimeEpsilon >= w.until;
    case detail::WaitKind::Condition:
      // The predicate runs at most once per frame phase, and not in the frame the wait began.
      return frame > w.frame && w.pred(w.ctx);
    default:
      return true;
  }
}

void SequenceScheduler::RunList(std::vector<Wait>& live, std::vector<Wait>& scratch, uint64_t frame,
                                bool frameList) {
  if (live.empty()) return;
  scratch.clear();
  scratch.swap(live);  // waits registered while resuming land in the (now empty) live list
  for (size_t i = 0; i < scratch.size(); ++i) {
    const Wait w = scratch[i];
    const Record& r = records_[w.record];
    // Stale entries are dropped before Ready is asked, so a predicate and its context are not used
    // once their sequence has ended.
    if (!r.alive || r.generation != w.generation || r.stopRequested) continue;
    if (frameList && !Ready(w, frame)) {
      live.push_back(w);
      continue;
    }
    Resume(w.record, w.handle);
  }
  scratch.clear();
}

void SequenceScheduler::RunFramePhase(uint64_t frame) {
  RunList(frameWaits_, scratch_, frame, true);
}

// A sequence that waits for physics again while being resumed here goes to the emptied live list
// and so runs at the next physics phase, not in this one. The phases share scratch_, so one must
// return before another begins.
void SequenceScheduler::RunPhysicsPhase() {
  RunList(physicsWaits_, scratch_, currentFrame_, false);
}

void SequenceScheduler::RunEndOfFramePhase() {
  RunList(endWaits_, scratch_, currentFrame_, false);
}

}  // namespace scrap
