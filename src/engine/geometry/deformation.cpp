#include "engine/geometry/deformation.h"

#include <cstring>

#include "platform/math/plane.h"

bool CompareDeformationLists(std::span<const Deformation> a, std::span<const Deformation> b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) {
            return false;
        }
    }
    return true;
}

void ApplyDeformation(const Deformation& entry, const std::uint8_t* measure,
                      const std::uint8_t* start, std::uint8_t* out, std::size_t count,
                      std::size_t stride) {
    const float half = entry.baseWidth * 0.5f;
    const math::Vec3 shift =
        math::NormalOf(entry.plane) * ((entry.newWidth - entry.baseWidth) * 0.5f);
    for (std::size_t v = 0; v < count; ++v) {
        math::Vec3 m;
        std::memcpy(static_cast<void*>(&m), measure + v * stride, sizeof m);
        math::Vec3 p;
        std::memcpy(static_cast<void*>(&p), start + v * stride, sizeof p);
        if (out != start) {
            std::memcpy(out + v * stride, start + v * stride, stride);
        }
        const float d = math::DotCoord(entry.plane, m);
        if (d < -half) {
            p -= shift;
        } else if (d > half) {
            p += shift;
        } else if (half > 0) {
            p += shift * (d / half);
        }
        std::memcpy(out + v * stride, static_cast<const void*>(&p), sizeof p);
    }
}
