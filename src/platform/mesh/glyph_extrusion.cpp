#include "platform/mesh/glyph_extrusion.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <cmath>
#include <vector>

#include "platform/mesh/tessellator.h"

namespace mesh {

namespace {

// Outlines are taken at this many pixels per em, then scaled down to em units.
constexpr double kEmPixels = 1024;
constexpr double kDefaultDeviation = 0.01;
constexpr double kSmallestDeviation = 1e-4;
constexpr int kMaxCurveSplits = 10;
// Side normals are shared across turns of the outline gentler than about 40 degrees.
constexpr float kSmoothTurnCosine = 0.766f;

using Contour = std::vector<TessPoint>;

std::optional<Mesh> Fail(std::string* error, std::string reason) {
    if (error) {
        *error = std::move(reason);
    }
    return std::nullopt;
}

double DistanceToLine(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    if (length == 0) {
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    }
    return std::fabs((p.x() - a.x()) * d.y() - (p.y() - a.y()) * d.x()) / length;
}

// Appends the cubic's points after p0, ending with p3, each piece within `tolerance` pixels.
void FlattenCubic(QPointF p0, QPointF c1, QPointF c2, QPointF p3, double tolerance, int depth,
                  std::vector<QPointF>& out) {
    if (depth >= kMaxCurveSplits ||
        std::max(DistanceToLine(c1, p0, p3), DistanceToLine(c2, p0, p3)) <= tolerance) {
        out.push_back(p3);
        return;
    }
    const QPointF a = (p0 + c1) / 2, b = (c1 + c2) / 2, c = (c2 + p3) / 2;
    const QPointF ab = (a + b) / 2, bc = (b + c) / 2;
    const QPointF mid = (ab + bc) / 2;
    FlattenCubic(p0, a, ab, mid, tolerance, depth + 1, out);
    FlattenCubic(mid, bc, c, p3, tolerance, depth + 1, out);
}

// Closed contours in em units with y up; repeated points and the closing point dropped.
std::vector<Contour> OutlineContours(const QPainterPath& path, double tolerance) {
    std::vector<std::vector<QPointF>> subpaths;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || subpaths.empty()) {
            subpaths.emplace_back();
            subpaths.back().push_back(e);
        } else if (e.isLineTo()) {
            subpaths.back().push_back(e);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF start = subpaths.back().back();
            FlattenCubic(start, e, path.elementAt(i + 1), path.elementAt(i + 2), tolerance, 0,
                         subpaths.back());
            i += 2;
        }
    }
    std::vector<Contour> contours;
    for (const auto& subpath : subpaths) {
        Contour contour;
        for (const QPointF& p : subpath) {
            const TessPoint point{p.x() / kEmPixels, -p.y() / kEmPixels, 0};
            if (contour.empty() || point.x != contour.back().x || point.y != contour.back().y) {
                contour.push_back(point);
            }
        }
        while (contour.size() > 1 && contour.front().x == contour.back().x &&
               contour.front().y == contour.back().y) {
            contour.pop_back();
        }
        if (contour.size() >= 3) {
            contours.push_back(std::move(contour));
        }
    }
    return contours;
}

const TessPoint& PointOf(const std::vector<TessPoint>& points, const Tessellation& t,
                         std::uint32_t id) {
    return id < points.size() ? points[id] : t.combined[id - points.size()].position;
}

// All contours' points in one array, and each contour as indices into it.
std::pair<std::vector<TessPoint>, std::vector<std::vector<std::uint32_t>>> IndexContours(
    const std::vector<Contour>& contours) {
    std::vector<TessPoint> points;
    std::vector<std::vector<std::uint32_t>> indices;
    for (const Contour& contour : contours) {
        indices.emplace_back();
        for (const TessPoint& p : contour) {
            indices.back().push_back(static_cast<std::uint32_t>(points.size()));
            points.push_back(p);
        }
    }
    return {std::move(points), std::move(indices)};
}

// The outline of the filled region: counter-clockwise loops around filled parts, clockwise
// around holes, wherever the glyphs' own contours overlapped or ran either way.
std::optional<std::vector<Contour>> MergedLoops(const std::vector<Contour>& contours,
                                                std::string* error) {
    const auto [points, indices] = IndexContours(contours);
    TessellationOptions options{WindingRule::NonZero};
    options.normal = TessPoint{0, 0, 1};
    options.boundaryOnly = true;
    const auto boundary = Tessellate(points, indices, options, error);
    if (!boundary) {
        return std::nullopt;
    }
    std::vector<Contour> loops;
    for (const auto& loop : boundary->loops) {
        Contour contour;
        for (std::uint32_t id : loop) {
            contour.push_back(PointOf(points, *boundary, id));
        }
        if (contour.size() >= 3) {
            loops.push_back(std::move(contour));
        }
    }
    return loops;
}

class MeshBuilder {
  public:
    void Triangle(math::Vec3 a, math::Vec3 b, math::Vec3 c, math::Vec3 na, math::Vec3 nb,
                  math::Vec3 nc, math::Vec3 facing) {
        if (math::Dot(math::Cross(b - a, c - a), facing) < 0) {
            std::swap(b, c);
            std::swap(nb, nc);
        }
        Corner(a, na);
        Corner(b, nb);
        Corner(c, nc);
    }
    // A cap triangle over shared cap vertices (`first` is the cap's first vertex).
    void CapTriangle(std::uint32_t first, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                     math::Vec3 facing) {
        const math::Vec3 pa = positions_[first + a], pb = positions_[first + b],
                         pc = positions_[first + c];
        if (math::Dot(math::Cross(pb - pa, pc - pa), facing) < 0) {
            std::swap(b, c);
        }
        indices_.insert(indices_.end(), {first + a, first + b, first + c});
    }
    std::uint32_t VertexCount() const { return static_cast<std::uint32_t>(positions_.size()); }
    std::uint32_t AddVertex(math::Vec3 p, math::Vec3 n) {
        positions_.push_back(p);
        normals_.push_back(n);
        return static_cast<std::uint32_t>(positions_.size() - 1);
    }
    std::optional<Mesh> Finish(std::string* error) const {
        if (positions_.size() > kMaxVertices) {
            return Fail(error, "the text needs more vertices than 16-bit indices reach");
        }
        Mesh mesh(VertexLayout{kPositionFlag | kNormalFlag}, positions_.size(),
                  indices_.size() / 3);
        for (std::size_t v = 0; v < positions_.size(); ++v) {
            mesh.SetPosition(v, positions_[v]);
            mesh.SetNormal(v, normals_[v]);
        }
        for (std::size_t i = 0; i < indices_.size(); ++i) {
            mesh.indices[i] = static_cast<std::uint16_t>(indices_[i]);
        }
        return mesh;
    }

  private:
    void Corner(math::Vec3 p, math::Vec3 n) { indices_.push_back(AddVertex(p, n)); }

    std::vector<math::Vec3> positions_;
    std::vector<math::Vec3> normals_;
    std::vector<std::uint32_t> indices_;
};

math::Vec3 At(const TessPoint& p, float z) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), z};
}

bool AddCaps(const std::vector<Contour>& loops, float extrusion, MeshBuilder& builder,
             std::string* error) {
    const auto [points, indices] = IndexContours(loops);
    TessellationOptions options{WindingRule::Positive};
    options.normal = TessPoint{0, 0, 1};
    const auto caps = Tessellate(points, indices, options, error);
    if (!caps) {
        return false;
    }
    const float away = extrusion < 0 ? 1.0f : -1.0f;
    const std::uint32_t count = static_cast<std::uint32_t>(points.size() + caps->combined.size());
    for (const auto& [z, facing] : {std::pair{0.0f, away}, std::pair{extrusion, -away}}) {
        const math::Vec3 normal{0, 0, facing};
        const std::uint32_t first = builder.VertexCount();
        for (std::uint32_t id = 0; id < count; ++id) {
            builder.AddVertex(At(PointOf(points, *caps, id), z), normal);
        }
        for (std::size_t i = 0; i + 2 < caps->triangles.size(); i += 3) {
            builder.CapTriangle(first, caps->triangles[i], caps->triangles[i + 1],
                                caps->triangles[i + 2], normal);
        }
    }
    return true;
}

// The loops run with the filled region on their left, so the outside is on their right.
void AddSides(const std::vector<Contour>& loops, float extrusion, MeshBuilder& builder) {
    for (const Contour& loop : loops) {
        const std::size_t n = loop.size();
        std::vector<math::Vec3> segmentNormals(n);
        for (std::size_t i = 0; i < n; ++i) {
            const TessPoint& a = loop[i];
            const TessPoint& b = loop[(i + 1) % n];
            segmentNormals[i] = math::Normalize(
                math::Vec3{static_cast<float>(b.y - a.y), static_cast<float>(a.x - b.x), 0});
        }
        // Segments j - 1 and j meet at vertex j; segment `own`'s normal there.
        const auto normalAt = [&](std::size_t j, std::size_t own) {
            const math::Vec3 before = segmentNormals[(j + n - 1) % n];
            const math::Vec3 after = segmentNormals[j];
            return math::Dot(before, after) > kSmoothTurnCosine ? math::Normalize(before + after)
                                                                : segmentNormals[own];
        };
        for (std::size_t i = 0; i < n; ++i) {
            const math::Vec3 facing = segmentNormals[i];
            if (facing == math::Vec3{}) {
                continue;
            }
            const std::size_t next = (i + 1) % n;
            const math::Vec3 na = normalAt(i, i);
            const math::Vec3 nb = normalAt(next, i);
            const math::Vec3 a0 = At(loop[i], 0), b0 = At(loop[next], 0);
            const math::Vec3 a1 = At(loop[i], extrusion), b1 = At(loop[next], extrusion);
            builder.Triangle(a0, b0, b1, na, nb, nb, facing);
            builder.Triangle(a0, b1, a1, na, nb, na, facing);
        }
    }
}

// The font list names a family that several foundries make as "Family [foundry]".
bool IsInstalled(const QString& family) {
    for (QString listed : QFontDatabase::families()) {
        const qsizetype foundry = listed.indexOf(QStringLiteral(" ["));
        if (foundry >= 0 && listed.endsWith(QLatin1Char(']'))) {
            listed.truncate(foundry);
        }
        if (listed.compare(family, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<Mesh> ExtrudeText(std::string_view utf8Text, const TextFont& font, float deviation,
                                float extrusion, std::string* error) {
    if (!QGuiApplication::instance()) {
        return Fail(error, "glyph outlines need a running GUI application");
    }
    if (!std::isfinite(extrusion)) {
        return Fail(error, "the extrusion is not a finite number");
    }
    // Left to itself the font matcher may answer a missing family with a serif face.
    QString family = QString::fromStdString(font.family);
    if (family.isEmpty() || !IsInstalled(family)) {
        family = QStringLiteral("sans-serif");
    }
    QFont qfont(family);
    qfont.setStyleHint(QFont::SansSerif);
    qfont.setPixelSize(static_cast<int>(kEmPixels));
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setKerning(true);
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    QPainterPath path;
    path.addText(QPointF(0, 0), qfont,
                 QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size())));

    double tolerance = std::isfinite(deviation) && deviation > 0 ? deviation : kDefaultDeviation;
    tolerance = std::max(tolerance, kSmallestDeviation) * kEmPixels;
    const auto loops = MergedLoops(OutlineContours(path, tolerance), error);
    if (!loops) {
        return std::nullopt;
    }
    MeshBuilder builder;
    if (!AddCaps(*loops, extrusion, builder, error)) {
        return std::nullopt;
    }
    if (extrusion != 0) {
        AddSides(*loops, extrusion, builder);
    }
    return builder.Finish(error);
}

}  // namespace mesh
