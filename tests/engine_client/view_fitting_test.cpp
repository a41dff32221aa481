#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry_fixtures.h"
#include "engine_client/simple_view.h"
#include "engine_client/view_fitting.h"
#include "platform/math/matrix.h"

namespace {

using zoruvis::zvhObjectWrapper;
using zoruvis::zvhViewWrapper;

class ViewFitting : public EngineTest {
  protected:
    zvhViewWrapper LookingFrom(math::Vec3 eye) {
        ViewDesc desc = zoruvis::MakeDefaultViewDesc(false, false);
        desc.eye = eye;
        desc.target = {0, 0, 0};
        return zoruvis::MakeView(desc);
    }

    // The projected box of the object's vertices under the view.
    zoruvis::Box3 Projected(const zvhViewWrapper& view, Object_* object) {
        base::zoruVector<math::Vec3> points;
        ZVGetObjectVertices(object, &points);
        math::Mat4 m;
        EXPECT_EQ(ZVGetViewProjectionMatrix(view.Get(), &m), base::kOk);
        for (math::Vec3& p : points) {
            p = math::TransformCoord(p, m);
        }
        return zoruvis::BoxOfPoints(points);
    }
};

TEST_F(ViewFitting, AnOffCentreModelEndsCentredAndFillsTheImage) {
    ModelHolder cube(Cube());
    ASSERT_EQ(cube.result, base::kOk);
    const math::Mat4 placement = math::Scaling({1, 2, 0.5f}) * math::Translation({7, -3, 2});
    zvhObjectWrapper object(cube.model, &placement);
    ASSERT_TRUE(object.IsValid());
    const zvhViewWrapper view = LookingFrom({3, 5, 9});
    Object_* objects[] = {object.Get()};
    const math::Vec3 direction = zoruvis::DefaultViewDirection();
    ASSERT_TRUE(zoruvis::FitViewToObjects(view, 1, objects, &direction));

    const zoruvis::Box3 box = Projected(view, object.Get());
    const math::Vec3 centre = zoruvis::BoxCentre(box);
    // The centring passes leave it on the axis; the final zoom's change of perspective moves it
    // a little.
    EXPECT_NEAR(centre.x, 0, 0.05f);
    EXPECT_NEAR(centre.y, 0, 0.05f);
    const float reach = std::fmax(std::fmax(std::fabs(box.min.x), std::fabs(box.max.x)),
                                  std::fmax(std::fabs(box.min.y), std::fabs(box.max.y)));
    EXPECT_NEAR(reach, 1 / 1.075f, 0.06f);

    ViewDesc desc;
    ASSERT_TRUE(zoruvis::ReadViewDesc(view.Get(), &desc));
    EXPECT_EQ(desc.up, (math::Vec3{0, 0, 1}));
    const math::Vec3 seen = math::Normalize(desc.eye - desc.target);
    EXPECT_NEAR(math::Dot(seen, direction), 1, 1e-4f);
}

TEST_F(ViewFitting, ObjectsFitAsTheirVerticesCollectedOneByOne) {
    // One model placed twice, and a null entry that is passed over.
    ModelHolder cube(Cube());
    ASSERT_EQ(cube.result, base::kOk);
    const math::Mat4 first = math::Translation({7, -3, 2});
    const math::Mat4 second = math::Scaling({3, 1, 1}) * math::Translation({-4, 6, 1});
    zvhObjectWrapper a(cube.model, &first);
    zvhObjectWrapper b(cube.model, &second);
    ASSERT_TRUE(a.IsValid() && b.IsValid());
    Object_* objects[] = {a.Get(), nullptr, b.Get()};
    base::zoruVector<math::Vec3> points;
    for (Object_* object : objects) {
        ZVGetObjectVertices(object, &points);
    }
    ASSERT_FALSE(points.empty());

    const zvhViewWrapper byObjects = LookingFrom({3, 5, 9});
    const zvhViewWrapper byPoints = LookingFrom({3, 5, 9});
    ASSERT_TRUE(zoruvis::FitViewToObjects(byObjects, 3, objects, nullptr));
    ASSERT_TRUE(zoruvis::FitViewToPoints(byPoints, points, nullptr));
    ViewDesc fitted;
    ViewDesc expected;
    ASSERT_TRUE(zoruvis::ReadViewDesc(byObjects.Get(), &fitted));
    ASSERT_TRUE(zoruvis::ReadViewDesc(byPoints.Get(), &expected));
    EXPECT_EQ(fitted.eye, expected.eye);
    EXPECT_EQ(fitted.target, expected.target);
    EXPECT_EQ(fitted.nearPlane, expected.nearPlane);
    EXPECT_EQ(fitted.farPlane, expected.farPlane);
}

TEST_F(ViewFitting, NothingToFitLeavesTheViewAlone) {
    const zvhViewWrapper view = LookingFrom({0, -5, 0});
    EXPECT_FALSE(zoruvis::FitViewToObjects(view, 0, nullptr, nullptr));
    EXPECT_FALSE(zoruvis::FitViewToPoints(view, {}, nullptr));
    EXPECT_FALSE(zoruvis::FitViewToPoints(zvhViewWrapper(), {{1, 2, 3}}, nullptr));
    ViewDesc desc;
    ASSERT_TRUE(zoruvis::ReadViewDesc(view.Get(), &desc));
    EXPECT_EQ(desc.eye, (math::Vec3{0, -5, 0}));
}

TEST_F(ViewFitting, BoxFitPlacesTheEyeAtOneAndAHalfDiagonals) {
    const zvhViewWrapper view = LookingFrom({0, -5, 0});
    const zoruvis::Box3 box{{1, 1, 1}, {3, 3, 3}};
    ASSERT_TRUE(zoruvis::FitViewToBox(view, box, box, nullptr));
    ViewDesc desc;
    ASSERT_TRUE(zoruvis::ReadViewDesc(view.Get(), &desc));
    EXPECT_EQ(desc.target, (math::Vec3{2, 2, 2}));
    EXPECT_NEAR(math::Length(desc.eye - desc.target), 1.5f * std::sqrt(12.0f), 1e-4f);
    EXPECT_NEAR(desc.window[1] - desc.window[0], std::sqrt(12.0f), 1e-4f);

    // Zooming by 0.5375 halves and a bit the distance; 0 and 1 change nothing.
    const float before = math::Length(desc.eye - desc.target);
    EXPECT_FALSE(zoruvis::ZoomView(view, box, 0));
    EXPECT_TRUE(zoruvis::ZoomView(view, box, 1));
    ASSERT_TRUE(zoruvis::ZoomView(view, box, 0.5375f));
    ASSERT_TRUE(zoruvis::ReadViewDesc(view.Get(), &desc));
    EXPECT_NEAR(math::Length(desc.eye - desc.target), 0.5375f * before, 1e-4f);
}

}  // namespace
