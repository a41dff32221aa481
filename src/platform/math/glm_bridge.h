#pragma once
// Private to this folder: our row-vector Mat4 in row-major memory has the same bytes as the
// column-vector glm::mat4 of the same transform, so the two convert by copying.

#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "platform/math/types.h"

namespace math::detail {

inline glm::mat4 ToGlm(const Mat4& m) {
    glm::mat4 g;
    static_assert(sizeof(g) == sizeof(m.m));
    std::memcpy(&g, m.m, sizeof(m.m));
    return g;
}

inline Mat4 FromGlm(const glm::mat4& g) {
    Mat4 m;
    std::memcpy(m.m, &g, sizeof(m.m));
    return m;
}

inline glm::quat ToGlm(Quat q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}

inline Quat FromGlm(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

}  // namespace math::detail
