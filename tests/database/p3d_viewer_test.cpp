// The viewer reads and writes object containers through the container code it was handed.

#include <gtest/gtest.h>

#include <cstdlib>

#include "database/p3d/client_entries.h"
#include "engine/geometry/model.h"
#include "engine_client/p3d_entries.h"
#include "engine_client/scene_fixture.h"
#include "engine_client/viewer.h"
#include "platform/base/temp_folder.h"
#include "platform/math/matrix.h"
#include "platform/ui/ui_test_app.h"

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;

const base::Guid kSceneType = *base::Guid::Parse("{6A1D37A0-2F44-4C52-9D0B-1E0F5D6C7B21}");
const base::Guid kOtherType = *base::Guid::Parse("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");

class ViewerContainers : public EngineTest {
  protected:
    void SetUp() override {
        ui::testing::App();
        EngineTest::SetUp();
        database::p3d::RegisterClientEntries();
        for (auto** viewer : {&writer, &reader}) {
            *viewer = zoruvis::Create3DViewer(nullptr, {0, 0, kWidth, kHeight}, 0,
                                              ui::kStylePopup | ui::kStyleVisible);
            ASSERT_NE(*viewer, nullptr);
        }
    }
    void TearDown() override {
        for (auto* viewer : {writer, reader}) {
            if (viewer != nullptr) {
                viewer->Release();
            }
        }
        EngineTest::TearDown();
    }

    zoruvis::zoru3DViewerImpl* writer = nullptr;
    zoruvis::zoru3DViewerImpl* reader = nullptr;
    testing_support::TempFolder temp;
};

TEST_F(ViewerContainers, ASavedSceneLoadsBackOnlyForAnAcceptedType) {
    zoruvis::zvhModelWrapper red = ColouredCube(0.9f, 0.1f, 0.1f);
    const math::Mat4 left = math::Translation({-2, 0, 0});
    const math::Mat4 right = math::Translation({2, 0, 0});
    zoruvis::zvhObjectWrapper a(red.Get(), &left), b(red.Get(), &right);
    Object_* objects[] = {a.Get(), b.Get()};
    writer->AddObjects(objects, 2, nullptr);
    const base::Guid types[] = {kSceneType};
    writer->AddIdentifiers(types);
    const std::string path = (temp.path() / "scene.e3d").string();
    ASSERT_TRUE(writer->SaveToFile(nullptr, path));

    // Without identifiers the viewer only tries the engine's own readers.
    EXPECT_FALSE(reader->LoadObject(path.c_str(), nullptr));
    const base::Guid other[] = {kOtherType, kOtherType};
    reader->AddIdentifiers(other);
    EXPECT_TRUE(reader->HasIdentifiers());
    EXPECT_FALSE(reader->LoadObject(path.c_str(), nullptr));  // a type it does not accept
    reader->AddIdentifiers(types);
    ASSERT_TRUE(reader->LoadObject(path.c_str(), nullptr));
    EXPECT_EQ(reader->GetObjectCount(), 2u);

    // Both show the same picture.
    image::Bitmap saved(kWidth, kHeight), loaded(kWidth, kHeight);
    ASSERT_TRUE(writer->RenderToBitmap(nullptr, &saved, 1));
    ASSERT_TRUE(reader->RenderToBitmap(nullptr, &loaded, 1));
    DumpPicture(saved, "viewer_saved");
    DumpPicture(loaded, "viewer_loaded");
    // The container stores geometry quantised, so shading may move by a few levels.
    int differ = 0;
    for (std::size_t i = 0; i < saved.pixels.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((saved.pixels[i] >> shift) & 0xFF);
            const int b = static_cast<int>((loaded.pixels[i] >> shift) & 0xFF);
            if (std::abs(a - b) > 24) {
                ++differ;
                break;
            }
        }
    }
    EXPECT_LT(differ, kWidth * kHeight / 50);

    EXPECT_FALSE(writer->SaveToFile(nullptr, (temp.path() / "missing" / "x.e3d").string()));
}

// Collects what a loaded container carries for its host.
class Receiver : public zoruvis::Z3DVPartListReceiver {
  public:
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<zoruvis::zopPartList> lists;
    void OnDataBlock(const std::uint8_t* data, std::uint32_t size) override {
        blocks.emplace_back(data, data + size);
    }
    void OnPartList(const zoruvis::zopPartList& list) override { lists.push_back(list); }
};

TEST_F(ViewerContainers, PartListsReachTheReceiver) {
    zoruvis::zvhModelWrapper cube = ColouredCube(0.2f, 0.8f, 0.2f);
    // A part list: two bytes, the value 2.5, then two texts, the last one cut short.
    std::vector<std::uint8_t> list = {0, 0};
    const float value = 2.5f;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    list.insert(list.end(), bytes, bytes + 4);
    for (char c : std::string("wheel\0rim", 9)) {
        list.push_back(static_cast<std::uint8_t>(c));
    }
    cube.Get()->SetDataEntry(0x113, list);
    cube.Get()->SetDataEntry(0x1114, std::vector<std::uint8_t>{9});  // not for the host
    zoruvis::zvhObjectWrapper object(cube.Get(), nullptr);
    Object_* raw = object.Get();
    writer->AddObjects(&raw, 1, nullptr);
    const base::Guid types[] = {kSceneType};
    writer->AddIdentifiers(types);
    reader->AddIdentifiers(types);
    const std::string path = (temp.path() / "parts.e3d").string();
    ASSERT_TRUE(writer->SaveToFile(nullptr, path));

    Receiver receiver;
    reader->SetPartListReceiver(&receiver);
    ASSERT_TRUE(reader->LoadObject(path.c_str(), nullptr));
    ASSERT_EQ(receiver.lists.size(), 1u);
    EXPECT_FLOAT_EQ(receiver.lists[0].value, 2.5f);
    EXPECT_EQ(receiver.lists[0].texts, (std::vector<std::string>{"wheel", "rim"}));
    EXPECT_TRUE(receiver.blocks.empty());  // the container has no background entry
}

}  // namespace
