#include "platform/image/canvas.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

namespace image {

namespace {

// A pen at most this wide on the device is drawn as a one-pixel hairline; the margin keeps pens
// that were sized to exactly one device unit through a float transform on the hairline side.
constexpr float kHairlineDeviceWidth = 1.001f;

struct Figure {
    std::size_t first = 0;
    std::size_t end = 0;  // one past the last point
    bool closed = false;
};

std::vector<Figure> FiguresOf(std::span<const PathPoint> points) {
    std::vector<Figure> figures;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if ((points[i].type & kPathKindMask) == kPathStart || figures.empty()) {
            figures.push_back({i, i, false});
        }
        figures.back().end = i + 1;
        if (points[i].type & kPathCloseFlag) {
            figures.back().closed = true;
        }
    }
    return figures;
}

QPointF ToQt(math::Vec2 p) {
    return {p.x, p.y};
}

QPainterPath ToQt(std::span<const PathPoint> points, const Figure& figure) {
    QPainterPath path;
    path.moveTo(ToQt(points[figure.first].point));
    for (std::size_t i = figure.first + 1; i < figure.end; ++i) {
        if ((points[i].type & kPathKindMask) == kPathBezier && i + 2 < figure.end) {
            path.cubicTo(ToQt(points[i].point), ToQt(points[i + 1].point),
                         ToQt(points[i + 2].point));
            i += 2;
        } else {
            path.lineTo(ToQt(points[i].point));
        }
    }
    if (figure.closed) {
        path.closeSubpath();
    }
    return path;
}

QPainterPath ToQt(const Path& path) {
    QPainterPath result;
    for (const Figure& figure : FiguresOf(path.Points())) {
        result.addPath(ToQt(path.Points(), figure));
    }
    return result;
}

QColor ToQColor(Argb colour) {
    return QColor::fromRgba(colour);
}

Qt::PenJoinStyle ToQt(LineJoin join) {
    switch (join) {
        case LineJoin::kBevel:
            return Qt::BevelJoin;
        case LineJoin::kRound:
            return Qt::RoundJoin;
        case LineJoin::kMiterClipped:
            return Qt::MiterJoin;
        case LineJoin::kMiter:
            break;
    }
    // A plain mitre beyond its limit falls back to a bevel.
    return Qt::SvgMiterJoin;
}

// The outline of a cap at the end point, facing along the outward unit direction.
QPainterPath CapOutline(LineCap cap, math::Vec2 end, math::Vec2 outward, float width) {
    const math::Vec2 side{-outward.y, outward.x};
    const float h = width / 2;
    QPainterPath shape;
    auto polygon = [&](std::initializer_list<math::Vec2> corners) {
        QPolygonF points;
        for (math::Vec2 c : corners) {
            points << ToQt(c);
        }
        shape.addPolygon(points);
        shape.closeSubpath();
    };
    switch (cap) {
        case LineCap::kSquare:
            polygon({end + side * h, end + side * h + outward * h, end - side * h + outward * h,
                     end - side * h});
            break;
        case LineCap::kRound:
            shape.addEllipse(ToQt(end), h, h);
            break;
        case LineCap::kTriangle:
            polygon({end + side * h, end + outward * h, end - side * h});
            break;
        case LineCap::kSquareAnchor:
            polygon({end + (side + outward) * width, end + (outward - side) * width,
                     end - (side + outward) * width, end + (side - outward) * width});
            break;
        case LineCap::kRoundAnchor:
            shape.addEllipse(ToQt(end), width, width);
            break;
        case LineCap::kDiamondAnchor:
            polygon({end + outward * width, end + side * width, end - outward * width,
                     end - side * width});
            break;
        case LineCap::kArrowAnchor:
            polygon({end + outward * width, end - outward * width + side * width,
                     end - outward * width - side * width});
            break;
        case LineCap::kFlat:
        case LineCap::kNoAnchor:
            break;
    }
    return shape;
}

// Whether the dash pattern (lengths in world units) is on at the given distance along a figure.
bool DashIsOnAt(const std::vector<float>& pattern, float distance) {
    float period = 0;
    for (float length : pattern) {
        period += length;
    }
    if (!(period > 0)) {
        return true;
    }
    float position = std::fmod(distance, period);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (position <= pattern[i]) {
            return i % 2 == 0;
        }
        position -= pattern[i];
    }
    return true;
}

// The direction in which the figure leaves its point `at`, looking from `step` onwards.
std::optional<math::Vec2> OutwardDirection(std::span<const PathPoint> points, std::size_t at,
                                           std::size_t from, std::size_t to, int step) {
    for (std::size_t i = from; i != to; i += step) {
        if (!(points[i].point == points[at].point)) {
            return math::Normalize(points[at].point - points[i].point);
        }
    }
    return std::nullopt;
}

QPainterPath FigureOutline(std::span<const PathPoint> points, const Figure& figure, const Pen& pen,
                           const std::vector<float>& dashes) {
    const QPainterPath shape = ToQt(points, figure);
    const bool inset = pen.alignment == PenAlignment::kInset && figure.closed;
    QPainterPathStroker stroker;
    // An inset stroke is a centred stroke twice as wide, cut down to the figure's inside.
    stroker.setWidth(inset ? pen.width * 2 : pen.width);
    stroker.setJoinStyle(ToQt(pen.join));
    stroker.setMiterLimit(pen.miterLimit);
    stroker.setCapStyle(Qt::FlatCap);
    if (!dashes.empty()) {
        QList<qreal> pattern;
        for (float length : dashes) {
            pattern << (inset ? length / 2 : length);
        }
        stroker.setDashPattern(pattern);
    }
    QPainterPath outline = stroker.createStroke(shape);
    if (inset) {
        return outline.intersected(shape);
    }
    if (figure.closed || figure.end - figure.first < 2) {
        return outline;
    }
    const auto start = OutwardDirection(points, figure.first, figure.first + 1, figure.end, 1);
    if (!start) {
        return outline;
    }
    const std::size_t last = figure.end - 1;
    const auto end = OutwardDirection(points, last, last - 1, figure.first - 1, -1);
    QPainterPath caps;
    caps.addPath(CapOutline(pen.startCap, points[figure.first].point, *start, pen.width));
    bool endIsOn = true;
    if (!dashes.empty()) {
        // The end takes its cap only when the pattern is on there.
        std::vector<float> pattern;
        for (float length : dashes) {
            pattern.push_back(length * pen.width);
        }
        endIsOn = DashIsOnAt(pattern, static_cast<float>(shape.length()));
    }
    if (endIsOn && end) {
        caps.addPath(CapOutline(pen.endCap, points[last].point, *end, pen.width));
    }
    if (caps.isEmpty()) {
        return outline;
    }
    return outline.united(caps);
}

}  // namespace

Status Pen::SetDashPattern(std::vector<float> pattern) {
    const bool valid = !pattern.empty() && pattern.size() % 2 == 0 &&
                       std::all_of(pattern.begin(), pattern.end(), [](float length) {
                           return length > 0 && std::isfinite(length);
                       });
    if (!valid) {
        lastStatus = Status::kInvalidParameter;
        return lastStatus;
    }
    dashPattern = std::move(pattern);
    return Status::kOk;
}

std::vector<float> Pen::EffectiveDashPattern() const {
    switch (dashStyle) {
        case DashStyle::kDash:
            return {3, 1};
        case DashStyle::kDot:
            return {1, 1};
        case DashStyle::kDashDot:
            return {3, 1, 1, 1};
        case DashStyle::kDashDotDot:
            return {3, 1, 1, 1, 1, 1};
        case DashStyle::kCustom:
            return dashPattern;
        case DashStyle::kSolid:
            break;
    }
    return {};
}

struct Canvas::Painter {
    explicit Painter(Bitmap& target)
        : image(reinterpret_cast<uchar*>(target.pixels.data()), target.width, target.height,
                target.width * 4, QImage::Format_ARGB32),
          painter(&image) {}

    // Prepares the painter for one call: device clip, then the world transform and smoothing.
    void Begin(const Matrix2D& world, SmoothingMode smoothing, const std::optional<RectF>& clip) {
        painter.save();
        painter.resetTransform();
        if (clip) {
            painter.setClipRect(QRectF(clip->x, clip->y, clip->width, clip->height));
        }
        painter.setTransform(
            QTransform(world.m11, world.m12, world.m21, world.m22, world.dx, world.dy));
        painter.setRenderHint(QPainter::Antialiasing, IsAntiAliased(smoothing));
    }
    void End() { painter.restore(); }

    QImage image;
    QPainter painter;
};

Canvas::Canvas(Bitmap& target) : target_(target) {
    if (!target_.empty()) {
        painter_ = std::make_unique<Painter>(target_);
    }
}

Canvas::~Canvas() = default;

void Canvas::TranslateTransform(float dx, float dy) {
    world_ = Matrix2D::Translation(dx, dy) * world_;
}

void Canvas::RotateTransform(float degrees) {
    world_ = Matrix2D::Rotation(degrees) * world_;
}

RectF Canvas::ClipBounds() const {
    float left = 0, top = 0;
    float right = static_cast<float>(target_.width), bottom = static_cast<float>(target_.height);
    if (clipPixels_) {
        left = std::max(left, clipPixels_->x);
        top = std::max(top, clipPixels_->y);
        right = std::min(right, clipPixels_->x + clipPixels_->width);
        bottom = std::min(bottom, clipPixels_->y + clipPixels_->height);
    }
    const auto inverse = world_.Inverse();
    if (!inverse || right <= left || bottom <= top) {
        return {};
    }
    const math::Vec2 corners[] = {inverse->Apply({left, top}), inverse->Apply({right, top}),
                                  inverse->Apply({left, bottom}), inverse->Apply({right, bottom})};
    math::Vec2 low = corners[0], high = corners[0];
    for (math::Vec2 c : corners) {
        low = {std::min(low.x, c.x), std::min(low.y, c.y)};
        high = {std::max(high.x, c.x), std::max(high.y, c.y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

void Canvas::Clear(Argb colour) {
    std::fill(target_.pixels.begin(), target_.pixels.end(), colour);
}

Status Canvas::DrawPath(const Pen& pen, const Path& path) {
    if (!(pen.width >= 0) || !std::isfinite(pen.width)) {
        return Status::kInvalidParameter;
    }
    if (!painter_ || path.Empty()) {
        return Status::kOk;
    }
    const std::vector<float> dashes = pen.EffectiveDashPattern();
    const float deviceScale = std::sqrt(std::abs(world_.Determinant()));
    painter_->Begin(world_, smoothing_, clipPixels_);
    QPainter& painter = painter_->painter;
    if (pen.width * deviceScale <= kHairlineDeviceWidth) {
        QPen hairline(ToQColor(pen.colour));
        hairline.setWidth(0);  // cosmetic: one pixel whatever the transform
        hairline.setCapStyle(Qt::FlatCap);
        hairline.setJoinStyle(Qt::MiterJoin);
        if (!dashes.empty()) {
            hairline.setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
        }
        painter.strokePath(ToQt(path), hairline);
    } else {
        const auto points = path.Points();
        const auto figures = FiguresOf(points);
        QPainterPath outline;
        outline.setFillRule(Qt::WindingFill);
        for (const Figure& figure : figures) {
            const QPainterPath piece = FigureOutline(points, figure, pen, dashes);
            outline = figures.size() == 1 ? piece : outline.united(piece);
        }
        painter.fillPath(outline, ToQColor(pen.colour));
    }
    painter_->End();
    return Status::kOk;
}

Status Canvas::FillPath(Argb colour, const Path& path, bool winding) {
    if (!painter_ || path.Empty()) {
        return Status::kOk;
    }
    QPainterPath shape;
    for (const Figure& figure : FiguresOf(path.Points())) {
        QPainterPath piece = ToQt(path.Points(), figure);
        piece.closeSubpath();
        shape.addPath(piece);
    }
    shape.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
    painter_->Begin(world_, smoothing_, clipPixels_);
    painter_->painter.fillPath(shape, ToQColor(colour));
    painter_->End();
    return Status::kOk;
}

}  // namespace image
