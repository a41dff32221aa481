#include "platform/mesh/normals.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mesh {

namespace {

// The angle at a corner between the edge leaving it (`out`) and the edge arriving at it (`in`),
// given their lengths; zero when either edge is degenerate. The angle between `out` and `-in`
// is the same, to the bit, as that of the two edges leaving the corner.
float CornerAngle(math::Vec3 out, float outLength, math::Vec3 in, float inLength) {
    if (outLength <= 0 || inLength <= 0) {
        return 0;
    }
    const float c = std::clamp(-math::Dot(out, in) / (outLength * inLength), -1.0f, 1.0f);
    return std::acos(c);
}

}  // namespace

math::Vec3 FaceNormal(math::Vec3 p0, math::Vec3 p1, math::Vec3 p2) {
    return math::Normalize(math::Cross(p1 - p0, p2 - p0));
}

std::vector<math::Vec3> VertexNormals(const Mesh& mesh) {
    if (!IsValid(mesh)) {
        return {};
    }
    std::vector<math::Vec3> sums(mesh.VertexCount());
    for (std::size_t face = 0; face < mesh.FaceCount(); ++face) {
        const std::uint32_t i[3] = {mesh.Index(face, 0), mesh.Index(face, 1), mesh.Index(face, 2)};
        const math::Vec3 p[3] = {mesh.Position(i[0]), mesh.Position(i[1]), mesh.Position(i[2])};
        const math::Vec3 n = FaceNormal(p[0], p[1], p[2]);
        if (n == math::Vec3{}) {
            continue;
        }
        // Edge k runs from corner k to corner k + 1; each length serves both its corners.
        const math::Vec3 edges[3] = {p[1] - p[0], p[2] - p[1], p[0] - p[2]};
        const float lengths[3] = {math::Length(edges[0]), math::Length(edges[1]),
                                  math::Length(edges[2])};
        for (int k = 0; k < 3; ++k) {
            const int in = (k + 2) % 3;
            sums[i[k]] += n * CornerAngle(edges[k], lengths[k], edges[in], lengths[in]);
        }
    }
    for (math::Vec3& sum : sums) {
        sum = math::Normalize(sum);
    }
    return sums;
}

bool ComputeNormals(Mesh& mesh) {
    if (!IsValid(mesh) || !mesh.layout.HasNormal()) {
        return false;
    }
    const std::vector<math::Vec3> normals = VertexNormals(mesh);
    for (std::size_t v = 0; v < normals.size(); ++v) {
        mesh.SetNormal(v, normals[v]);
    }
    return true;
}

}  // namespace mesh
