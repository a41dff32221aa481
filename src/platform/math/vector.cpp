#include "platform/math/vector.h"

#include <cstring>

namespace math {

Vec2 TransformCoord(Vec2 p, const Mat4& m) {
    const Vec3 r = TransformCoord(Vec3{p.x, p.y, 0}, m);
    return {r.x, r.y};
}

Vec2 BaryCentric(Vec2 p0, Vec2 p1, Vec2 p2, float f, float g) {
    return p0 + (p1 - p0) * f + (p2 - p0) * g;
}

Vec3 BaryCentric(Vec3 p0, Vec3 p1, Vec3 p2, float f, float g) {
    return p0 + (p1 - p0) * f + (p2 - p0) * g;
}

namespace {

struct HermiteWeights {
    float v0, t0, v1, t1;
};

HermiteWeights WeightsAt(float s) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    return {2 * s3 - 3 * s2 + 1, s3 - 2 * s2 + s, -2 * s3 + 3 * s2, s3 - s2};
}

template <typename Transform>
void TransformStrided(std::byte* first, std::size_t stride, std::size_t count,
                      Transform transform) {
    for (std::size_t i = 0; i < count; ++i) {
        std::byte* at = first + i * stride;
        Vec3 v;
        std::memcpy(&v, at, sizeof v);
        v = transform(v);
        std::memcpy(at, &v, sizeof v);
    }
}

}  // namespace

Vec3 Hermite(Vec3 v0, Vec3 t0, Vec3 v1, Vec3 t1, float s) {
    const HermiteWeights w = WeightsAt(s);
    return v0 * w.v0 + t0 * w.t0 + v1 * w.v1 + t1 * w.t1;
}

Vec4 Hermite(Vec4 v0, Vec4 t0, Vec4 v1, Vec4 t1, float s) {
    const HermiteWeights w = WeightsAt(s);
    return v0 * w.v0 + t0 * w.t0 + v1 * w.v1 + t1 * w.t1;
}

void TransformCoords(std::span<Vec3> points, const Mat4& m) {
    for (Vec3& p : points) {
        p = TransformCoord(p, m);
    }
}

void TransformNormals(std::span<Vec3> directions, const Mat4& m) {
    for (Vec3& v : directions) {
        v = TransformNormal(v, m);
    }
}

void TransformCoordsStrided(std::byte* first, std::size_t stride, std::size_t count,
                            const Mat4& m) {
    TransformStrided(first, stride, count, [&m](Vec3 p) { return TransformCoord(p, m); });
}

void TransformNormalsStrided(std::byte* first, std::size_t stride, std::size_t count,
                             const Mat4& m) {
    TransformStrided(first, stride, count, [&m](Vec3 v) { return TransformNormal(v, m); });
}

}  // namespace math
