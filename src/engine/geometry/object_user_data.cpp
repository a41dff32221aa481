// Geometry that an object's users attach to it.

#include "engine/geometry/object.h"

void Object_::SetUserData(const GeometryPart* parts, const math::Mat4* matrices,
                          std::uint32_t count) {
    if (!userMatrices_.empty()) {
        FreeGeometryParts(&userParts_, static_cast<std::uint32_t>(userMatrices_.size()));
    }
    userParts_ = nullptr;
    userMatrices_.clear();
    if (count == 0 || parts == nullptr || matrices == nullptr) {
        return;
    }
    userParts_ = CopyGeometryParts(parts, count);
    if (userParts_ != nullptr) {
        userMatrices_.assign(matrices, matrices + count);
    }
}
