#pragma once
// Small vector, matrix and box functions that the view, fitting and reference code share.
// Single precision throughout; angles in radians; matrices take row vectors (p * M).

#include <optional>

#include "platform/math/types.h"

namespace persistence {

struct Box3 {
    math::Vec3 min;
    math::Vec3 max;
};

struct Box2 {
    math::Vec2 min;
    math::Vec2 max;
};

float Vec3Length(math::Vec3 v);
float Vec3LengthSq(math::Vec3 v);
float Vec2Length(math::Vec2 v);
// (b - a) normalised; the zero vector when a equals b.
math::Vec3 Vec3Direction(math::Vec3 a, math::Vec3 b);
// Every component of a at least the matching one of b; false when a NaN takes part.
bool Vec3GreaterEqual(math::Vec3 a, math::Vec3 b);
float Distance3Squared(math::Vec3 a, math::Vec3 b);
float Distance2Squared(math::Vec2 a, math::Vec2 b);

// The smallest and largest dot product of the axis with the box's corners; nullopt for a box
// whose maximum is not at least its minimum.
struct Interval {
    float low = 0;
    float high = 0;
};
std::optional<Interval> ProjectBoxOnAxis(const Box3& box, math::Vec3 axis);

math::Vec3 SphericalToCartesian(float radius, float azimuth, float elevation);
struct Spherical {
    float radius = 0;
    float azimuth = 0;
    float elevation = 0;
};
// All zero for a vector of (nearly) no length; straight up or down on the vertical axis.
Spherical CartesianToSpherical(math::Vec3 v);
// The point of the line through a and b nearest p; a when a and b (nearly) coincide.
math::Vec3 ClosestPointOnLine(math::Vec3 p, math::Vec3 a, math::Vec3 b);

math::Vec2 Vec2Combine(math::Vec2 u, math::Vec2 v, float s, float t);
math::Vec2 Vec2Midpoint(math::Vec2 a, math::Vec2 b);
math::Vec2 Vec2TransformCoord(math::Vec2 p, const math::Mat4& m);

// Scaling (sx, sy, 1), then the rotation about z, then the translation.
math::Mat4 Matrix2DFromParts(float angle, float tx, float ty, float sx, float sy);
// Scaling, rotation about x, rotation about z, translation.
math::Mat4 MatrixFromParts(float angleZ, float angleX, math::Vec3 translation, math::Vec3 scale);

struct Placement2D {
    math::Vec2 origin;
    math::Vec2 scale;
    float angle = 0;
};
Placement2D Matrix2DDecompose(const math::Mat4& m);

struct MatrixParts {
    math::Vec3 scale;
    math::Mat4 rotation;  // rows 1 to 3 normalised, no translation
    math::Vec3 translation;
};
MatrixParts DecomposeMatrix(const math::Mat4& m);

// Angles (x, y, z) with M = RotationX(x) * RotationY(y) * RotationZ(z). Rotations about one
// axis only are recognised with a tolerance of 0.0001 and answered exactly for that axis.
math::Vec3 MatrixToRotationAngles(const math::Mat4& m);

// The counterpart of MatrixFromParts for matrices without a rotation about y.
struct Placement {
    float angleZ = 0;
    float angleX = 0;
    math::Vec3 translation;
    math::Vec2 scale;
};
Placement DecomposePlacementMatrix(const math::Mat4& m);

math::Vec3 BoxCentre(const Box3& box);

inline void UpdateMin(float& value, float candidate) {
    if (candidate < value) {
        value = candidate;
    }
}
inline void UpdateMax(float& value, float candidate) {
    if (candidate > value) {
        value = candidate;
    }
}
inline void UpdateMinMax(float& low, float& high, float candidate) {
    UpdateMin(low, candidate);
    UpdateMax(high, candidate);
}
inline void UpdateMin2(math::Vec2& value, math::Vec2 candidate) {
    UpdateMin(value.x, candidate.x);
    UpdateMin(value.y, candidate.y);
}
inline void UpdateMax2(math::Vec2& value, math::Vec2 candidate) {
    UpdateMax(value.x, candidate.x);
    UpdateMax(value.y, candidate.y);
}
inline void UpdateBox2(Box2& box, math::Vec2 candidate) {
    UpdateMin2(box.min, candidate);
    UpdateMax2(box.max, candidate);
}
inline float MinFloat(float a, float b) {
    return b < a ? b : a;
}
inline float MaxFloat(float a, float b) {
    return b > a ? b : a;
}
inline float AbsFloat(float x) {
    return x < 0 ? -x : x;
}

}  // namespace persistence
