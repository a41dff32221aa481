#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "engine/loaders/loaded_part.h"
#include "engine/resources/material.h"
#include "engine_client/handles.h"

namespace {

using zoruvis::zvhMaterialWrapper;

class Handles : public EngineTest {};

std::int32_t Count(Material_* material) {
    return material->refCount();
}

TEST_F(Handles, WrappersOwnOneReferenceEach) {
    zvhMaterialWrapper red(1, 0, 0, 1);
    ASSERT_TRUE(red.IsValid());
    Material_* material = red.Get();
    EXPECT_EQ(Count(material), 1);
    {
        zvhMaterialWrapper copy(red);
        EXPECT_EQ(copy.Get(), material);
        EXPECT_EQ(Count(material), 2);
        // Attaching the handle already held, with a reference, keeps the count.
        copy.Attach(material, true);
        EXPECT_EQ(Count(material), 2);
        zvhMaterialWrapper moved(std::move(copy));
        EXPECT_FALSE(copy.IsValid());
        EXPECT_EQ(Count(material), 2);
    }
    EXPECT_EQ(Count(material), 1);

    Material_* extra = red.GetHandleAddRef();
    EXPECT_EQ(Count(material), 2);
    ZVReleaseMaterial(&extra);

    // Attaching null releases the old handle and leaves the wrapper empty.
    zvhMaterialWrapper other(red);
    other.Attach(nullptr, true);
    EXPECT_FALSE(other.IsValid());
    EXPECT_EQ(Count(material), 1);
}

TEST_F(Handles, EmptyWrappersCallNothing) {
    zvhMaterialWrapper empty;
    EXPECT_EQ(empty.GetHandleAddRef(), nullptr);
    EXPECT_EQ(empty.AddRef(), base::kOk);
    empty.Release();
    EXPECT_FALSE(empty.IsValid());
    // A failed creation leaves the wrapper empty.
    zvhMaterialWrapper missing("no such material file.mat");
    EXPECT_FALSE(missing.IsValid());
    zoruvis::zvhObjectWrapper noModel(static_cast<const char*>(nullptr), nullptr);
    EXPECT_FALSE(noModel.IsValid());
}

struct ReuseFirst : zoruvis::MaterialResolver {
    bool Resolve(const MaterialDesc&, zvhMaterialWrapper& material) override {
        ++calls;
        if (!reuse.IsValid()) {
            return false;
        }
        material = reuse;
        return true;
    }
    zvhMaterialWrapper reuse;
    int calls = 0;
};

TEST_F(Handles, MaterialsFromBlobsCanBeResolvedToExistingOnes) {
    zvhMaterialWrapper source(0.2f, 0.4f, 0.6f, 1);
    MaterialDesc* desc = nullptr;
    ASSERT_EQ(ZVCreateMaterialDesc(source.Get(), &desc), base::kOk);
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ZVMaterialDescToBlob(desc, &blob, &size), base::kOk);
    ZVFreeMaterialDesc(&desc);

    ReuseFirst resolver;
    zvhMaterialWrapper created(&resolver, blob, size);
    ASSERT_TRUE(created.IsValid());
    EXPECT_NE(created.Get(), source.Get());
    EXPECT_EQ(resolver.calls, 1);

    resolver.reuse = source;
    zvhMaterialWrapper reused(&resolver, blob, size);
    EXPECT_EQ(reused.Get(), source.Get());
    EXPECT_EQ(Count(source.Get()), 3);  // source, the resolver's copy, the reused wrapper

    Material_* out = reinterpret_cast<Material_*>(1);
    EXPECT_EQ(zoruvis::CreateMaterialFromBlob(nullptr, blob, 3, &out), base::kFail);
    EXPECT_EQ(out, nullptr);
    ZVFreeBlob(&blob);
}

}  // namespace
