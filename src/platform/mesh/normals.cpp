#include "platform/mesh/normals.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mesh {

namespace {

// The angle between two edges leaving a corner; zero when either edge is degenerate.
float CornerAngle(math::Vec3 a, math::Vec3 b) {
    const float la = math::Length(a);
    const float lb = math::Length(b);
    if (la <= 0 || lb <= 0) {
        return 0;
    }
    const float c = std::clamp(math::Dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c);
}

}  // namespace

math::Vec3 FaceNormal(math::Vec3 p0, math::Vec3 p1, math::Vec3 p2) {
    return math::Normalize(math::Cross(p1 - p0, p2 - p0));
}

bool ComputeNormals(Mesh& mesh) {
    if (!IsValid(mesh) || !mesh.layout.HasNormal()) {
        return false;
    }
    std::vector<math::Vec3> sums(mesh.VertexCount());
    for (std::size_t face = 0; face < mesh.FaceCount(); ++face) {
        const std::uint32_t i[3] = {mesh.Index(face, 0), mesh.Index(face, 1), mesh.Index(face, 2)};
        const math::Vec3 p[3] = {mesh.Position(i[0]), mesh.Position(i[1]), mesh.Position(i[2])};
        const math::Vec3 n = FaceNormal(p[0], p[1], p[2]);
        if (n == math::Vec3{}) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const float angle = CornerAngle(p[(k + 1) % 3] - p[k], p[(k + 2) % 3] - p[k]);
            sums[i[k]] += n * angle;
        }
    }
    for (std::size_t v = 0; v < sums.size(); ++v) {
        mesh.SetNormal(v, math::Normalize(sums[v]));
    }
    return true;
}

}  // namespace mesh
