// Extruded text.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>

#include "platform/mesh/bounds.h"
#include "platform/mesh/glyph_extrusion.h"
#include "platform/mesh/normals.h"
#include "platform/mesh/ray.h"

namespace mesh {
namespace {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "platform_mesh_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

struct FaceSets {
    std::size_t front = 0, back = 0, sides = 0, other = 0;
};

// Counts faces by their first vertex's normal, and checks that they run front, back, sides.
FaceSets CountFaceSets(const Mesh& mesh) {
    FaceSets sets;
    int stage = 0;
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
        const math::Vec3 n = mesh.Normal(mesh.Index(f, 0));
        const int kind = n == math::Vec3{0, 0, -1}  ? 0
                         : n == math::Vec3{0, 0, 1} ? 1
                         : n.z == 0                 ? 2
                                                    : 3;
        EXPECT_GE(kind, stage) << "face " << f << " out of order";
        stage = std::max(stage, kind);
        ++(kind == 0 ? sets.front : kind == 1 ? sets.back : kind == 2 ? sets.sides : sets.other);
    }
    return sets;
}

TEST(GlyphExtrusion, LetterOIsASolidRingWithAHole) {
    EnsureApplication();
    std::string error;
    const auto mesh = ExtrudeText("O", {"DejaVu Sans"}, 0.01f, 0.25f, &error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_TRUE(IsValid(*mesh));
    const FaceSets sets = CountFaceSets(*mesh);
    EXPECT_GT(sets.front, 0u);
    EXPECT_EQ(sets.front, sets.back);
    EXPECT_GT(sets.sides, 0u);
    EXPECT_EQ(sets.other, 0u);

    // Em units: a capital stands about three quarters of an em above the baseline.
    const auto box = ComputeBoundingBox(*mesh);
    ASSERT_TRUE(box);
    EXPECT_GT(box->max.y - box->min.y, 0.6f);
    EXPECT_LT(box->max.y - box->min.y, 0.85f);
    EXPECT_NEAR(box->min.y, 0.0f, 0.03f);
    EXPECT_EQ(box->min.z, 0.0f);
    EXPECT_EQ(box->max.z, 0.25f);

    // Through the middle of the hole nothing is hit; through the ring, both caps are.
    const math::Vec3 centre = (box->min + box->max) * 0.5f;
    EXPECT_TRUE(IntersectAll(*mesh, {centre.x, centre.y, -1}, {0, 0, 1}).empty());
    const float ringX = box->min.x + 0.02f;
    const auto ring = IntersectAll(*mesh, {ringX, centre.y, -1}, {0, 0, 1});
    ASSERT_EQ(ring.size(), 2u);
    // A ray along the x axis through the middle crosses four walls: out, in, in, out.
    EXPECT_EQ(IntersectAll(*mesh, {box->min.x - 1, centre.y + 0.001f, 0.1f}, {1, 0, 0}).size(), 4u);

    // Faces are wound so that their own normal agrees with their vertices' normals.
    for (std::size_t f = 0; f < mesh->FaceCount(); ++f) {
        const math::Vec3 n =
            FaceNormal(mesh->Position(mesh->Index(f, 0)), mesh->Position(mesh->Index(f, 1)),
                       mesh->Position(mesh->Index(f, 2)));
        EXPECT_GT(math::Dot(n, mesh->Normal(mesh->Index(f, 0))), 0.5f) << f;
    }
}

TEST(GlyphExtrusion, FallsBackToSansSerifAndHandlesEdgeInputs) {
    EnsureApplication();
    // The installed sans-serif face is DejaVu Sans.
    const auto missing = ExtrudeText("Ag", {"No Such Font Family 12345"}, 0.01f, 0.1f);
    const auto sans = ExtrudeText("Ag", {"DejaVu Sans"}, 0.01f, 0.1f);
    ASSERT_TRUE(missing && sans);
    EXPECT_GT(missing->FaceCount(), 0u);
    EXPECT_EQ(missing->vertices, sans->vertices);
    const auto serif = ExtrudeText("Ag", {"DejaVu Serif"}, 0.01f, 0.1f);
    ASSERT_TRUE(serif);
    EXPECT_NE(serif->vertices, sans->vertices);

    const auto empty = ExtrudeText("", {}, 0.01f, 0.1f);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->FaceCount(), 0u);

    // No sides without depth; a negative depth swaps which cap faces which way.
    const auto flat = ExtrudeText("L", {}, 0.01f, 0.0f);
    ASSERT_TRUE(flat);
    const FaceSets flatSets = CountFaceSets(*flat);
    EXPECT_EQ(flatSets.sides, 0u);
    EXPECT_GT(flatSets.front, 0u);
    const auto backwards = ExtrudeText("L", {}, 0.01f, -0.5f);
    ASSERT_TRUE(backwards);
    EXPECT_EQ(backwards->Normal(backwards->Index(0, 0)), (math::Vec3{0, 0, 1}));
    EXPECT_EQ(ComputeBoundingBox(*backwards)->min.z, -0.5f);

    std::string error;
    EXPECT_FALSE(ExtrudeText("x", {}, 0.01f, std::nanf(""), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace mesh
