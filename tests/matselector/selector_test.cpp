// The material selector run through its entry functions, with the dialog driven by a script:
// what OK stores and the next opening starts from, what Cancel gives back, the transform and
// texture pages' rules, and the shared preview objects.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "engine/zv_api.h"
#include "engine_client/scene_fixture.h"
#include "engine_client/viewer.h"
#include "framework/profile_binary.h"
#include "framework/test_app.h"
#include "matselector/general_pages.h"
#include "matselector/main_dialog.h"
#include "matselector/map_pages.h"
#include "matselector/material_save.h"
#include "matselector/selector_entries.h"
#include "matselector/template_page.h"
#include "matselector/transform_page.h"
#include "persistence/material_services.h"
#include "platform/base/temp_folder.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"

namespace matselector {
namespace {

namespace fs = std::filesystem;

class Selector : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        setenv("XDG_CONFIG_HOME", (temp_.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
        fs::create_directories(folder_);
        app_.features = {133, 273, 289};
        app_.SetProfileFileName();
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
    }
    void TearDown() override {
        ui::Dialog::SetModalScript(nullptr);
        ui::SetMessageBoxScript(nullptr);
        ZMSReleaseSharedObjects();
        EXPECT_EQ(ZVStop(), base::kOk);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }

    // Runs the selector with the script working the dialog; the script's answer ends it.
    base::HResult Run(SelectorRequest request,
                      const std::function<int(CMatSelectorMainDlg&)>& script) {
        ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
            auto* selector = dynamic_cast<CMatSelectorMainDlg*>(&dialog);
            return selector != nullptr ? script(*selector) : int{ui::kIdCancel};
        });
        return ZMSShowMaterialSelector(request);
    }
    static int Press(CMatSelectorMainDlg& dialog, int button) {
        dialog.Send(ui::kCommandMessage, static_cast<ui::WParam>(button));
        return dialog.Result() != 0 ? dialog.Result() : int{ui::kIdCancel};
    }
    static int PressOk(CMatSelectorMainDlg& dialog) { return Press(dialog, ui::kIdOk); }
    static int PressCancel(CMatSelectorMainDlg& dialog) { return Press(dialog, ui::kIdCancel); }
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }
    // Where the preview's camera stands once the opened selector settled; it is then cancelled.
    math::Vec3 EyeAsItOpens(const SelectorRequest& request) {
        math::Vec3 eye;
        Run(request, [&](CMatSelectorMainDlg& dialog) {
            EXPECT_NE(dialog.Preview(), nullptr);
            if (dialog.Preview() != nullptr) {
                Settle();
                dialog.Preview()->GetCameraVectors(&eye, nullptr, nullptr);
            }
            return PressCancel(dialog);
        });
        return eye;
    }
    std::string Profile(const char* section, const char* key) {
        return app_.GetProfileString(section, key, "");
    }

    testing_support::TempFolder temp_;
    fs::path folder_ = temp_.path() / "program";
    framework::testing::TestApp app_{folder_};
};

// The colour of part 0 of the object.
ColourF PartDiffuse(Object_* object) {
    Material_* material = nullptr;
    EXPECT_EQ(ZVGetObjectPartMaterial(object, 0, &material, nullptr), base::kOk);
    MaterialDesc desc;
    ZVGetMaterialDesc(material, &desc);
    ZVReleaseMaterial(&material);
    return desc.colours.diffuse;
}

// The engine hands a texture's file name back in capitals: the selector shows the file's real
// path, as it is on disk.
TEST(SelectorEditState, ATextureFileIsShownByItsRealPath) {
    testing_support::TempFolder folder;
    const auto real = folder.path() / "pictures" / "BRICKS.PNG";
    std::filesystem::create_directories(real.parent_path());
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(real.string())));
    std::string upper = real.string();
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    MaterialDesc desc;
    desc.baseTextureName = upper;
    MatSelectorEditState state;
    state.desc = &desc;
    LoadEditState(state);
    EXPECT_EQ(state.Slot(TextureSlot::kTexture).name, real.string());
    EXPECT_EQ(state.Slot(TextureSlot::kTexture).displayName, real.string());
}

TEST_F(Selector, TheCapabilityMaskFollowsTheApplicationsFeature) {
    std::uint32_t mask = 0;
    EXPECT_EQ(ZMSGetCapabilityMask(nullptr), base::kPointer);
    ASSERT_EQ(ZMSGetCapabilityMask(&mask), base::kOk);
    EXPECT_EQ(mask, 1023u);
    app_.features.erase(273);
    ASSERT_EQ(ZMSGetCapabilityMask(&mask), base::kOk);
    EXPECT_EQ(mask, 263u);
    MaterialDesc* none = nullptr;
    EXPECT_EQ(ZMSFreeMaterialDesc(nullptr), base::kFail);
    EXPECT_EQ(ZMSFreeMaterialDesc(&none), base::kFail);
}

TEST_F(Selector, PreviewObjectsAreClonesOfOneCubeEachInItsOwnMaterial) {
    MaterialDesc red = DefaultSelectorDescription();
    red.colours.diffuse = {1, 0, 0, 1};
    red.modelName = "no such model.x";  // does not load: the cube stands in
    MaterialDesc green = DefaultSelectorDescription();
    green.colours.diffuse = {0, 1, 0, 1};
    zoruvis::zvhObjectWrapper first, second;
    EXPECT_EQ(ZMSCreateMaterialPreviewObject(&red, nullptr), base::kPointer);
    ASSERT_EQ(ZMSCreateMaterialPreviewObject(&red, first.GetAddress()), base::kOk);
    ASSERT_EQ(ZMSCreateMaterialPreviewObject(&green, second.GetAddress()), base::kOk);
    ASSERT_NE(first.Get(), second.Get());
    EXPECT_EQ(PartDiffuse(first.Get()).r, 1.0f);
    EXPECT_EQ(PartDiffuse(second.Get()).g, 1.0f);
    math::Vec3 low, high;
    ASSERT_EQ(ZVGetObjectBoundingBox(first.Get(), &low, &high), base::kOk);
    EXPECT_FLOAT_EQ(low.x, -0.5f);
    EXPECT_FLOAT_EQ(high.z, 0.5f);
}

TEST_F(Selector, TextMarkersStandOnTheSixSidesOfTheBox) {
    const float low[3] = {-1, -1, -1};
    const float high[3] = {3, 1, 1};
    Object_** markers = nullptr;
    std::uint32_t count = 0;
    ASSERT_EQ(ZMSCreateTextMarkerObjects(low, high, nullptr, &count), base::kOk);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(ZMSCreateTextMarkerObjects(low, high, &markers, &count), base::kOk);
    ASSERT_EQ(count, 6u);
    const float d = std::sqrt(16.0f + 4.0f + 4.0f);
    // The side each copy faces from the box centre (1, 0, 0).
    const math::Vec3 sides[6] = {{0, -1, 0}, {1, 0, 0},  {0, 1, 0},
                                 {-1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    for (std::uint32_t i = 0; i < count; ++i) {
        math::Vec3 a, b;
        ASSERT_EQ(ZVGetObjectBoundingBox(markers[i], &a, &b), base::kOk);
        const math::Vec3 centre{(a.x + b.x) / 2 - 1, (a.y + b.y) / 2, (a.z + b.z) / 2};
        const float along = centre.x * sides[i].x + centre.y * sides[i].y + centre.z * sides[i].z;
        EXPECT_NEAR(along, d, 0.2f * d) << "copy " << i;
        ZVReleaseObject(&markers[i]);
    }
    ZMSFreeObjectArray(markers);
}

TEST_F(Selector, OkStoresTheMaterialAndTheNextOpeningStartsFromIt) {
    MaterialDesc* result = nullptr;
    SelectorRequest request;
    request.result = &result;
    ColourF startColour;
    ASSERT_EQ(Run(request,
                  [&](CMatSelectorMainDlg& dialog) {
                      startColour = dialog.EditState().desc->colours.diffuse;
                      CZMPage* colours = dialog.Page(res::dlg::MatSelColoursPage);
                      auto* button = dynamic_cast<framework::CZFColorPickButton*>(
                          colours->GetItem(CZMColors::kIdDiffuse));
                      EXPECT_NE(button, nullptr);
                      button->PickColour(QColor(255, 0, 0));
                      Settle();
                      return PressOk(dialog);
                  }),
              base::kOk);
    EXPECT_EQ(startColour.b, 1.0f) << "no stored material: the blue default";
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->colours.diffuse.r, 1.0f);
    EXPECT_EQ(result->colours.diffuse.b, 0.0f);
    ZMSFreeMaterialDesc(&result);
    EXPECT_FALSE(Profile("MaterialSelector", "Data").empty());
    EXPECT_FALSE(Profile("MaterialSelector", "Status").empty());
    EXPECT_GT(std::stoi(Profile("MaterialDialog", "Height")), 0);
    EXPECT_GT(std::stoi(Profile("MaterialDialog", "Width")), 0);

    ASSERT_EQ(Run(request,
                  [&](CMatSelectorMainDlg& dialog) {
                      startColour = dialog.EditState().desc->colours.diffuse;
                      return PressCancel(dialog);
                  }),
              base::kFail);
    EXPECT_EQ(startColour.r, 1.0f);
    EXPECT_EQ(startColour.b, 0.0f);
    EXPECT_EQ(result, nullptr);
}

TEST_F(Selector, AStoredMaterialThatDoesNotParseGivesTheDefault) {
    ASSERT_TRUE(app_.WriteProfileString("MaterialSelector", "Data", "00ff00"));
    const MaterialDesc start = StartingDescription();
    EXPECT_EQ(start.colours.diffuse, (ColourF{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(start.colours.power, 14.0f);
}

TEST_F(Selector, EditsShowOnTheTargetsAndCancelGivesTheirMaterialBack) {
    const zoruvis::zvhModelWrapper cube = ColouredCube(0, 1, 0);
    zoruvis::zvhObjectWrapper object(cube.Get(), nullptr);
    Material_* original = nullptr;
    ASSERT_EQ(ZVGetObjectPartMaterial(object.Get(), 0, &original, nullptr), base::kOk);
    Material_* current = original;
    ZVMaterialAddRef(current);
    MaterialDesc* desc = nullptr;
    ASSERT_EQ(ZVCreateMaterialDesc(original, &desc), base::kOk);
    Object_* targets[] = {object.Get()};
    const std::string dataBefore = Profile("MaterialSelector", "Data");
    MaterialDesc* result = desc;  // must come back null
    SelectorRequest request;
    request.initial = desc;
    request.result = &result;
    request.targets = targets;
    request.targetCount = 1;
    request.currentMaterial = &current;
    ColourF during;
    ASSERT_EQ(Run(request,
                  [&](CMatSelectorMainDlg& dialog) {
                      auto* button = dynamic_cast<framework::CZFColorPickButton*>(
                          dialog.Page(res::dlg::MatSelColoursPage)->GetItem(CZMColors::kIdDiffuse));
                      button->PickColour(QColor(0, 0, 255));
                      Settle();
                      during = PartDiffuse(object.Get());
                      return PressCancel(dialog);
                  }),
              base::kFail);
    EXPECT_EQ(during.b, 1.0f) << "the target showed the edit at once";
    EXPECT_EQ(during.g, 0.0f);
    EXPECT_EQ(result, nullptr);
    Material_* worn = nullptr;
    ZVGetObjectPartMaterial(object.Get(), 0, &worn, nullptr);
    EXPECT_EQ(worn, original);
    EXPECT_EQ(current, original);
    ZVReleaseMaterial(&worn);
    ZVReleaseMaterial(&current);
    ZVReleaseMaterial(&original);
    ZVFreeMaterialDesc(&desc);
    EXPECT_EQ(Profile("MaterialSelector", "Data"), dataBefore);
}

// Editing a material that targets wear: the selector's slot holds a reference of its own, so
// that an edit shown on the targets and then kept releases nothing twice.
TEST_F(Selector, EditingAWornMaterialKeepsEveryReference) {
    const zoruvis::zvhModelWrapper cube = ColouredCube(0, 1, 0);
    zoruvis::zvhObjectWrapper object(cube.Get(), nullptr);
    zoruvis::zvhMaterialWrapper worn;
    ASSERT_EQ(ZVGetObjectPartMaterial(object.Get(), 0, worn.GetAddress(), nullptr), base::kOk);
    Object_* targets[] = {object.Get()};
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* selector = dynamic_cast<CMatSelectorMainDlg*>(&dialog);
        if (selector == nullptr) {
            return int{ui::kIdCancel};
        }
        auto* button = dynamic_cast<framework::CZFColorPickButton*>(
            selector->Page(res::dlg::MatSelColoursPage)->GetItem(CZMColors::kIdDiffuse));
        button->PickColour(QColor(0, 0, 255));
        Settle();
        return PressOk(*selector);
    });
    zoruvis::zvhMaterialWrapper edited = worn;
    zoruvis::SetExtInfoString(edited, "Green");  // a nameless material is refused
    ASSERT_TRUE(EditMaterialWithSelector(edited, targets, 1, nullptr, nullptr));
    ui::Dialog::SetModalScript({});
    // The material the part wore before is still whole, and the part wears the edit.
    const std::optional<MaterialDesc> before = zoruvis::GetMaterialDesc(worn);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->colours.diffuse.g, 1.0f);
    EXPECT_EQ(PartDiffuse(object.Get()).b, 1.0f);
}

// A host with a camera of its own and a place for the preview's.
class CameraHost final : public CZMSCurrentViewState {
  public:
    std::optional<SelectorViewState> GetSavedViewState() const override { return saved; }
    std::optional<SelectorViewState> GetCurrentViewState() const override {
        ++currentAsked;
        return current;
    }
    void SetSavedViewState(const SelectorViewState& state) override { saved = state; }
    void RedrawTargets() override {}

    std::optional<SelectorViewState> saved;
    std::optional<SelectorViewState> current;
    mutable int currentAsked = 0;
};

// The preview starts from the host's camera, hands back the one it had at close, and starts
// from that one the next time, whatever the host's view shows meanwhile.
TEST_F(Selector, ThePreviewTakesTheHostsCameraAndKeepsItsOwnForTheNextOpening) {
    CameraHost host;
    host.current = SelectorViewState{{4, -3, 2}, {0, 0, 0}, {0, 0, 1}, 3.0f};
    SelectorRequest request;
    request.viewStateHost = &host;
    const math::Vec3 turned{0, -6, 1};
    math::Vec3 firstEye;
    float firstExtent = 0;
    ASSERT_EQ(Run(request,
                  [&](CMatSelectorMainDlg& dialog) {
                      zoruvis::zoru3DViewerImpl* preview = dialog.Preview();
                      EXPECT_NE(preview, nullptr);
                      if (preview != nullptr) {
                          Settle();
                          preview->GetCameraVectors(&firstEye, nullptr, nullptr);
                          firstExtent = preview->GetZoomFactor();
                          const math::Vec3 origin{0, 0, 0};
                          preview->SetCamera(turned, &origin, nullptr, false);
                      }
                      return PressCancel(dialog);
                  }),
              base::kFail);
    EXPECT_EQ(firstEye, host.current->eye);
    EXPECT_FLOAT_EQ(firstExtent, 3.0f) << "the host's view spans as much of the scene";
    ASSERT_TRUE(host.saved.has_value()) << "Cancel hands the camera back too";
    EXPECT_EQ(host.saved->eye, turned);

    host.current = SelectorViewState{{9, 9, 9}, {0, 0, 0}, {0, 0, 1}};
    const math::Vec3 secondEye = EyeAsItOpens(request);
    EXPECT_EQ(secondEye, turned);
}

// The camera is chosen once per opening. A host whose view has no camera is asked for it once;
// the preview then fits itself to its scene and hands that camera back, and the next opening
// starts from it without asking the view again.
TEST_F(Selector, TheHostIsAskedForItsViewOnceAndOnlyWithoutACameraOfThePreviews) {
    CameraHost host;
    SelectorRequest request;
    request.viewStateHost = &host;
    EyeAsItOpens(request);
    EXPECT_EQ(host.currentAsked, 1);
    ASSERT_TRUE(host.saved.has_value()) << "the preview's own camera comes back";
    const SelectorViewState fitted = *host.saved;

    host.current = SelectorViewState{{9, 9, 9}, {0, 0, 0}, {0, 0, 1}};
    const math::Vec3 secondEye = EyeAsItOpens(request);
    EXPECT_EQ(host.currentAsked, 1) << "the saved camera needs no view";
    EXPECT_EQ(secondEye, fitted.eye);
}

TEST_F(Selector, ATypedScaleOf200PercentHalvesTheTextureCoordinates) {
    MaterialDesc* result = nullptr;
    SelectorRequest request;
    request.result = &result;
    ASSERT_EQ(Run(request,
                  [&](CMatSelectorMainDlg& dialog) {
                      auto* texture =
                          dynamic_cast<CZMMapPage*>(dialog.Page(res::dlg::MatSelTexturePage));
                      CZMTransform* transform = texture->TransformPage();
                      auto* edit =
                          qobject_cast<QLineEdit*>(transform->ItemWidget(CZMTransform::kIdScaleX));
                      EXPECT_NE(edit, nullptr);
                      edit->setText("200");
                      transform->ReportControlChanged(CZMTransform::kIdScaleX);
                      edit->setText("0");  // refused: the slot keeps its matrix
                      transform->ReportControlChanged(CZMTransform::kIdScaleX);
                      return PressOk(dialog);
                  }),
              base::kOk);
    ASSERT_NE(result, nullptr);
    EXPECT_FLOAT_EQ(result->baseTransform.matrix.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(result->baseTransform.matrix.m[1][1], 0.5f) << "proportions kept";
    EXPECT_TRUE(result->hasBaseTransform);
    ZMSFreeMaterialDesc(&result);
}

TEST_F(Selector, TemplateValuesStayOutOfThePreviewAndComeBackOnOk) {
    MaterialDesc start = DefaultSelectorDescription();
    start.hasTemplateRules = true;
    start.templateRules[3] = 2;
    start.templateRules[18] = 3;
    MaterialDesc* result = nullptr;
    SelectorRequest request;
    request.initial = &start;
    request.result = &result;
    request.startMode = kStartKeepsTemplate;
    ASSERT_EQ(Run(request,
                  [&](CMatSelectorMainDlg& dialog) {
                      EXPECT_EQ(dialog.EditState().desc->templateRules[3], 0);
                      EXPECT_EQ(dialog.EditState().templateValues[3], 2);
                      return PressOk(dialog);
                  }),
              base::kOk);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->hasTemplateRules);
    EXPECT_EQ(result->templateRules[3], 2);
    EXPECT_EQ(result->templateRules[18], 0);
    ZMSFreeMaterialDesc(&result);

    // The start mode 0 of the module's open entry clears the flag.
    ui::Dialog::SetModalScript(
        [](ui::Dialog& dialog) { return PressOk(static_cast<CMatSelectorMainDlg&>(dialog)); });
    ASSERT_EQ(ZMSOpenMaterialSelector(&start, &result, nullptr, nullptr, nullptr, nullptr, 0,
                                      nullptr, nullptr, -1),
              base::kOk);
    EXPECT_FALSE(result->hasTemplateRules);
    ZMSFreeMaterialDesc(&result);
}

TEST_F(Selector, SwitchingTheLayeredModeRelabelsTheBandsAndKeepsTheTemplateValues) {
    MaterialDesc start = DefaultSelectorDescription();
    start.hasTemplateRules = true;
    start.templateRules[7] = 3;
    MaterialDesc* result = nullptr;
    SelectorRequest request;
    request.initial = &start;
    request.result = &result;
    std::vector<bool> layeredLabels;
    // The texture's box and the template's bump-map label, after each switch.
    std::vector<std::string> boxTexts, templateLabels;
    ASSERT_EQ(Run(request,
                  [&](CMatSelectorMainDlg& dialog) {
                      CZMPage* general = dialog.Page(res::dlg::MatSelGeneralPage);
                      for (bool on : {true, false, true}) {
                          general->CheckItem(CZMGeneral::kIdObjectMode, on);
                          general->ReportControlChanged(CZMGeneral::kIdObjectMode);
                          layeredLabels.push_back(
                              dialog.Container().FindBandIndexById(19006u << 16 | 19213) >= 0);
                          boxTexts.push_back(general->ItemText(CZMGeneral::kIdTexture));
                          CZMPage* bumpRules =
                              dialog.TemplatePage()->SubPage(res::dlg::MatSelTemplateBumpMapPage);
                          templateLabels.push_back(bumpRules->ItemText(19237));
                      }
                      return PressOk(dialog);
                  }),
              base::kOk);
    EXPECT_EQ(layeredLabels, (std::vector<bool>{true, false, true}));
    const std::string base = ui::LoadString(res::str::MatSelSlotLayerBase);
    EXPECT_EQ(boxTexts, (std::vector<std::string>{base, "Texture", base}));
    const std::string layer = ui::LoadString(res::str::MatSelTemplateLayer);
    EXPECT_EQ(templateLabels, (std::vector<std::string>{layer, "Bump map:", layer}));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->layered);
    EXPECT_EQ(result->templateRules[7], 3);
    ZMSFreeMaterialDesc(&result);
}

// The object texture's pages come with the capability bit: a band with its effects as a
// sub-band, available while the general page's box is on, and a model chosen there becomes
// the description's model, placed by the page's transform. Without the bit neither the box nor the
// bands are there.
TEST_F(Selector, TheObjectTexturePagesFollowThePageMaskAndPlaceAModel) {
    app_.features = {133, 273, 289, 363};
    const std::string model = (fs::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds").string();
    constexpr framework::BandId kObjectBand = 19246u << 16 | 19246;
    constexpr framework::BandId kEffectsBand = 19246u << 16 | 19248;
    struct Case {
        std::int32_t mask;
        bool pages;
    };
    for (const Case& c : {Case{-1, true}, Case{0x107, false}}) {
        MaterialDesc start = DefaultSelectorDescription();
        MaterialDesc* result = nullptr;
        SelectorRequest request;
        request.initial = &start;
        request.result = &result;
        request.pageMask = c.mask;
        bool boxShown = false;
        bool bandsMade = false;
        std::vector<bool> available;
        bool chosen = false;
        ASSERT_EQ(Run(request,
                      [&](CMatSelectorMainDlg& dialog) {
                          framework::CZFDialogContainer& bands = dialog.Container();
                          CZMPage* general = dialog.Page(res::dlg::MatSelGeneralPage);
                          boxShown = general->ItemWidget(CZMGeneral::kIdObjectTexture) != nullptr;
                          bandsMade = bands.FindBandIndexById(kObjectBand) >= 0 &&
                                      bands.FindBandIndexById(kEffectsBand) >= 0;
                          if (!boxShown || !bandsMade) {
                              return PressOk(dialog);
                          }
                          available.push_back(bands.IsBandOpenById(kObjectBand, true));
                          general->CheckItem(CZMGeneral::kIdObjectTexture, true);
                          general->ReportControlChanged(CZMGeneral::kIdObjectTexture);
                          available.push_back(bands.IsBandOpenById(kObjectBand, true));
                          auto* page = dynamic_cast<CZMObjTexture*>(
                              dialog.Page(res::dlg::MatSelObjectTexturePage));
                          chosen = page != nullptr && page->ChooseName(model, "");
                          // Its transform page places the object texture in space.
                          CZMObjTransform* transform =
                              page != nullptr ? page->ObjectTransformPage() : nullptr;
                          auto* scale = transform != nullptr
                                            ? qobject_cast<QLineEdit*>(
                                                  transform->ItemWidget(CZMObjTransform::kIdScaleX))
                                            : nullptr;
                          if (scale != nullptr) {
                              scale->setText("200");
                              transform->ReportControlChanged(CZMObjTransform::kIdScaleX);
                          }
                          return PressOk(dialog);
                      }),
                  base::kOk);
        EXPECT_EQ(boxShown, c.pages);
        EXPECT_EQ(bandsMade, c.pages);
        ASSERT_NE(result, nullptr);
        if (c.pages) {
            EXPECT_EQ(available, (std::vector<bool>{false, true}));
            EXPECT_TRUE(chosen);
            EXPECT_EQ(result->modelName.value_or(""), model);
            EXPECT_TRUE(result->hasObjectTransform);
            EXPECT_FLOAT_EQ(result->objectTransform.matrix.m[0][0], 0.5f);
            EXPECT_FLOAT_EQ(result->objectTransform.matrix.m[1][1], 0.5f) << "proportions kept";
        } else {
            EXPECT_FALSE(result->modelName.has_value());
        }
        ZMSFreeMaterialDesc(&result);
    }
}

TEST_F(Selector, ATypedTextureThatDoesNotLoadKeepsTheSlotsTexture) {
    const fs::path wood = temp_.path() / "wood.png";
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(QColor(120, 80, 40));
    ASSERT_TRUE(picture.save(QString::fromStdString(wood.string())));
    MaterialDesc start = DefaultSelectorDescription();
    start.baseTextureName = wood.string();
    std::vector<std::string> messages;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& box) {
        messages.push_back(box.text);
        return int{ui::kIdOk};
    });
    MaterialDesc* result = nullptr;
    SelectorRequest request;
    request.initial = &start;
    request.result = &result;
    std::string slotName;
    ASSERT_EQ(
        Run(request,
            [&](CMatSelectorMainDlg& dialog) {
                auto* texture = dynamic_cast<CZMMapPage*>(dialog.Page(res::dlg::MatSelTexturePage));
                auto* edit = qobject_cast<QLineEdit*>(texture->ItemWidget(CZMMapPage::kIdFileName));
                edit->setText("missing.png");
                texture->ReportControlChanged(CZMMapPage::kIdFileName);
                Q_EMIT edit->editingFinished();
                slotName = dialog.EditState().Slot(TextureSlot::kTexture).name;
                EXPECT_EQ(edit->text().toStdString(), wood.string());
                return PressOk(dialog);
            }),
        base::kOk);
    EXPECT_EQ(slotName, wood.string());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("missing.png"), std::string::npos);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->baseTextureName, wood.string());
    ZMSFreeMaterialDesc(&result);
}

TEST_F(Selector, AChosenTextureShowsOnTheTargetAtOnce) {
    const fs::path wood = temp_.path() / "wood.png";
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(QColor(120, 80, 40));
    ASSERT_TRUE(picture.save(QString::fromStdString(wood.string())));
    const zoruvis::zvhModelWrapper cube = ColouredCube(0, 1, 0);
    zoruvis::zvhObjectWrapper object(cube.Get(), nullptr);
    Material_* current = nullptr;
    ASSERT_EQ(ZVGetObjectPartMaterial(object.Get(), 0, &current, nullptr), base::kOk);
    MaterialDesc* desc = nullptr;
    ASSERT_EQ(ZVCreateMaterialDesc(current, &desc), base::kOk);
    Object_* targets[] = {object.Get()};
    std::vector<std::string> messages;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& box) {
        messages.push_back(box.text);
        return int{ui::kIdOk};
    });
    SelectorRequest request;
    request.initial = desc;
    request.targets = targets;
    request.targetCount = 1;
    request.currentMaterial = &current;
    bool missingTaken = true;
    bool textured = false;
    Run(request, [&](CMatSelectorMainDlg& dialog) {
        auto* texture = dynamic_cast<CZMMapPage*>(dialog.Page(res::dlg::MatSelTexturePage));
        missingTaken = texture->ChooseName((temp_.path() / "missing.png").string(), "");
        EXPECT_TRUE(texture->ChooseName(wood.string(), ""));
        Material_* worn = nullptr;
        ZVGetObjectPartMaterial(object.Get(), 0, &worn, nullptr);
        Texture_* shown = nullptr;
        textured = ZVGetMaterialTexture(worn, 0, &shown) == base::kOk && shown != nullptr;
        ZVReleaseTexture(&shown);
        ZVReleaseMaterial(&worn);
        return PressCancel(dialog);
    });
    EXPECT_FALSE(missingTaken);
    ASSERT_EQ(messages.size(), 1u) << "the missing texture is told";
    EXPECT_TRUE(textured);
    ZVReleaseMaterial(&current);
    ZVFreeMaterialDesc(&desc);
}

}  // namespace
}  // namespace matselector
