// Fitting a camera to points: chosen model points are made to appear at chosen screen points.
// One to three points are fitted geometrically (pan, turn about the line of sight, zoom, turn
// about the line through two points); four or more by pose estimation with the POSIT method of
// DeMenthon and Davis.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/view.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"

namespace {

constexpr int kFitPasses = 20;
constexpr float kPi = 3.14159265f;

bool Finite(math::Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool DescIsFinite(const ViewDesc& d) {
    if (!Finite(d.eye) || !Finite(d.target) || !Finite(d.up)) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(d.window[i]) || !std::isfinite(d.referenceWindow[i])) {
            return false;
        }
    }
    return true;
}

// Writes a description only when every value is a number, so that no degenerate input leaves
// NaN in a view.
void Store(View_& view, const ViewDesc& desc) {
    if (DescIsFinite(desc)) {
        view.SetViewDesc(desc);
    }
}

std::optional<math::Vec3> Project(View_& view, math::Vec3 p) {
    math::Mat4 vp;
    if (base::Failed(view.GetViewProjectionMatrix(&vp))) {
        return std::nullopt;
    }
    return math::TransformCoord(p, vp);
}

// Normalised x and y span the window's width and height, which differ on a window that is not
// square. Angles and lengths on the screen are taken after scaling both by the window's half
// extents, in which units a turn of the camera turns the picture by the same angle.
math::Vec2 WindowScale(const ViewDesc& desc) {
    const float width = std::fabs(desc.window[1] - desc.window[0]);
    const float height = std::fabs(desc.window[2] - desc.window[3]);
    if (!(width > 0) || !(height > 0)) {
        return {1, 1};
    }
    return {width / 2, height / 2};
}

math::Vec2 OnWindow(math::Vec2 normalised, math::Vec2 scale) {
    return {normalised.x * scale.x, normalised.y * scale.y};
}

float SumScreenError(View_& view, std::span<const math::Vec3> points,
                     std::span<const math::Vec2> screen) {
    const math::Vec2 scale = WindowScale(view.desc());
    float sum = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto q = Project(view, points[i]);
        if (!q) {
            return 1e30f;
        }
        const float dx = (q->x - screen[i].x) * scale.x;
        const float dy = (q->y - screen[i].y) * scale.y;
        sum += dx * dx + dy * dy;
    }
    return std::isfinite(sum) ? sum : 1e30f;
}

// Turns eye, target and up about an axis through `pivot`.
void TurnCamera(ViewDesc& desc, math::Vec3 pivot, math::Vec3 axis, float angle) {
    const math::Mat4 turn =
        math::Translation(-pivot) * math::RotationAxis(axis, angle) * math::Translation(pivot);
    desc.eye = math::TransformCoord(desc.eye, turn);
    desc.target = math::TransformCoord(desc.target, turn);
    desc.up = math::TransformNormal(desc.up, math::RotationAxis(axis, angle));
}

void PanViewToPoint(View_& view, math::Vec3 p, math::Vec2 s) {
    math::Mat4 vp;
    math::Mat4 inverse;
    if (base::Failed(view.GetViewProjectionMatrix(&vp)) ||
        base::Failed(view.GetInverseViewProjectionMatrix(&inverse))) {
        return;
    }
    const math::Vec3 q = math::TransformCoord(p, vp);
    const math::Vec3 shown = math::TransformCoord({s.x, s.y, q.z}, inverse);
    ViewDesc desc = view.desc();
    const math::Vec3 shift = shown - p;
    desc.eye -= shift;
    desc.target -= shift;
    Store(view, desc);
}

// Pans the first point into place, then turns the camera about the line of sight through it so
// that the direction to the second point on screen matches.
void RotateViewToPoints(View_& view, math::Vec3 p1, math::Vec3 p2, math::Vec2 s1, math::Vec2 s2) {
    PanViewToPoint(view, p1, s1);
    const auto q1 = Project(view, p1);
    const auto q2 = Project(view, p2);
    if (!q1 || !q2) {
        return;
    }
    const math::Vec2 scale = WindowScale(view.desc());
    const math::Vec2 shownStep = OnWindow({q2->x - q1->x, q2->y - q1->y}, scale);
    const math::Vec2 pickedStep = OnWindow(s2 - s1, scale);
    const float projected = std::atan2(shownStep.y, shownStep.x);
    const float picked = std::atan2(pickedStep.y, pickedStep.x);
    const math::Vec3 axis = math::Normalize(p1 - view.desc().eye);
    if (axis == math::Vec3{} || (q2->x == q1->x && q2->y == q1->y) ||
        (s2.x == s1.x && s2.y == s1.y)) {
        return;
    }
    // Screen y grows downwards, so the turn's sense is settled by trying both.
    const float angle = picked - projected;
    const ViewDesc start = view.desc();
    float bestError = 1e30f;
    ViewDesc best = start;
    for (float sign : {1.0f, -1.0f}) {
        ViewDesc turned = start;
        TurnCamera(turned, p1, axis, sign * angle);
        View_ trial(turned);
        const math::Vec3 points[] = {p2};
        const math::Vec2 screens[] = {s2};
        const float error = SumScreenError(trial, points, screens);
        if (error < bestError) {
            bestError = error;
            best = turned;
        }
    }
    Store(view, best);
}

void ZoomViewToPoints(View_& view, math::Vec3 p1, math::Vec3 p2, math::Vec2 s1, math::Vec2 s2) {
    const auto q1 = Project(view, p1);
    const auto q2 = Project(view, p2);
    if (!q1 || !q2) {
        return;
    }
    const math::Vec2 scale = WindowScale(view.desc());
    const math::Vec2 shownStep = OnWindow({q2->x - q1->x, q2->y - q1->y}, scale);
    const math::Vec2 pickedStep = OnWindow(s2 - s1, scale);
    const float projected = std::hypot(shownStep.x, shownStep.y);
    const float picked = std::hypot(pickedStep.x, pickedStep.y);
    if (picked > 0 && projected > 0) {
        const float k = projected / picked;
        ViewDesc desc = view.desc();
        for (int i = 0; i < 4; ++i) {
            desc.window[i] *= k;
            desc.referenceWindow[i] *= k;
        }
        Store(view, desc);
    }
    PanViewToPoint(view, p1, s1);
}

void FitTwoPoints(View_& view, std::span<const math::Vec3> p, std::span<const math::Vec2> s) {
    for (int pass = 0; pass < kFitPasses; ++pass) {
        RotateViewToPoints(view, p[0], p[1], s[0], s[1]);
        ZoomViewToPoints(view, p[0], p[1], s[0], s[1]);
    }
}

// Turns the camera about the line from `axisPoint` through p1 until p3 lies in the plane through
// p1, the eye and the ray of its screen point; of the solutions the one that shows p3 nearest
// its screen point is kept (with `keepOrientation`, the smaller turn).
void RotateAboutAxisToPoint(View_& view, math::Vec3 p1, math::Vec3 axisPoint, math::Vec3 p3,
                            math::Vec2 s3, bool keepOrientation) {
    const math::Vec3 axis = math::Normalize(p1 - axisPoint);
    math::Mat4 inverse;
    if (axis == math::Vec3{} || base::Failed(view.GetInverseViewProjectionMatrix(&inverse))) {
        return;
    }
    const ViewDesc start = view.desc();
    const math::Vec3 onRay = math::TransformCoord({s3.x, s3.y, 0.5f}, inverse);
    const math::Vec3 normal = math::Cross(p1 - start.eye, onRay - start.eye);
    const math::Vec3 v = p3 - p1;
    const math::Vec3 u = v - axis * math::Dot(axis, v);
    const math::Vec3 w = math::Cross(axis, u);
    // Turning p3 by phi about the axis puts it at p1 + axis (axis . v) + u cos phi + w sin phi.
    const float a = math::Dot(normal, u);
    const float b = math::Dot(normal, w);
    const float c = math::Dot(normal, axis) * math::Dot(axis, v);
    const float r = std::hypot(a, b);
    if (!(r > 0)) {
        return;
    }
    const float base = std::atan2(b, a);
    const float spread = std::acos(std::clamp(-c / r, -1.0f, 1.0f));
    float candidates[4] = {base + spread, base - spread, base + spread + kPi, base - spread + kPi};
    const int count = keepOrientation ? 2 : 4;
    float bestError = 1e30f;
    ViewDesc best = start;
    float bestTurn = 1e30f;
    for (int i = 0; i < count; ++i) {
        // Turning the point by phi is turning the camera by -phi.
        float phi = std::remainder(candidates[i], 2 * kPi);
        ViewDesc turned = start;
        TurnCamera(turned, p1, axis, -phi);
        View_ trial(turned);
        const math::Vec3 points[] = {p3};
        const math::Vec2 screens[] = {s3};
        const float error = SumScreenError(trial, points, screens);
        const bool better = keepOrientation ? std::fabs(phi) < bestTurn : error < bestError;
        if (better) {
            bestError = error;
            bestTurn = std::fabs(phi);
            best = turned;
        }
    }
    Store(view, best);
}

void SearchViewRotation(View_& view, std::span<const math::Vec3> p, std::span<const math::Vec2> s,
                        bool keepOrientation, float from, float to, int steps, bool apply,
                        float* bestAngle) {
    float bestError = 1e10f;
    const ViewDesc start = view.desc();
    for (int i = 0; i < steps; ++i) {
        const float angle = from + static_cast<float>(i) * (to - from) / static_cast<float>(steps);
        ViewDesc turned = start;
        TurnCamera(turned, p[0], start.up, angle);
        View_ trial(turned);
        FitTwoPoints(trial, p, s);
        for (int pass = 0; pass < kFitPasses; ++pass) {
            RotateAboutAxisToPoint(trial, p[0], p[1], p[2], s[2], keepOrientation);
        }
        const float error = SumScreenError(trial, p.first(3), s.first(3));
        if (error < bestError) {
            bestError = error;
            *bestAngle = angle;
            if (apply) {
                Store(view, trial.desc());
            }
        }
    }
}

// --- Refinement -----------------------------------------------------------------------------

// The camera's seven free values: a slide of eye and target, a turn about three axes through the
// eye and a zoom of the window. Slides are in units of the eye's distance to the target.
constexpr int kCameraFreedoms = 7;
constexpr int kRefinePasses = 40;
constexpr double kLongestStep = 0.3;
// Damping beyond this means no step helps any more: the fit is as close as floats allow.
constexpr double kMostDamping = 1e8;

ViewDesc MoveCamera(const ViewDesc& start, const double (&change)[kCameraFreedoms]) {
    ViewDesc desc = start;
    const float reach = std::max(math::Length(start.target - start.eye), 1e-6f);
    const math::Vec3 slide{static_cast<float>(change[0]), static_cast<float>(change[1]),
                           static_cast<float>(change[2])};
    desc.eye += slide * reach;
    desc.target += slide * reach;
    const math::Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        TurnCamera(desc, desc.eye, axes[a], static_cast<float>(change[3 + a]));
    }
    const float zoom = std::exp(static_cast<float>(change[6]));
    for (int i = 0; i < 4; ++i) {
        desc.window[i] *= zoom;
        desc.referenceWindow[i] *= zoom;
    }
    return desc;
}

// The points' misses on the window, x and y of each, in the window's half extents.
std::optional<std::vector<double>> Misses(const ViewDesc& desc, std::span<const math::Vec3> points,
                                          std::span<const math::Vec2> screen) {
    View_ trial(desc);
    const math::Vec2 scale = WindowScale(desc);
    std::vector<double> misses;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto q = Project(trial, points[i]);
        if (!q || !std::isfinite(q->x) || !std::isfinite(q->y)) {
            return std::nullopt;
        }
        misses.push_back((q->x - screen[i].x) * scale.x);
        misses.push_back((q->y - screen[i].y) * scale.y);
    }
    return misses;
}

double SquaredLength(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) {
        sum += v * v;
    }
    return sum;
}

// Solves the damped normal equations (J^T J + damping I) x = -J^T r by elimination.
bool SolveStep(const std::vector<std::vector<double>>& jacobian, const std::vector<double>& misses,
               double damping, double (&step)[kCameraFreedoms]) {
    double a[kCameraFreedoms][kCameraFreedoms + 1] = {};
    for (int r = 0; r < kCameraFreedoms; ++r) {
        for (int c = 0; c < kCameraFreedoms; ++c) {
            for (std::size_t k = 0; k < misses.size(); ++k) {
                a[r][c] += jacobian[r][k] * jacobian[c][k];
            }
        }
        a[r][r] += damping;
        for (std::size_t k = 0; k < misses.size(); ++k) {
            a[r][kCameraFreedoms] -= jacobian[r][k] * misses[k];
        }
    }
    for (int col = 0; col < kCameraFreedoms; ++col) {
        int pivot = col;
        for (int r = col + 1; r < kCameraFreedoms; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) {
                pivot = r;
            }
        }
        if (!(std::fabs(a[pivot][col]) > 1e-30)) {
            return false;
        }
        std::swap(a[col], a[pivot]);
        for (int r = 0; r < kCameraFreedoms; ++r) {
            if (r != col) {
                const double factor = a[r][col] / a[col][col];
                for (int c = col; c <= kCameraFreedoms; ++c) {
                    a[r][c] -= factor * a[col][c];
                }
            }
        }
    }
    for (int r = 0; r < kCameraFreedoms; ++r) {
        step[r] = a[r][kCameraFreedoms] / a[r][r];
    }
    return true;
}

// The geometric fit of three points lands near, not on, the screen points (its turn is found by
// a search over steps); damped least squares over the camera's free values closes the rest.
void RefineFit(View_& view, std::span<const math::Vec3> points,
               std::span<const math::Vec2> screen) {
    ViewDesc current = view.desc();
    auto misses = Misses(current, points, screen);
    if (!misses) {
        return;
    }
    double damping = 1e-3;
    constexpr double kProbe = 1e-3;
    for (int pass = 0;
         pass < kRefinePasses && SquaredLength(*misses) > 1e-14 && damping < kMostDamping; ++pass) {
        std::vector<std::vector<double>> jacobian(kCameraFreedoms);
        for (int f = 0; f < kCameraFreedoms; ++f) {
            double probe[kCameraFreedoms] = {};
            probe[f] = kProbe;
            const auto moved = Misses(MoveCamera(current, probe), points, screen);
            if (!moved) {
                return;
            }
            for (std::size_t k = 0; k < misses->size(); ++k) {
                jacobian[f].push_back(((*moved)[k] - (*misses)[k]) / kProbe);
            }
        }
        double step[kCameraFreedoms];
        if (!SolveStep(jacobian, *misses, damping, step)) {
            return;
        }
        // A long step leaves the region where the linear model holds.
        double longest = 0;
        for (double v : step) {
            longest = std::max(longest, std::fabs(v));
        }
        if (longest > kLongestStep) {
            for (double& v : step) {
                v *= kLongestStep / longest;
            }
        }
        const ViewDesc tried = MoveCamera(current, step);
        const auto triedMisses = Misses(tried, points, screen);
        if (triedMisses && DescIsFinite(tried) &&
            SquaredLength(*triedMisses) < SquaredLength(*misses)) {
            current = tried;
            misses = triedMisses;
            damping = std::max(damping / 4, 1e-9);
        } else {
            damping *= 8;
        }
    }
    Store(view, current);
}

// --- Pose estimation -------------------------------------------------------------------------

struct PoseModel {
    math::Vec3 reference;
    std::vector<math::Vec3> differences;    // P_i - P_0
    std::vector<math::Vec3> pseudoInverse;  // column i of the 3 x m matrix (A^T A)^-1 A^T
};

std::optional<PoseModel> BuildPoseModel(std::span<const math::Vec3> points) {
    if (points.size() < 4) {
        return std::nullopt;
    }
    PoseModel model;
    model.reference = points[0];
    double n[3][3] = {};
    for (std::size_t i = 1; i < points.size(); ++i) {
        const math::Vec3 d = points[i] - points[0];
        model.differences.push_back(d);
        const double v[3] = {d.x, d.y, d.z};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                n[r][c] += v[r] * v[c];
            }
        }
    }
    // The 3 x 3 normal matrix, inverted by cofactors.
    const double det = n[0][0] * (n[1][1] * n[2][2] - n[1][2] * n[2][1]) -
                       n[0][1] * (n[1][0] * n[2][2] - n[1][2] * n[2][0]) +
                       n[0][2] * (n[1][0] * n[2][1] - n[1][1] * n[2][0]);
    double scale = 0;
    for (const auto& row : n) {
        for (double x : row) {
            scale = std::max(scale, std::fabs(x));
        }
    }
    // Coincident or coplanar points leave the pose undetermined.
    if (!(std::fabs(det) > 1e-9 * scale * scale * scale)) {
        return std::nullopt;
    }
    double inv[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = (n[r1][c1] * n[r2][c2] - n[r1][c2] * n[r2][c1]) / det;
        }
    }
    for (const math::Vec3& d : model.differences) {
        const double v[3] = {d.x, d.y, d.z};
        math::Vec3 column;
        column.x = static_cast<float>(inv[0][0] * v[0] + inv[0][1] * v[1] + inv[0][2] * v[2]);
        column.y = static_cast<float>(inv[1][0] * v[0] + inv[1][1] * v[1] + inv[1][2] * v[2]);
        column.z = static_cast<float>(inv[2][0] * v[0] + inv[2][1] * v[1] + inv[2][2] * v[2]);
        model.pseudoInverse.push_back(column);
    }
    return model;
}

std::optional<math::Mat4> EstimatePose(const PoseModel& model, std::span<const math::Vec2> screen,
                                       float aspect, float f) {
    if (!(f > 0) || screen.size() != model.differences.size() + 1) {
        return std::nullopt;
    }
    const std::size_t m = model.differences.size();
    const float x0 = screen[0].x;
    const float y0 = screen[0].y;
    std::vector<float> e(m, 0.0f);
    std::vector<float> xs(m), ys(m);
    math::Vec3 i, j, k;
    float s = 0;
    for (int pass = 0; pass < 10; ++pass) {
        float change = 0;
        for (std::size_t p = 0; p < m; ++p) {
            const float x = x0 - screen[p + 1].x * (1 + e[p]);
            const float y = aspect * (y0 - screen[p + 1].y * (1 + e[p]));
            if (pass > 0) {
                change = std::max({change, std::fabs(x - xs[p]), std::fabs(y - ys[p])});
            }
            xs[p] = x;
            ys[p] = y;
        }
        math::Vec3 big_i, big_j;
        for (std::size_t p = 0; p < m; ++p) {
            big_i += model.pseudoInverse[p] * xs[p];
            big_j += model.pseudoInverse[p] * ys[p];
        }
        const float s1 = math::Length(big_i);
        const float s2 = math::Length(big_j);
        if (!(s1 > 0) || !(s2 > 0)) {
            return std::nullopt;
        }
        i = big_i / s1;
        j = big_j / s2;
        k = math::Cross(i, j);
        s = (s1 + s2) / 2;
        const float z0 = f / s;
        for (std::size_t p = 0; p < m; ++p) {
            e[p] = math::Dot(model.differences[p], k) / z0;
        }
        if (pass > 0 && change < 0.001f) {
            break;
        }
    }
    math::Mat4 rotation;
    rotation.m[0][0] = i.x, rotation.m[0][1] = j.x, rotation.m[0][2] = k.x;
    rotation.m[1][0] = i.y, rotation.m[1][1] = j.y, rotation.m[1][2] = k.y;
    rotation.m[2][0] = i.z, rotation.m[2][1] = j.z, rotation.m[2][2] = k.z;
    const math::Mat4 pose = math::Translation(-model.reference) * rotation *
                            math::Translation({-x0 / s, -aspect * y0 / s, f / s});
    for (const auto& row : pose.m) {
        for (float x : row) {
            if (!std::isfinite(x)) {
                return std::nullopt;
            }
        }
    }
    return pose;
}

std::optional<ViewDesc> PoseToViewDesc(const ViewDesc& input, float f, float aspect,
                                       const math::Mat4& pose) {
    const auto inverse = math::Inverse(pose);
    if (!inverse) {
        return std::nullopt;
    }
    ViewDesc desc = input;
    desc.eye = math::TransformCoord({0, 0, 0}, *inverse);
    desc.target = math::TransformCoord({0, 0, f}, *inverse);
    desc.up = math::TransformNormal({0, 1, 0}, *inverse);
    const float window[4] = {-1, 1, aspect, -aspect};
    for (int w = 0; w < 4; ++w) {
        desc.window[w] = window[w];
        desc.referenceWindow[w] = window[w];
    }
    desc.nearPlane = 1.0f;
    desc.farPlane = 20.0f;
    desc.orthographic = 0;
    desc.autoNearFar = 1;
    if (!DescIsFinite(desc)) {
        return std::nullopt;
    }
    return desc;
}

base::HResult NavigateByPose(View_& view, std::span<const math::Vec3> points,
                             std::span<const math::Vec2> screen, float focal, float* focalOut) {
    const ViewDesc& current = view.desc();
    const float width = current.referenceWindow[1] - current.referenceWindow[0];
    if (width == 0) {
        return base::kFail;
    }
    const float aspect = (current.referenceWindow[2] - current.referenceWindow[3]) / width;
    const auto model = BuildPoseModel(points);
    if (!model) {
        return base::kFail;
    }
    float chosen = focal;
    if (focal == 0) {
        float bestError = 0;
        bool found = false;
        for (float f = 0.5f; f < 100; f *= 1.1f) {
            const auto pose = EstimatePose(*model, screen, aspect, f);
            const auto desc = pose ? PoseToViewDesc(current, f, aspect, *pose) : std::nullopt;
            if (!desc) {
                continue;
            }
            View_ trial(*desc);
            const float error = SumScreenError(trial, points, screen);
            if (!found || error < bestError) {
                found = true;
                bestError = error;
                chosen = f;
            }
        }
    }
    if (focalOut != nullptr) {
        *focalOut = chosen;
    }
    const auto pose = EstimatePose(*model, screen, aspect, chosen);
    const auto desc = pose ? PoseToViewDesc(current, chosen, aspect, *pose) : std::nullopt;
    if (!desc) {
        return base::kFail;
    }
    view.SetViewDesc(*desc);
    return base::kOk;
}

}  // namespace

base::HResult NavigateView(View_& view, std::span<const math::Vec3> points,
                           std::span<const math::Vec2> screen, bool keepOrientation, float focal,
                           float* focalOut) {
    const std::size_t n = std::min(points.size(), screen.size());
    if (n == 0) {
        return base::kFail;
    }
    if (focalOut != nullptr) {
        *focalOut = focal;
    }
    if (n >= 4) {
        return NavigateByPose(view, points.first(n), screen.first(n), focal, focalOut);
    }
    if (n == 1) {
        PanViewToPoint(view, points[0], screen[0]);
    } else if (n == 2) {
        FitTwoPoints(view, points, screen);
    } else if (keepOrientation) {
        float angle = 0;
        SearchViewRotation(view, points, screen, true, 0, 0, 1, true, &angle);
    } else {
        float coarse = 0;
        SearchViewRotation(view, points, screen, false, -0.31415927f, 0.31415927f, 100, false,
                           &coarse);
        float fine = coarse;
        SearchViewRotation(view, points, screen, false, coarse - 0.0062831859f,
                           coarse + 0.0062831859f, 50, true, &fine);
        RefineFit(view, points, screen);
    }
    const ViewDesc& desc = view.desc();
    const float width = desc.referenceWindow[1] - desc.referenceWindow[0];
    if (focalOut != nullptr && width != 0) {
        *focalOut = 2 * math::Length(desc.target - desc.eye) / width;
    }
    return base::kOk;
}
