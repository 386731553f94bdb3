// A handler of a game event: one component and one of its no-argument operations.
#pragma once

#include <array>
#include <cstring>

#include "platform/Engine.h"

namespace scrap {

/// Bound (component, operation) pair. Two actions are equal when they name the same component
/// and the same operation. Calling an action whose component is gone does nothing.
class GameAction {
 public:
  template <class T>
  static GameAction Bind(T* target, void (T::*method)()) {
    static_assert(sizeof(method) <= kMethodBytes, "member pointer too large");
    GameAction a;
    a.target_ = static_cast<Object*>(target);
    a.identity_ = target;
    std::memcpy(a.method_.data(), &method, sizeof(method));
    a.thunk_ = [](Object* o, const unsigned char* bytes) {
      void (T::*m)();
      std::memcpy(&m, bytes, sizeof(m));
      (static_cast<T*>(o)->*m)();
    };
    return a;
  }

  void operator()() const {
    if (Object* o = target_.Get()) thunk_(o, method_.data());
  }
  bool operator==(const GameAction& other) const {
    return identity_ == other.identity_ && thunk_ == other.thunk_ && method_ == other.method_;
  }

 private:
  static constexpr size_t kMethodBytes = 16;
  Ref<Object> target_;
  const void* identity_ = nullptr;
  std::array<unsigned char, kMethodBytes> method_{};
  void (*thunk_)(Object*, const unsigned char*) = nullptr;
};

}  // namespace scrap
