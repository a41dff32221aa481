#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/geometry/mirror_planes.h"
#include "engine/geometry/object.h"
#include "engine/loaders/animation.h"
#include "engine/resources/material.h"
#include "engine/zv_api.h"
#include "geometry_fixtures.h"
#include "platform/math/matrix.h"

namespace {

using ModelTest = EngineTest;

std::vector<math::Vec3> Normals(Model_& model) {
    std::vector<math::Vec3> normals;
    for (const auto& chunk : model.MainData()->chunks()) {
        const auto bytes = chunk->baseVertexBuffer()->Bytes();
        for (std::uint32_t v = 0; v < chunk->mesh()->VertexCount(); ++v) {
            ModelVertex vertex;
            std::memcpy(static_cast<void*>(&vertex), bytes.data() + v * sizeof vertex,
                        sizeof vertex);
            normals.push_back(vertex.normal);
        }
    }
    return normals;
}

TEST_F(ModelTest, BuildsOneChunkWithPartsBoundsAndComputedNormals) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 1, nullptr);
    AddQuad(geometry, 4, 0, -1, nullptr);
    ModelHolder held(std::move(geometry));
    ASSERT_EQ(held.result, base::kOk);
    Model_& model = *held.model;
    EXPECT_EQ(model.chunkCount(), 1u);
    ASSERT_EQ(model.PartCount(), 2u);
    EXPECT_EQ(model.parts()[1].materialIndex, 1u);
    EXPECT_EQ(model.baseBounds().min, (math::Vec3{-1, -1, -1}));
    EXPECT_EQ(model.baseBounds().max, (math::Vec3{5, 1, 1}));
    EXPECT_EQ(model.parts()[1].baseBounds.min, (math::Vec3{3, -1, -1}));
    for (const math::Vec3& n : Normals(model)) {
        EXPECT_EQ(std::fabs(n.z), 1.0f);
    }
    // The faces carry their part's index.
    const APXMesh_* chunk = model.MainData()->Chunk(0);
    EXPECT_EQ(chunk->RangeOf(1)->faceCount, 2u);
    EXPECT_EQ(chunk->RangeOf(1)->faceStart, model.parts()[1].firstFace);
}

TEST_F(ModelTest, SeventyThousandFacesBecomeTwoChunks) {
    ModelHolder held(Grid(175, 200));  // 70000 faces over 35376 vertices
    ASSERT_EQ(held.result, base::kOk);
    ASSERT_EQ(held.model->chunkCount(), 2u);
    ASSERT_EQ(held.model->PartCount(), 2u);
    EXPECT_EQ(held.model->parts()[0].faceCount, 65280u);
    EXPECT_EQ(held.model->parts()[1].faceCount, 4720u);
    EXPECT_EQ(held.model->MainData()->Chunk(1)->mesh()->FaceCount(), 4720u);
    EXPECT_EQ(held.model->baseBounds().max, (math::Vec3{175, 200, 0}));

    // Limits above what 16-bit indices reach are held to them.
    ModelBuildOptions wide;
    wide.vertexLimit = wide.faceLimit = 200000;
    ModelHolder widened(Grid(175, 200), std::move(wide));
    ASSERT_EQ(widened.result, base::kOk);
    EXPECT_EQ(widened.model->chunkCount(), 2u);
}

TEST_F(ModelTest, InconsistentGeometryFromFilesIsRefused) {
    struct Case {
        const char* name;
        std::uint32_t badIndex;
        std::uint32_t firstFace;
        std::uint32_t faceCount;
    };
    const Case cases[] = {
        {"index past the vertices", 99, 0, 2},
        {"part past the faces", 0, 1, 2},
        {"face without a part", 0, 0, 1},
    };
    for (const Case& c : cases) {
        GeometryArrays geometry;
        AddQuad(geometry, 0, 0, 0, nullptr);
        if (c.badIndex != 0) {
            geometry.indices[4] = c.badIndex;
        }
        geometry.parts[0].firstFace = c.firstFace;
        geometry.parts[0].faceCount = c.faceCount;
        ModelHolder held(std::move(geometry));
        EXPECT_EQ(held.result, base::kFail) << c.name;
        EXPECT_EQ(held.model->PartCount(), 0u) << c.name;
    }
}

TEST_F(ModelTest, LineRecordsGetNormalsAcrossTheLineAndAlongZGetOneOneZero) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    geometry.parts[0].lineCount = 2;
    ModelBuildOptions options;
    options.lineRecords = {{{0, 0, 0}, {0, 0}, {2, 0, 0}, {1, 0}},
                           {{0, 0, 0}, {0, 0}, {0, 0, 3}, {1, 1}}};
    options.lineVertexCount = 4;
    ModelHolder held(std::move(geometry), std::move(options));
    ASSERT_EQ(held.result, base::kOk);
    ASSERT_EQ(held.model->lineVertexCount(), 4u);
    const auto bytes = held.model->MainData()->Chunk(0)->baseLineBuffer()->Bytes();
    ModelVertex v[4];
    std::memcpy(static_cast<void*>(v), bytes.data(), sizeof v);
    EXPECT_EQ(v[0].normal, (math::Vec3{0, 0, 1}));
    EXPECT_EQ(v[2].normal, (math::Vec3{1, 1, 0}));
    EXPECT_EQ(v[3].normal, (math::Vec3{1, 1, 0}));
    EXPECT_EQ(v[3].tex0, (math::Vec2{1, 1}));
    EXPECT_EQ(v[3].tex1, (math::Vec2{1, 1}));
    EXPECT_EQ(held.model->baseBounds().max.z, 3.0f);
}

TEST_F(ModelTest, LinesPastTheClampedStreamAreDropped) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    geometry.parts[0].lineCount = 5;  // ten vertices asked for, four given
    ModelBuildOptions options;
    options.lineVertices.resize(4);
    options.lineVertexCount = 10;
    ModelHolder held(std::move(geometry), std::move(options));
    ASSERT_EQ(held.result, base::kOk);
    EXPECT_EQ(held.model->parts()[0].lineCount, 2u);
    EXPECT_EQ(held.model->lineVertexCount(), 4u);
}

TEST_F(ModelTest, CubeSmoothedAtThirtyDegreesHasOnlyAxisNormals) {
    ModelHolder held(Cube());
    ASSERT_EQ(held.result, base::kOk);
    held.model->SetDataEntry(42, std::vector<std::uint8_t>{1, 2, 3});
    ASSERT_EQ(ZVSmoothModel(held.model, 0.5235988f, nullptr), base::kOk);
    const std::vector<math::Vec3> normals = Normals(*held.model);
    EXPECT_EQ(normals.size(), 24u);
    for (const math::Vec3& n : normals) {
        const int axes = (n.x != 0) + (n.y != 0) + (n.z != 0);
        EXPECT_EQ(axes, 1) << n.x << " " << n.y << " " << n.z;
        EXPECT_FLOAT_EQ(math::Length(n), 1.0f);
    }
    ASSERT_EQ(held.model->dataEntries().size(), 1u);
    EXPECT_EQ(held.model->dataEntries()[0].type, 42u);

    // At more than the right angle of the cube's edges every corner is shared.
    Model_* round = nullptr;
    ASSERT_EQ(ZVSmoothModel(held.model, 2.0f, &round), base::kOk);
    EXPECT_EQ(Normals(*round).size(), 8u);
    ZVReleaseModel(&round);
}

TEST_F(ModelTest, StretchingTwoToFourMovesPointsAsTheSlabRule) {
    GeometryArrays geometry;
    for (float x : {3.0f, 0.5f, -3.0f}) {
        geometry.positions.push_back({{x, 0, 0}, {0, 0}});
    }
    geometry.indices = {0, 1, 2};
    PartRecord part;
    part.faceCount = 1;
    geometry.parts.push_back(part);
    ModelBuildOptions options;
    options.fullOptimisation = false;  // keeps the vertex order
    ModelHolder held(std::move(geometry), std::move(options));
    ASSERT_EQ(held.result, base::kOk);
    Object_* object = new Object_(held.model, nullptr, nullptr, false);
    object->SetDeformations({{{1, 0, 0, 0}, 2.0f, 4.0f, 0}});
    object->BindModel();
    const auto bytes = held.model->MainData()->Chunk(0)->currentVertexBuffer()->Bytes();
    const float expected[3] = {4.0f, 1.0f, -4.0f};
    for (int v = 0; v < 3; ++v) {
        float x = 0;
        std::memcpy(&x, bytes.data() + v * kModelVertexSize, sizeof x);
        EXPECT_FLOAT_EQ(x, expected[v]);
    }
    EXPECT_FLOAT_EQ(held.model->currentBounds().max.x, 4.0f);
    // An equal deformation list shares the variant; the last user's release removes it.
    Object_* twin = new Object_(held.model, nullptr, nullptr, false);
    twin->SetDeformations({{{1, 0, 0, 0}, 2.0f, 4.0f, 0}});
    twin->BindModel();
    EXPECT_EQ(held.model->variants().size(), 1u);
    twin->Release();
    EXPECT_EQ(held.model->variants().size(), 1u);
    object->Release();
    EXPECT_TRUE(held.model->variants().empty());
    EXPECT_TRUE(held.model->MainData()->Chunk(0)->vertexVariants().empty());
}

TEST_F(ModelTest, ObjectsMergeIntoOneModelWherePartSettingsAgreeWithinTheirTolerances) {
    Model_* merged = reinterpret_cast<Model_*>(1);
    EXPECT_EQ(ZVCreateModelFromSource(nullptr, 0, 0, 0, &merged, 1), base::kOk);
    EXPECT_EQ(merged, nullptr);
    EXPECT_EQ(ZVCreateModelFromSource(nullptr, 1, 0, 0, &merged, 1), base::kInvalidArg);

    Material_* red = nullptr;
    ASSERT_EQ(ZVCreateMaterial(1, 0, 0, 1, &red), base::kOk);
    const struct {
        float normalZ;  // of the second part's plane, against 1 for the first
        float distance;
        std::uint32_t parts;
    } cases[] = {{1.005f, -1.0005f, 1}, {1.02f, -1.0f, 2}, {1.0f, -1.002f, 2}};
    for (const auto& c : cases) {
        GeometryArrays geometry;
        AddQuad(geometry, 0, 0, 1, red);
        AddQuad(geometry, 3, 0, 1, red);
        ModelHolder held(std::move(geometry));
        PlaneSettings settings;
        settings.planar = 1;
        settings.partPlane = {0, 0, 1, -1};
        ASSERT_EQ(ZVSetModelPartMirror(held.model, 0, 0, &settings), base::kOk);
        settings.partPlane = {0, 0, c.normalZ, c.distance};
        ASSERT_EQ(ZVSetModelPartMirror(held.model, 1, 0, &settings), base::kOk);
        Object_* object = nullptr;
        ASSERT_EQ(ZVCreateObject(held.model, &object, nullptr), base::kOk);
        ASSERT_EQ(ZVCreateModelFromSource(&object, 1, 0, 0, &merged, 1), base::kOk);
        EXPECT_EQ(merged->PartCount(), c.parts) << c.normalZ << " " << c.distance;
        std::uint32_t faces = 0;
        for (const PartRecord& part : merged->parts()) {
            faces += part.faceCount;
            EXPECT_EQ(part.material, red);
        }
        EXPECT_EQ(faces, 4u);
        ZVReleaseModel(&merged);
        ZVReleaseObject(&object);
    }
    ZVReleaseMaterial(&red);
}

TEST_F(ModelTest, MergedObjectsArePlacedAndOnlyASingleObjectKeepsItsAnimation) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    ModelHolder held(std::move(geometry));
    AnimationStruct_TYP* animation = CreateAnimation();
    held.model->SetAnimation(animation, false);
    ReleaseAnimationRef(animation);
    const math::Mat4 moved = math::Translation({10, 0, 0});
    Object_* objects[2] = {nullptr, nullptr};
    ASSERT_EQ(ZVCreateObject(held.model, &objects[0], &moved), base::kOk);
    ASSERT_EQ(ZVCreateObject(held.model, &objects[1], nullptr), base::kOk);
    Model_* single = nullptr;
    Model_* both = nullptr;
    ASSERT_EQ(ZVCreateModelFromSource(objects, 1, 0, 0, &single, 0), base::kOk);
    ASSERT_EQ(ZVCreateModelFromSource(objects, 2, 0, 0, &both, 0), base::kOk);
    EXPECT_EQ(single->animation(), animation);
    EXPECT_EQ(single->baseBounds().min, (math::Vec3{9, -1, 0}));
    EXPECT_EQ(both->animation(), nullptr);
    EXPECT_EQ(both->PartCount(), 2u);
    EXPECT_EQ(both->baseBounds().min, (math::Vec3{-1, -1, 0}));
    EXPECT_EQ(both->baseBounds().max, (math::Vec3{11, 1, 0}));
    ZVReleaseModel(&single);
    ZVReleaseModel(&both);
    ZVReleaseObject(&objects[0]);
    ZVReleaseObject(&objects[1]);
}

TEST_F(ModelTest, ExtraRecordBlobMatchesItsByteLayout) {
    std::vector<ExtraRecord> records(2);
    records[0].words[0] = 0x11223344;
    records[0].bytes = {1, 2, 3, 4};
    records[0].value = 0xCAFEF00D;
    records[0].values = {7, 8, 9};
    ModelHolder held;
    ASSERT_EQ(ZVSetModelExtraRecords(held.model, records.data(), 2), base::kOk);
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ZVGetModelExtraRecords(held.model, nullptr, nullptr, &blob, &size), base::kOk);
    ASSERT_EQ(size, 8u + 2 * 131 + 12);
    // Hand-made first record: words, three bytes, the unaligned count, the fourth byte, value.
    std::vector<std::uint8_t> expected = {0x21, 0x43, 0x34, 0x12, 2, 0, 0, 0};
    expected.insert(expected.end(), {0x44, 0x33, 0x22, 0x11});
    expected.resize(8 + 84, 0);
    expected.insert(expected.end(), {1, 2, 3, 3, 0, 0, 0, 4, 0x0D, 0xF0, 0xFE, 0xCA});
    expected.resize(8 + 131, 0);
    expected.insert(expected.end(), {7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0});
    EXPECT_EQ(std::vector<std::uint8_t>(blob, blob + expected.size()), expected);

    Model_* other = new Model_();
    ASSERT_EQ(ZVSetModelExtraRecordsFromBlob(other, blob, size), base::kOk);
    EXPECT_EQ(other->extraRecords(), records);
    // One value short: the first record stays, the second is refused.
    EXPECT_EQ(ZVSetModelExtraRecordsFromBlob(other, blob, size - 4 - 131), base::kFail);
    EXPECT_EQ(other->extraRecords().size(), 0u);
    EXPECT_EQ(ZVSetModelExtraRecordsFromBlob(other, blob, 8 + 131 + 12), base::kFail);
    EXPECT_EQ(other->extraRecords().size(), 1u);
    ZVReleaseModel(&other);
    ZVFreeBlob(&blob);
}

TEST_F(ModelTest, MirrorFaceEntriesFitThePartsMirrorPlane) {
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 2, nullptr);
    ModelHolder held(std::move(geometry));
    const std::uint32_t pairs[2] = {0, 1};
    held.model->SetDataEntry(277, {reinterpret_cast<const std::uint8_t*>(pairs), sizeof pairs});
    const PartRecord& part = held.model->parts()[0];
    EXPECT_TRUE(part.mirror);
    EXPECT_FLOAT_EQ(std::fabs(part.mirrorPlane.c), 1.0f);
    EXPECT_FLOAT_EQ(part.mirrorPlane.d / part.mirrorPlane.c, -2.0f);
    EXPECT_TRUE(held.model->dataEntries().empty());
}

TEST_F(ModelTest, RegeneratedTexCoordsFillBothSetsAndMovedVerticesMoveTheBounds) {
    ModelHolder holder(Grid(2, 1));
    ASSERT_EQ(holder.result, base::kOk);
    // Texture coordinates from the position; every vertex is lifted by 1 along z.
    const auto planar = [](void* cookie, ModelVertex* vertex, math::Vec2* tex0) {
        ++*static_cast<int*>(cookie);
        *tex0 = {vertex->position.x * 0.5f, vertex->position.y};
        vertex->position.z += 1.0f;
    };
    int calls = 0;
    holder.model->RegenerateTexCoords(&calls, planar);
    EXPECT_EQ(calls, 6);
    const APXMesh_* chunk = holder.model->MainData()->Chunk(0);
    ASSERT_NE(chunk, nullptr);
    BufferLock lock(*chunk->mesh()->vertexBuffer());
    const auto* vertices = reinterpret_cast<const ModelVertex*>(lock.bytes().data());
    for (std::uint32_t v = 0; v < chunk->mesh()->VertexCount(); ++v) {
        EXPECT_EQ(vertices[v].tex0.x, vertices[v].position.x * 0.5f);
        EXPECT_EQ(vertices[v].tex1.y, vertices[v].position.y);
        EXPECT_EQ(std::abs(vertices[v].normal.z), 1.0f);
    }
    EXPECT_EQ(holder.model->baseBounds().min.z, 1.0f);
}

}  // namespace
