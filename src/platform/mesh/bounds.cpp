#include "platform/mesh/bounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mesh {

namespace {

// The vertices whose position lies inside the bytes.
std::size_t CountOf(std::span<const std::uint8_t> vertices, std::size_t stride) {
    if (stride < 12 || vertices.size() < 12) {
        return 0;
    }
    return (vertices.size() - 12) / stride + 1;
}

math::Vec3 PositionAt(std::span<const std::uint8_t> vertices, std::size_t stride, std::size_t i) {
    math::Vec3 p;
    std::memcpy(&p, vertices.data() + i * stride, sizeof p);
    return p;
}

}  // namespace

std::optional<Box> ComputeBoundingBox(std::span<const std::uint8_t> vertices, std::size_t stride) {
    const std::size_t count = CountOf(vertices, stride);
    if (count == 0) {
        return std::nullopt;
    }
    Box box{PositionAt(vertices, stride, 0), PositionAt(vertices, stride, 0)};
    for (std::size_t i = 1; i < count; ++i) {
        const math::Vec3 p = PositionAt(vertices, stride, i);
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    return box;
}

std::optional<Box> ComputeBoundingBox(const Mesh& mesh) {
    return ComputeBoundingBox(mesh.vertices, mesh.layout.Stride());
}

std::optional<Sphere> ComputeBoundingSphere(std::span<const std::uint8_t> vertices,
                                            std::size_t stride) {
    const std::size_t count = CountOf(vertices, stride);
    if (count == 0) {
        return std::nullopt;
    }
    double sum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        const math::Vec3 p = PositionAt(vertices, stride, i);
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    Sphere sphere;
    sphere.centre = {static_cast<float>(sum[0] / static_cast<double>(count)),
                     static_cast<float>(sum[1] / static_cast<double>(count)),
                     static_cast<float>(sum[2] / static_cast<double>(count))};
    for (std::size_t i = 0; i < count; ++i) {
        sphere.radius =
            std::max(sphere.radius, math::Length(PositionAt(vertices, stride, i) - sphere.centre));
    }
    return sphere;
}

std::optional<Sphere> ComputeBoundingSphere(const Mesh& mesh) {
    return ComputeBoundingSphere(mesh.vertices, mesh.layout.Stride());
}

}  // namespace mesh
