// Owns every running timed sequence and resumes each at its place in the frame order.
#pragma once

#include <coroutine>
#include <cstdint>
#include <vector>

#include "platform/engine/Sequence.h"

namespace scrap {

/// Runs the timed sequences of one scene. Waiting sequences sit in one list per place in the
/// frame; stopping a sequence bumps its generation so stale entries are dropped lazily.
class SequenceScheduler {
 public:
  SequenceScheduler();
  ~SequenceScheduler();

  /// Starts a sequence for owner; its first step runs before this returns.
  SequenceHandle Start(Component* owner, Sequence sequence);
  /// Stops one sequence; a sequence that is running right now stops at its next wait.
  void Stop(SequenceHandle handle);
  /// Stops every sequence of owner.
  void StopAll(Component* owner);
  bool IsRunning(SequenceHandle handle) const;
  /// Number of sequences alive now.
  int LiveCount() const { return liveCount_; }

  /// Marks the start of a frame; waits begun from now on belong to it.
  void BeginFrame(uint64_t frame) { currentFrame_ = frame; }
  /// Resumes sequences waiting on a frame, on game or real time, or on a condition.
  void RunFramePhase(uint64_t frame);
  /// Resumes sequences waiting for the physics step that just ran.
  void RunPhysicsPhase();
  /// Resumes sequences waiting for the end of the frame.
  void RunEndOfFramePhase();

  /// The scheduler whose sequence is executing now (for the wait awaitables).
  static SequenceScheduler* Active();
  void RegisterWait(std::coroutine_handle<> h, detail::WaitKind kind, double until,
                    bool (*pred)(void*), void* ctx);

 private:
  struct Record {
    Sequence::Handle root;
    Component* owner = nullptr;
    uint32_t generation = 1;
    uint32_t prevInOwner = 0;  // index + 1, 0 = none
    uint32_t nextInOwner = 0;
    bool alive = false;
    bool executing = false;
    bool stopRequested = false;
  };
  struct Wait {
    std::coroutine_handle<> handle;
    uint32_t record;
    uint32_t generation;
    detail::WaitKind kind;
    uint64_t frame;  // frame the wait began in; frame waits resume in a later frame
    double until;
    bool (*pred)(void*);
    void* ctx;
  };

  void Resume(uint32_t index, std::coroutine_handle<> h);
  void Finish(uint32_t index);
  void RunList(std::vector<Wait>& live, std::vector<Wait>& scratch, uint64_t frame, bool frameList);
  bool Ready(const Wait& w, uint64_t frame) const;

  std::vector<Record> records_;
  std::vector<uint32_t> freeRecords_;
  std::vector<Wait> frameWaits_, physicsWaits_, endWaits_, scratch_;
  std::vector<uint32_t> executingStack_;
  uint64_t currentFrame_ = 0;
  int liveCount_ = 0;
};

}  // namespace scrap
