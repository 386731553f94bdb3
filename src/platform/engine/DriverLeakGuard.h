// Keeps the leak checker quiet about what the system's GL driver allocates and never frees
// while a window or context is created; our own allocations are still checked everywhere else.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace scrap {

/// While alive, allocations on this thread are not reported as leaks (sanitized builds only).
class DriverLeakGuard {
 public:
#if defined(__SANITIZE_ADDRESS__)
  DriverLeakGuard() {
    __lsan_disable();
  }
  ~DriverLeakGuard() {
    __lsan_enable();
  }
#else
  DriverLeakGuard() {}  // user-provided, so a guard variable is not "unused"
#endif
  DriverLeakGuard(const DriverLeakGuard&) = delete;
  DriverLeakGuard& operator=(const DriverLeakGuard&) = delete;
};

}  // namespace scrap
