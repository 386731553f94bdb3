// Timed sequences: C++20 coroutines owned by a component, resumed by the scene at fixed places
// of the frame (after the per-frame callbacks, after a physics step, at the end of the frame).
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace scrap {

class Component;
class SequenceScheduler;

/// Identifies one started sequence; reads as not running once it ended or was stopped.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  bool operator==(const SequenceHandle&) const = default;

 private:
  friend class SequenceScheduler;
  SequenceHandle(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
  uint32_t index_ = 0;
  uint32_t generation_ = 0;  // 0 never names a live sequence
};

/// The return type of a timed sequence. Start it with Component::StartSequence, or co_await it
/// from another sequence to run it inline as a step of that one.
class Sequence {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto next = h.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from free lists by size: starting a sequence every frame allocates nothing
    // once the lists hold what the game runs at once.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

  /// co_await child: the child runs now, as part of this sequence, until it ends.
  struct InlineAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
      child.promise().continuation = parent;
      return child;
    }
    void await_resume() const noexcept {}
  };
  InlineAwaiter operator co_await() & noexcept { return {handle_}; }
  InlineAwaiter operator co_await() && noexcept { return {handle_}; }

 private:
  Handle handle_;
};

namespace detail {
enum class WaitKind : uint8_t { NextFrame, GameTime, RealTime, Condition, PhysicsStep, EndOfFrame };
/// Registers the suspended coroutine with the scheduler of the running sequence.
void RegisterWait(std::coroutine_handle<> h, WaitKind kind, double until, bool (*pred)(void*),
                  void* ctx);
double GameTimeNow();
double RealTimeNow();

struct BasicWait {
  WaitKind kind;
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    double until = kind == WaitKind::GameTime   ? GameTimeNow() + seconds
                   : kind == WaitKind::RealTime ? RealTimeNow() + seconds
                                                : 0.0;
    RegisterWait(h, kind, until, nullptr, nullptr);
  }
  void await_resume() const noexcept {}
};

template <class F, bool Until>
struct ConditionWait {
  F predicate;
  static bool Check(void* self) {
    auto* w = static_cast<ConditionWait*>(self);
    return static_cast<bool>(w->predicate()) == Until;
  }
  bool await_ready() { return static_cast<bool>(predicate()) == Until; }
  void await_suspend(std::coroutine_handle<> h) {
    RegisterWait(h, WaitKind::Condition, 0.0, &ConditionWait::Check, this);
  }
  void await_resume() const noexcept {}
};

struct HandleWait {
  SequenceHandle target;
  static bool Check(void* self) { return !static_cast<HandleWait*>(self)->target.IsRunning(); }
  bool await_ready() const { return !target.IsRunning(); }
  void await_suspend(std::coroutine_handle<> h) {
    RegisterWait(h, WaitKind::Condition, 0.0, &HandleWait::Check, this);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits the given seconds of scaled game time.
inline detail::BasicWait WaitForSeconds(float seconds) {
  return {detail::WaitKind::GameTime, seconds};
}
/// Waits the given seconds of real (unscaled) time.
inline detail::BasicWait WaitForSecondsRealtime(float seconds) {
  return {detail::WaitKind::RealTime, seconds};
}
/// Waits until after the per-frame callbacks of the next frame.
inline detail::BasicWait NextFrame() {
  return {detail::WaitKind::NextFrame, 0};
}
/// Waits until the end of the current frame, after rendering.
inline detail::BasicWait EndOfFrame() {
  return {detail::WaitKind::EndOfFrame, 0};
}
/// Waits until after the next physics step.
inline detail::BasicWait NextPhysicsStep() {
  return {detail::WaitKind::PhysicsStep, 0};
}
/// Waits until the predicate holds; checked once per frame after the per-frame callbacks.
template <class F>
detail::ConditionWait<F, true> WaitUntil(F predicate) {
  return {std::move(predicate)};
}
/// Waits while the predicate holds.
template <class F>
detail::ConditionWait<F, false> WaitWhile(F predicate) {
  return {std::move(predicate)};
}
/// Waits until another started sequence has ended.
inline detail::HandleWait WaitFor(SequenceHandle handle) {
  return {handle};
}

}  // namespace scrap
