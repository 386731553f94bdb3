// Component-wise closeness of two vectors, as a gtest expectation.
#pragma once

#include <gtest/gtest.h>

#include "platform/engine/MathTypes.h"

namespace scrap::test {

inline void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace scrap::test
