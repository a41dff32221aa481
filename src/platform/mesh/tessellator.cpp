#include "platform/mesh/tessellator.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace mesh {

namespace {

// The tessellator refuses larger coordinates.
constexpr double kMaxCoordinate = 1.0e150;

// Vertex ids travel through the tessellator as pointer values offset by one, so that the
// tessellator's null for a missing neighbour stays distinguishable from vertex 0.
void* ToData(std::uint32_t id) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id) + 1);
}

std::uint32_t FromData(void* data) {
    return data ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data) - 1)
                : kNoSource;
}

struct Collector {
    std::size_t pointCount = 0;
    Tessellation result;
    bool inLoop = false;
    GLenum error = 0;
};

Collector& CollectorOf(void* polygonData) {
    return *static_cast<Collector*>(polygonData);
}

void GLAPIENTRY OnBegin(GLenum type, void* polygonData) {
    Collector& collector = CollectorOf(polygonData);
    collector.inLoop = type == GL_LINE_LOOP;
    if (collector.inLoop) {
        collector.result.loops.emplace_back();
    }
}

void GLAPIENTRY OnVertex(void* vertexData, void* polygonData) {
    Collector& collector = CollectorOf(polygonData);
    const std::uint32_t id = FromData(vertexData);
    if (collector.inLoop) {
        collector.result.loops.back().push_back(id);
    } else {
        collector.result.triangles.push_back(id);
    }
}

// Registering an edge-flag callback makes the tessellator emit separate triangles only.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY OnCombine(GLdouble coords[3], void* vertexData[4], GLfloat weights[4],
                          void** outData, void* polygonData) {
    Collector& collector = CollectorOf(polygonData);
    CombinedVertex vertex;
    vertex.position = {coords[0], coords[1], coords[2]};
    for (int i = 0; i < 4; ++i) {
        vertex.sources[i] = FromData(vertexData[i]);
        vertex.weights[i] = vertex.sources[i] == kNoSource ? 0.0f : weights[i];
    }
    const auto id =
        static_cast<std::uint32_t>(collector.pointCount + collector.result.combined.size());
    collector.result.combined.push_back(vertex);
    *outData = ToData(id);
}

void GLAPIENTRY OnError(GLenum error, void* polygonData) {
    Collector& collector = CollectorOf(polygonData);
    if (collector.error == 0) {
        collector.error = error;
    }
}

GLdouble RuleOf(WindingRule rule) {
    switch (rule) {
        case WindingRule::Odd:
            return GLU_TESS_WINDING_ODD;
        case WindingRule::NonZero:
            return GLU_TESS_WINDING_NONZERO;
        case WindingRule::Positive:
            return GLU_TESS_WINDING_POSITIVE;
        case WindingRule::Negative:
            return GLU_TESS_WINDING_NEGATIVE;
        case WindingRule::AbsGeqTwo:
            return GLU_TESS_WINDING_ABS_GEQ_TWO;
    }
    return GLU_TESS_WINDING_ODD;
}

bool Usable(double c) {
    return std::isfinite(c) && std::fabs(c) <= kMaxCoordinate;
}

std::optional<Tessellation> Fail(std::string* error, std::string reason) {
    if (error) {
        *error = std::move(reason);
    }
    return std::nullopt;
}

struct TessDeleter {
    void operator()(GLUtesselator* tess) const { gluDeleteTess(tess); }
};

using CallbackFn = void(GLAPIENTRY*)();

template <typename F>
CallbackFn AsCallback(F* function) {
    return reinterpret_cast<CallbackFn>(function);
}

}  // namespace

std::optional<Tessellation> Tessellate(std::span<const TessPoint> points,
                                       std::span<const std::vector<std::uint32_t>> contours,
                                       const TessellationOptions& options, std::string* error) {
    for (const TessPoint& p : points) {
        if (!Usable(p.x) || !Usable(p.y) || !Usable(p.z)) {
            return Fail(error, "a point's coordinate is not finite or too large");
        }
    }
    for (const auto& contour : contours) {
        for (std::uint32_t index : contour) {
            if (index >= points.size()) {
                return Fail(error, "a contour names a point that does not exist");
            }
        }
    }
    std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
    if (!tess) {
        return Fail(error, "the tessellator could not be created");
    }
    Collector collector;
    collector.pointCount = points.size();

    GLUtesselator* t = tess.get();
    gluTessProperty(t, GLU_TESS_WINDING_RULE, RuleOf(options.rule));
    gluTessProperty(t, GLU_TESS_TOLERANCE, options.tolerance);
    gluTessProperty(t, GLU_TESS_BOUNDARY_ONLY, options.boundaryOnly ? GL_TRUE : GL_FALSE);
    if (options.normal) {
        gluTessNormal(t, options.normal->x, options.normal->y, options.normal->z);
    }
    gluTessCallback(t, GLU_TESS_BEGIN_DATA, AsCallback(&OnBegin));
    gluTessCallback(t, GLU_TESS_VERTEX_DATA, AsCallback(&OnVertex));
    gluTessCallback(t, GLU_TESS_COMBINE_DATA, AsCallback(&OnCombine));
    gluTessCallback(t, GLU_TESS_ERROR_DATA, AsCallback(&OnError));
    if (!options.boundaryOnly) {
        gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, AsCallback(&OnEdgeFlag));
    }

    // The tessellator keeps the coordinate pointers until the polygon ends.
    std::vector<std::array<GLdouble, 3>> coords(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        coords[i] = {points[i].x, points[i].y, points[i].z};
    }
    gluTessBeginPolygon(t, &collector);
    for (const auto& contour : contours) {
        if (contour.size() < 3) {
            continue;
        }
        gluTessBeginContour(t);
        for (std::uint32_t index : contour) {
            gluTessVertex(t, coords[index].data(), ToData(index));
        }
        gluTessEndContour(t);
    }
    gluTessEndPolygon(t);

    if (collector.error != 0) {
        const auto* text = reinterpret_cast<const char*>(gluErrorString(collector.error));
        return Fail(error, std::string("the tessellator failed: ") + (text ? text : "unknown"));
    }
    if (collector.result.triangles.size() % 3 != 0) {
        return Fail(error, "the tessellator returned an incomplete triangle");
    }
    return std::move(collector.result);
}

}  // namespace mesh
