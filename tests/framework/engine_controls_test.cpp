// The controls that show engine pictures: the material pick button and the 3D object prompt.

#include <gtest/gtest.h>

#include <QPushButton>
#include <cstdio>

#include "engine_client/scene_fixture.h"
#include "framework/file_dialogs.h"
#include "framework/material_pick_button.h"
#include "framework/test_app.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

class EngineControls : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
    }
    void TearDown() override { EXPECT_EQ(ZVStop(), base::kOk); }
};

// The colour of the picture's centre.
QColor Centre(const QImage& image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

Material_* PartMaterial(const zoruvis::zvhObjectWrapper& object) {
    Material_* material = nullptr;
    std::uint8_t isModel = 0;
    EXPECT_EQ(ZVGetObjectPartMaterial(object.Get(), 0, &material, &isModel), base::kOk);
    Material_* held = material;
    ZVReleaseMaterial(&held);  // the object keeps its own reference
    return material;
}

// A button whose pick answers a material of the test's choice.
class ScriptedPickButton : public CZFMaterialPickButton {
  public:
    Material_* answer = nullptr;
    int changes = 0;

  protected:
    bool OnPickMaterial(zoruvis::zvhMaterialWrapper& picked) override {
        picked = zoruvis::zvhMaterialWrapper(answer);
        return answer != nullptr;
    }
    void OnMaterialChanged() override { ++changes; }
};

TEST_F(EngineControls, APickedMaterialReplacesTheOldOneInTheObjectsAndThePreview) {
    zoruvis::zvhModelWrapper redCube = ColouredCube(1, 0, 0), blueCube = ColouredCube(0, 0, 1);
    const zoruvis::zvhObjectWrapper red1(redCube.Get(), nullptr), red2(redCube.Get(), nullptr),
        blue(blueCube.Get(), nullptr);
    Material_* redMaterial = PartMaterial(red1);
    Material_* blueMaterial = PartMaterial(blue);

    QPushButton push;
    push.resize(96, 96);
    ScriptedPickButton button;
    ASSERT_TRUE(button.Attach(&push, 570));
    button.OnAttached();
    Object_* objects[] = {red1.Get(), red2.Get(), blue.Get()};
    button.SetMaterialData(objects, 3, redMaterial, true);
    EXPECT_EQ(button.ObjectCount(), 3u);
    ASSERT_FALSE(button.PreviewImage().isNull());
    const QColor before = Centre(button.PreviewImage());
    EXPECT_GT(before.red(), 2 * before.green());
    EXPECT_FALSE(push.icon().isNull());

    const zoruvis::zvhMaterialWrapper green(0, 1, 0, 1);
    button.answer = green.Get();
    push.click();
    EXPECT_EQ(button.changes, 1);
    EXPECT_EQ(button.EngineMaterial(), green.Get());
    EXPECT_EQ(PartMaterial(red1), green.Get());
    EXPECT_EQ(PartMaterial(red2), green.Get());
    EXPECT_EQ(PartMaterial(blue), blueMaterial);  // it never wore the old one
    const QColor after = Centre(button.PreviewImage());
    EXPECT_GT(after.green(), 2 * after.red());

    // A cancelled pick and the same material change nothing.
    button.answer = nullptr;
    push.click();
    button.ExchangeMaterial(green.Get());
    EXPECT_EQ(button.changes, 1);

    // Without applying to the objects only the button changes.
    button.SetMaterialData(objects, 3, green.Get(), false);
    button.ExchangeMaterial(redMaterial);
    EXPECT_EQ(PartMaterial(red1), green.Get());
    EXPECT_EQ(button.EngineMaterial(), redMaterial);
}

TEST_F(EngineControls, TheObjectPromptPreviewsObjectFilesAndNamesTheOthers) {
    testing_support::TempFolder temp;
    const fs::path notes = temp.path() / "notes.3ds";
    std::FILE* f = std::fopen(notes.c_str(), "w");
    std::fputs("not an object", f);
    std::fclose(f);

    CZF3DObjectFileDialog dialog(true, "e3d", {}, {});
    dialog.Preview(fs::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds");
    ASSERT_FALSE(dialog.PreviewImage().isNull());
    int drawn = 0;
    const QImage& picture = dialog.PreviewImage();
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            drawn += picture.pixel(x, y) != kDefaultBackground ? 1 : 0;
        }
    }
    EXPECT_GT(drawn, picture.width() * picture.height() / 10);
    EXPECT_NE(dialog.PreviewCaption().find(" triangles"), std::string::npos);

    dialog.Preview(notes);
    EXPECT_TRUE(dialog.PreviewImage().isNull());
    EXPECT_EQ(dialog.PreviewCaption(), "No preview");

    const std::string filter = CZF3DObjectFileDialog::ObjectFilter(true);
    EXPECT_NE(filter.find("*.3ds"), std::string::npos);
    EXPECT_NE(filter.find("|*.*|"), std::string::npos);
    EXPECT_EQ(filter.substr(filter.size() - 2), "||");
    EXPECT_EQ(CZF3DObjectFileDialog::ObjectFilter(false).find("*.*|"), std::string::npos);

    std::vector<ui::FileDialogRequest> asked;
    ui::SetFileDialogScript([&](const ui::FileDialogRequest& request) {
        asked.push_back(request);
        return std::optional<fs::path>();
    });
    EXPECT_EQ(dialog.DoModalWithFilter(false), ui::kIdCancel);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].filter, CZF3DObjectFileDialog::ObjectFilter(false));
    ui::SetFileDialogScript({});
}

}  // namespace
}  // namespace framework
