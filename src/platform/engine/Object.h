// Base of every scene object and component, and the weak Ref<T> handle that reads empty once
// its target is destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace scrap {

class Object;

/// Shared, non-atomic life record of one Object. Refs keep it alive; the Object clears it when
/// it is destroyed, so every Ref to it reads empty from then on.
struct LifeToken {
  Object* target = nullptr;
  uint32_t refs = 0;
};

/// Anything with a lifetime the game may hold weak references to.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  /// The life record, created on first use.
  LifeToken* Token();

  /// A number unique among all objects created in this process.
  uint64_t InstanceId() const { return instanceId_; }

 private:
  LifeToken* token_ = nullptr;
  uint64_t instanceId_ = NextInstanceId();
  static uint64_t NextInstanceId();
};

namespace detail {
void ReleaseToken(LifeToken* token);
}

/// Weak handle to an Object. Copying is cheap; after the target is destroyed Get() is null.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  Ref(const Ref& other) : token_(other.token_), ptr_(other.ptr_) { Acquire(); }
  Ref(Ref&& other) noexcept : token_(other.token_), ptr_(other.ptr_) {
    other.token_ = nullptr;
    other.ptr_ = nullptr;
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    Reset(other.Get());
  }
  ~Ref() { detail::ReleaseToken(token_); }

  Ref& operator=(const Ref& other) {
    if (this != &other) {
      detail::ReleaseToken(token_);
      token_ = other.token_;
      ptr_ = other.ptr_;
      Acquire();
    }
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      detail::ReleaseToken(token_);
      token_ = other.token_;
      ptr_ = other.ptr_;
      other.token_ = nullptr;
      other.ptr_ = nullptr;
    }
    return *this;
  }
  Ref& operator=(T* target) {
    Reset(target);
    return *this;
  }

  /// The target, or null when none was set or it has been destroyed.
  T* Get() const { return token_ && token_->target ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }

  void Reset(T* target = nullptr) {
    detail::ReleaseToken(token_);
    token_ = nullptr;
    ptr_ = target;
    if (target) {
      token_ = static_cast<Object*>(target)->Token();
      Acquire();
    }
  }

 private:
  void Acquire() {
    if (token_) ++token_->refs;
  }
  LifeToken* token_ = nullptr;
  T* ptr_ = nullptr;
};

}  // namespace scrap
