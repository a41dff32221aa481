// The light manager and the light-buffer options: the lamp list and its groups, edits of a lamp
// that show in the drawn picture at once, new and deleted lamps and standard lights, the light
// tool and the gizmo, and the light-buffer page that bakes the soft shadows again.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/document/light_buffer_options.h"
#include "converter/tools/click_tools.h"
#include "converter/tools/light_pos_tool.h"
#include "converter/view/light_buffer_dialog.h"
#include "converter/view/light_combos.h"
#include "converter/view/light_manager.h"
#include "converter/view/view.h"
#include "engine/zv_api.h"
#include "picture_difference.h"
#include "platform/base/profile.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"
#include "test_home.h"

namespace converter {
namespace {

const std::filesystem::path kSample =
    std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";

zoruvis::zvhLightWrapper MakeLight(gfx::LightType type, math::Vec3 position,
                                   gfx::ColorValue colour) {
    LightDesc desc;
    ZVInitLightDesc(&desc);
    desc.light.type = type;
    desc.light.diffuse = colour;
    desc.light.phi = 0.8f;
    desc.light.theta = 0.8f;
    zoruvis::zvhLightWrapper light(desc);
    const math::Mat4 placement = ComputeLightOrientation(position, {0, 0, -1});
    ZVSetLightTransform(light.Get(), &placement);
    return light;
}

std::vector<std::string> Texts(const std::vector<LampListEntry>& entries) {
    std::vector<std::string> texts;
    for (const LampListEntry& entry : entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

TEST(LampList, ListsTheGroupsLampsWithTheirLettersAndChoosesAsAsked) {
    ui::testing::App();
    ASSERT_EQ(ZVStart(nullptr), base::kOk);
    {
        Ck4vConversionJob job;
        for (std::uint32_t groups : {1u, 2u, 5u}) {
            job.AddLamp(MakeLight(gfx::LightType::Point, {}, {1, 1, 1, 1}).Get(), groups);
        }
        struct Case {
            const char* what;
            LampListState state;
            std::int32_t selection;
            std::vector<std::string> texts;
            std::int32_t chosen;
        };
        const std::string fresh = "<New lamp>";
        const std::string all = "<Lamps of all groups>";
        const std::string one = "<Lamps of this group only>";
        const Case cases[] = {
            {"the first group's lamps, the first chosen",
             {1, {}, true, false, true},
             kLampNone,
             {"[A--] 1", "[A-C] 3", fresh, all},
             0},
            {"every lamp: the first is chosen",
             {2, {}, true, true, true},
             kLampNone,
             {"[A--] 1", "[-B-] 2", "[A-C] 3", fresh, one},
             0},
            {"the newest lamp of the group",
             {1, {}, false, false, true},
             kLampSelectNewest,
             {"[A--] 1", "[A-C] 3", fresh, all},
             2},
            {"present standard lights only, after the lamps",
             {2, {1, 0, 1}, false, false, true},
             5,
             {"[-B-] 2", "Standard light 1", "Standard light 3", fresh, all},
             5},
            {"without letters no filter and no toggle",
             {4, {}, false, false, false},
             kLampNone,
             {"1", "2", "3", fresh},
             kLampNone},
        };
        for (const Case& c : cases) {
            LampListState state = c.state;
            std::int32_t selection = c.selection;
            EXPECT_EQ(Texts(ListLamps(job, state, selection, "ABC--")), c.texts) << c.what;
            EXPECT_EQ(selection, c.chosen) << c.what;
            if (c.chosen != c.selection) {
                EXPECT_FALSE(state.selectFirst) << c.what;
            }
        }
        // A text of letters too short takes a mark of its own.
        LampListState state{1, {}, false, false, true};
        std::int32_t selection = kLampNone;
        EXPECT_EQ(ListLamps(job, state, selection, "AB")[0].text, "[A??] 1");
    }
    EXPECT_EQ(ZVStop(), base::kOk);
}

TEST(LampList, AnglesOfADirectionComeBackInTheFullTurn) {
    const LightAngles below = DirectionToAngles(AnglesToDirection(-0.5f, 0.3f));
    EXPECT_NEAR(below.azimuth, 2 * 3.14159265f - 0.5f, 1e-5);
    EXPECT_NEAR(below.elevation, 0.3f, 1e-5);
    const LightAngles up = DirectionToAngles({0, 0, 2});
    EXPECT_NEAR(up.elevation, 1.5707964f, 1e-5);
    const LightAngles none = DirectionToAngles({0, 0, 0});
    EXPECT_EQ(none.azimuth, 0.0f);
    EXPECT_EQ(none.elevation, 0.0f);
}

class LightManager : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(home.folder.isValid());
        ASSERT_TRUE(app.InitInstance({}));
        ASSERT_NE(app.OpenDocumentFile(kSample), nullptr);
        view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
        ASSERT_NE(view, nullptr);
        player = view->Player();
        ASSERT_NE(player, nullptr);
        job = view->GetDocument()->GetConversionJob();
        // A dim red spot light above the scene, in the first group.
        job->AddLamp(MakeLight(gfx::LightType::Spot, {0, 0, 6}, {0.6f, 0.1f, 0.1f, 1}).Get(), 1);
        view->SetSceneLightGroup(1);
        ui::SetMessageBoxScript([this](const ui::MessageBoxRequest& request) {
            asked.push_back(request.helpId);
            return answer;
        });
    }
    void TearDown() override {
        ui::SetMessageBoxScript({});
        app.CloseAllDocuments();
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    QImage Picture() { return player->RenderToImage({200, 150}); }
    LightDesc LampDesc(std::size_t index) {
        zoruvis::zvhLightWrapper lamp;
        job->GetLamp(index, lamp.GetAddress(), nullptr);
        LightDesc desc;
        ZVGetLightDesc(lamp.Get(), &desc);
        return desc;
    }
    void Type(CLightManagerDlg& dialog, std::uint32_t id, const char* text) {
        auto* edit = qobject_cast<QLineEdit*>(dialog.ItemWidget(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(text);
        Q_EMIT edit->textEdited(text);
        QCoreApplication::processEvents();
    }
    void Choose(CLightManagerDlg& dialog, std::uint32_t id, int index) {
        auto* combo = qobject_cast<QComboBox*>(dialog.ItemWidget(id));
        ASSERT_NE(combo, nullptr) << id;
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        QCoreApplication::processEvents();
    }
    std::vector<std::string> Listed(CLightManagerDlg& dialog) {
        std::vector<std::string> texts;
        for (int i = 0; i < dialog.LampCombo()->Count(); ++i) {
            texts.push_back(dialog.LampCombo()->GetItemText(i));
        }
        return texts;
    }

    TestHome home;
    CK4VConverterApp app;
    Ck4vConvChildView* view = nullptr;
    CPlayerControl* player = nullptr;
    Ck4vConversionJob* job = nullptr;
    int answer = ui::kIdYes;
    std::vector<std::uint32_t> asked;
};

TEST_F(LightManager, EditsOfTheLampShowInThePictureAtOnce) {
    const QImage before = Picture();
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvPanelLights));
    CLightManagerDlg* dialog = view->LightManager();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(app.MainFrame()->SidePanel().FullDialog(), dialog);
    EXPECT_EQ(view->ToolDialog(res::cmd::ConvPanelLights), dialog);
    EXPECT_TRUE(asked.empty()) << "the group has a lamp: nothing to ask";
    EXPECT_EQ(dialog->Selection(), 0);
    EXPECT_EQ(Listed(*dialog),
              (std::vector<std::string>{"[A--] 1", "<New lamp>", "<Lamps of all groups>"}));
    EXPECT_FALSE(dialog->ItemWidget(CLightManagerDlg::kIdGroupFourth)->isEnabled());
    EXPECT_TRUE(dialog->ItemWidget(CLightManagerDlg::kIdGroupFirst)->isEnabled());
    const QImage withGizmo = Picture();
    const auto temp = std::filesystem::temp_directory_path();
    withGizmo.save((temp / "zenor_light_gizmo.png").string().c_str());
    dialog->widget()->grab().save((temp / "zenor_light_manager.png").string().c_str());
    EXPECT_GT(DifferingShare(before, withGizmo, 30), 0.001) << "the spot's gizmo is drawn";

    // Each kind of edit reaches the job's lamp and the drawn picture.
    struct Edit {
        const char* what;
        std::function<void()> change;
        std::function<bool(const LightDesc&)> reached;
    };
    const Edit edits[] = {
        {"intensity", [&] { Type(*dialog, CLightManagerDlg::kIdIntensity, "6"); },
         [](const LightDesc& d) { return std::abs(d.intensity - 6) < 1e-4; }},
        {"cone", [&] { Type(*dialog, CLightManagerDlg::kIdOuterAngle, "120"); },
         [](const LightDesc& d) { return std::abs(d.light.phi - 2.0944f) < 1e-3; }},
        {"position", [&] { Type(*dialog, CLightManagerDlg::kIdX, "3"); },
         [](const LightDesc& d) { return std::abs(d.light.position.x - 3) < 1e-4; }},
        {"direction", [&] { Type(*dialog, CLightManagerDlg::kIdElevation, "-45"); },
         [](const LightDesc& d) { return std::abs(d.light.direction.z + 0.7071f) < 1e-3; }},
        {"colour",
         [&] {
             auto* button = dynamic_cast<framework::CZFColorPickButton*>(
                 dialog->GetItem(CLightManagerDlg::kIdDiffuse));
             ASSERT_NE(button, nullptr);
             button->PickColour(QColor(40, 255, 40));
         },
         [](const LightDesc& d) { return d.light.diffuse.g > 0.99f && d.light.diffuse.r < 0.2f; }},
        {"type", [&] { Choose(*dialog, CLightManagerDlg::kIdType, 1); },
         [](const LightDesc& d) { return d.light.type == gfx::LightType::Point; }},
        {"colour switch",
         [&] {
             qobject_cast<QAbstractButton*>(dialog->ItemWidget(CLightManagerDlg::kIdDiffuseOn))
                 ->click();
         },
         [](const LightDesc& d) { return d.diffuseOn == 0; }},
    };
    QImage last = Picture();
    for (const Edit& edit : edits) {
        edit.change();
        EXPECT_TRUE(edit.reached(LampDesc(0))) << edit.what;
        const QImage now = Picture();
        EXPECT_GT(DifferingShare(last, now, 6), 0.001) << edit.what;
        last = now;
    }
    EXPECT_FALSE(player->ShadowsOn()) << "editing a light switches shadows off";
    // The elevation's slider spans straight down to straight up: three quarters of it is
    // half-way up.
    auto* elevation =
        qobject_cast<QAbstractSlider*>(dialog->ItemWidget(CLightManagerDlg::kIdElevationSlider));
    ASSERT_NE(elevation, nullptr);
    elevation->setValue(elevation->minimum() +
                        (elevation->maximum() - elevation->minimum()) * 3 / 4);
    QCoreApplication::processEvents();
    EXPECT_NEAR(LampDesc(0).light.direction.z, 0.7071f, 0.02f);

    // The gizmo follows the lamp; the light tool moves it to a clicked point and ends.
    EXPECT_NEAR(dialog->GizmoSource().desc.position.x, 3.0f, 1e-4);
    dialog->Send(ui::kCommandMessage, CLightManagerDlg::kIdPlaceByClick);
    ASSERT_NE(dynamic_cast<CLightPosTool*>(view->ActiveTool()), nullptr);
    const ui::Point middle{player->ClientRect().Width() / 2, player->ClientRect().Height() / 2};
    PickRecord pick = player->Pick(middle);
    ZVReleaseMaterial(&pick.material);
    ASSERT_TRUE(pick.valid);
    ASSERT_TRUE(view->OnButtonDown(middle, pick));
    view->OnButtonUp(middle, pick, false);
    EXPECT_EQ(view->ActiveTool(), nullptr);
    EXPECT_NEAR(LampDesc(0).light.position.x, pick.hitPoint.x, 1e-4);
    EXPECT_NEAR(dialog->GizmoSource().desc.position.z, pick.hitPoint.z, 1e-4);
    auto* x = qobject_cast<QLineEdit*>(dialog->ItemWidget(CLightManagerDlg::kIdX));
    EXPECT_NEAR(x->text().split(QChar(' '))[0].toDouble(), pick.hitPoint.x, 2e-3)
        << x->text().toStdString();

    // The dialog going while its tool waits ends the tool with it.
    dialog->Send(ui::kCommandMessage, CLightManagerDlg::kIdPlaceByClick);
    view->CloseToolDialogs(true);
    EXPECT_EQ(view->LightManager(), nullptr);
    EXPECT_EQ(view->ActiveTool(), nullptr);
}

TEST_F(LightManager, LampsAreAddedDeletedAndJoinTheGroupShown) {
    // A blue lamp of the second group and two standard lights of the first.
    job->AddLamp(MakeLight(gfx::LightType::Point, {0, -2, 3}, {0.1f, 0.2f, 1, 1}).Get(), 2);
    std::vector<StandardLights> table(1);
    for (int k = 0; k < 2; ++k) {
        table[0].push_back(MakeLight(gfx::LightType::Directional, {}, {0.5f, 0.5f, 0.5f, 1}));
    }
    job->SetLightTable(std::move(table));
    view->RefreshLightTable(0);
    view->OpenLightManager();
    CLightManagerDlg* dialog = view->LightManager();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Listed(*dialog),
              (std::vector<std::string>{"[A--] 1", "Standard light 1", "Standard light 2",
                                        "<New lamp>", "<Lamps of all groups>"}));

    // A new lamp: declined, nothing changes; accepted, the lamp of the group is chosen.
    answer = ui::kIdNo;
    Choose(*dialog, CLightManagerDlg::kIdLamp, 3);
    EXPECT_EQ(job->GetLampCount(), 2u);
    EXPECT_EQ(dialog->Selection(), kLampNone);
    EXPECT_FALSE(dialog->ItemWidget(CLightManagerDlg::kIdX)->isEnabled());
    answer = ui::kIdYes;
    const QImage before = Picture();
    Choose(*dialog, CLightManagerDlg::kIdLamp, 3);
    ASSERT_EQ(job->GetLampCount(), 3u);
    std::uint32_t groups = 0;
    job->GetLamp(2, nullptr, &groups);
    EXPECT_EQ(groups, 1u);
    EXPECT_EQ(dialog->Selection(), 2);
    EXPECT_EQ(dialog->LampCombo()->GetItemText(dialog->LampCombo()->GetCurSel()), "[A--] 3");
    EXPECT_GT(DifferingShare(before, Picture(), 6), 0.001) << "the new lamp lights the scene";

    // A deleted standard light is no longer listed.
    Choose(*dialog, CLightManagerDlg::kIdLamp, 2);
    EXPECT_EQ(dialog->Selection(), StandardLightData(0));
    dialog->OnDeleteLight();
    EXPECT_FALSE(job->HasLight(0, 0));
    EXPECT_EQ(Listed(*dialog), (std::vector<std::string>{"[A--] 1", "[A--] 3", "Standard light 2",
                                                         "<New lamp>", "<Lamps of all groups>"}));

    // Listing all groups shows the blue lamp; choosing it offers the group shown, and a yes
    // adds the group to its mask.
    Choose(*dialog, CLightManagerDlg::kIdLamp, 4);
    ASSERT_EQ(dialog->LampCombo()->GetItemText(1), "[-B-] 2");
    asked.clear();
    Choose(*dialog, CLightManagerDlg::kIdLamp, 1);
    EXPECT_EQ(asked, std::vector<std::uint32_t>{res::str::ConvLampAddToGroup});
    job->GetLamp(1, nullptr, &groups);
    EXPECT_EQ(groups, 3u);

    // Its group's radio button moves it to that group alone; it stays listed.
    qobject_cast<QAbstractButton*>(dialog->ItemWidget(CLightManagerDlg::kIdGroupFirst + 2))
        ->click();
    job->GetLamp(1, nullptr, &groups);
    EXPECT_EQ(groups, 4u);
    EXPECT_EQ(dialog->Selection(), 1);
    EXPECT_EQ(dialog->LampCombo()->GetItemText(dialog->LampCombo()->GetCurSel()), "[--C] 2");

    // The lamp is deleted: the scene's lights follow.
    dialog->OnDeleteLight();
    EXPECT_EQ(job->GetLampCount(), 2u);
    EXPECT_EQ(job->CreateSceneLights(1).size(), 2u);
}

TEST_F(LightManager, TheSceneMenusLightGroupsReachTheLightManager) {
    job->AddLamp(MakeLight(gfx::LightType::Point, {0, -2, 3}, {0.1f, 0.2f, 1, 1}).Get(), 2);
    // Soft shadows are said to go off while lights are edited.
    player->SetShadows(true, true);
    view->OpenLightManager();
    CLightManagerDlg* dialog = view->LightManager();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(asked, std::vector<std::uint32_t>{res::str::ConvLightsShadowsOff});
    EXPECT_FALSE(player->ShadowsOn());
    const QImage first = Picture();
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvLightGroupSecond));
    EXPECT_EQ(dialog->Group(), 1u);
    EXPECT_EQ(dialog->Selection(), 1) << "the group's first lamp";
    EXPECT_EQ(Listed(*dialog)[0], "[-B-] 2");
    EXPECT_GT(DifferingShare(first, Picture(), 6), 0.01);
    // A group the scene does not have is not taken.
    view->OnLightGroupCommand(res::cmd::ConvLightGroupThird);
    EXPECT_EQ(dialog->Group(), 1u);
}

// Choosing a lamp has the view rebuild its scene, as any change of the scene does, and so does
// switching the live update; a choice that ends with no lamp leaves the scene alone.
TEST_F(LightManager, ChoosingALampHasTheViewRebuildItsScene) {
    job->AddLamp(MakeLight(gfx::LightType::Point, {0, -2, 3}, {0.1f, 0.2f, 1, 1}).Get(), 1);
    int rebuilds = 0;
    view->OnMessageId(kViewRebuildScene, [&](ui::WParam, ui::LParam) {
        ++rebuilds;
        view->RebuildShownObjects();
        return ui::LResult{0};
    });
    view->OpenLightManager();
    CLightManagerDlg* dialog = view->LightManager();
    ASSERT_NE(dialog, nullptr);
    ui::DeliverPostedMessages();
    EXPECT_GE(rebuilds, 1) << "the first lamp is chosen as the manager opens";
    rebuilds = 0;
    Choose(*dialog, CLightManagerDlg::kIdLamp, 1);
    ASSERT_EQ(dialog->Selection(), 1);
    ui::DeliverPostedMessages();
    EXPECT_GE(rebuilds, 1);
    // Switching the live update, off or on, rebuilds it too.
    for (int pass = 0; pass < 2; ++pass) {
        rebuilds = 0;
        qobject_cast<QAbstractButton*>(dialog->ItemWidget(CLightManagerDlg::kIdLiveUpdate))
            ->click();
        ui::DeliverPostedMessages();
        EXPECT_GE(rebuilds, 1) << pass;
    }
    rebuilds = 0;
    answer = ui::kIdNo;
    Choose(*dialog, CLightManagerDlg::kIdLamp, 2);
    ASSERT_EQ(dialog->Selection(), kLampNone) << "no new lamp";
    ui::DeliverPostedMessages();
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(LightManager, WithoutALampTheManagerOffersOne) {
    ASSERT_TRUE(job->RemoveLamp(0));
    answer = ui::kIdNo;
    view->OpenLightManager();
    ASSERT_NE(view->LightManager(), nullptr);
    EXPECT_EQ(asked, std::vector<std::uint32_t>{res::str::ConvLightAskDelete});
    EXPECT_EQ(job->GetLampCount(), 0u);
    view->CloseToolDialogs(false);
    answer = ui::kIdYes;
    view->OpenLightManager();
    EXPECT_EQ(job->GetLampCount(), 1u);
    EXPECT_EQ(view->LightManager()->Selection(), 0);
}

// The offer stands over the program's window, though the manager asking for it shows only after.
TEST_F(LightManager, TheOfferOfALampStandsOverTheMainWindow) {
    ASSERT_TRUE(job->RemoveLamp(0));
    app.MainFrame()->Move({300, 200, 1200, 900});
    app.MainFrame()->Show();
    ui::testing::PumpUntil([] { return false; }, 300);
    ui::SetMessageBoxScript({});
    QRect shown;
    QTimer::singleShot(300, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->frameGeometry();
        box->button(QMessageBox::No)->click();
    });
    view->OpenLightManager();
    EXPECT_EQ(job->GetLampCount(), 0u);
    const QRect main = app.MainFrame()->widget()->frameGeometry();
    EXPECT_TRUE(main.contains(shown.center())) << shown.x() << "," << shown.y();
}

TEST_F(LightManager, AnotherObjectLoadedClosesTheManagerOfTheOldScene) {
    view->OpenLightManager();
    ASSERT_NE(view->LightManager(), nullptr);
    ui::SetFileDialogScript([](const ui::FileDialogRequest&) { return kSample; });
    answer = ui::kIdNo;
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvLoadAnotherObject));
    ui::SetFileDialogScript(nullptr);
    EXPECT_NE(view->GetDocument()->GetConversionJob(), job) << "a new job";
    EXPECT_EQ(view->LightManager(), nullptr);
    EXPECT_EQ(app.MainFrame()->SidePanel().FullDialog(), nullptr);
}

TEST(LightBufferOptions, AStoredIntensityOutsideItsRangeIsHeldToIt) {
    const base::Profile stored =
        base::Profile::FromText("[Light Buf Options]\nIntensity=-1\nAmbient Intensity=2500\n");
    ZVLightBufferOptions options;
    std::uint32_t flags = 0;
    LoadLightBufferOptions(&stored, options, flags);
    EXPECT_FLOAT_EQ(options.intensity, 1.0f);
    EXPECT_FLOAT_EQ(options.ambientIntensity, 1.0f);
}

TEST_F(LightManager, TheLightBufferPageBakesTheSoftShadowsAgainAndStoresDefaults) {
    // The floor as a shadow plane, with soft shadows.
    const ui::Size size = player->ViewportSize();
    const ui::Point floorPoint{size.width * 5 / 8, size.height * 9 / 16};
    PickRecord floor = player->Pick(floorPoint);
    ZVReleaseMaterial(&floor.material);
    ASSERT_TRUE(floor.valid);
    CToolAddShadow shadow(player, &job->GetObjectSet(), nullptr);
    ASSERT_TRUE(shadow.Execute(floorPoint, floor));
    player->SetShadows(true, true);
    const QImage baked = player->RenderToImage(size);

    int step = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* options = dynamic_cast<CdlgLightBufOptions*>(&dialog);
        if (options == nullptr) {
            return static_cast<int>(ui::kIdCancel);
        }
        CdlgLightBufProps& page = options->Page();
        const auto edit = [&](std::uint32_t id) {
            return qobject_cast<QLineEdit*>(page.ItemWidget(id));
        };
        EXPECT_FALSE(page.ItemWidget(CdlgLightBufProps::kIdRendererSwitchB)->isEnabled())
            << "without ambient occlusion";
        EXPECT_FALSE(page.ItemWidget(CdlgLightBufProps::kIdAmbientIntensity)->isEnabled());
        edit(CdlgLightBufProps::kIdIntensity)->setText(step == 0 ? "33.37" : "10");
        qobject_cast<QAbstractButton*>(page.ItemWidget(CdlgLightBufProps::kIdRendererSwitchA))
            ->click();
        if (step++ == 1) {
            return static_cast<int>(ui::kIdCancel);
        }
        page.Send(ui::kCommandMessage, CdlgLightBufProps::kIdStoreDefaults);
        dialog.Send(ui::kCommandMessage, ui::kIdOk);
        return static_cast<int>(ui::kIdOk);
    });
    // An unset choice of what takes shadows shows, and stores, both kinds.
    job->GetLightBufferOptions().onWhat = 0;
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvLightBufferOptions));
    EXPECT_EQ(job->GetLightBufferOptions().onWhat, 3u);
    EXPECT_NEAR(job->GetLightBufferOptions().intensity, 0.3337f, 1e-5);
    EXPECT_NEAR(player->LightBufferOptions().intensity, 0.3337f, 1e-5);
    EXPECT_EQ(job->GetLightBufferFlags(), kLightBufferSwitchA);
    EXPECT_EQ(app.Profile().GetInt("Light Buf Options", "Intensity", 0), 333);
    EXPECT_EQ(app.Profile().GetInt("Light Buf Options", "Flags", 0), 4);
    const QImage rebaked = player->RenderToImage(size);
    EXPECT_GT(DifferingShare(baked, rebaked, 6), 0.001) << "a lighter bake";

    // Cancel keeps the job's options.
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvLightBufferOptions));
    EXPECT_NEAR(job->GetLightBufferOptions().intensity, 0.3337f, 1e-5);
    EXPECT_EQ(job->GetLightBufferFlags(), kLightBufferSwitchA);
    ui::Dialog::SetModalScript({});
}

}  // namespace
}  // namespace converter
