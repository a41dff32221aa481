#pragma once
// Tolerant comparisons for hand-worked expected values.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/types.h"

namespace math::testing {

inline constexpr float kTolerance = 1e-5f;

inline ::testing::AssertionResult Near(Vec3 actual, Vec3 expected) {
    if (std::fabs(actual.x - expected.x) <= kTolerance &&
        std::fabs(actual.y - expected.y) <= kTolerance &&
        std::fabs(actual.z - expected.z) <= kTolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

inline ::testing::AssertionResult Near(const Mat4& actual, const Mat4& expected) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (std::fabs(actual[i][j] - expected[i][j]) > kTolerance) {
                return ::testing::AssertionFailure() << "element [" << i << "][" << j << "] is "
                                                     << actual[i][j] << ", not " << expected[i][j];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Near(Vec4 actual, Vec4 expected) {
    const float d = std::fabs(actual.x - expected.x) + std::fabs(actual.y - expected.y) +
                    std::fabs(actual.z - expected.z) + std::fabs(actual.w - expected.w);
    if (d <= 4 * kTolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w
           << ") is not (" << expected.x << ", " << expected.y << ", " << expected.z << ", "
           << expected.w << ")";
}

}  // namespace math::testing
