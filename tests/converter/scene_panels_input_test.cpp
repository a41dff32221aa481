// The scene's side panels, tools and view in the program's real window, driven with the real
// mouse and keys: what a panel sets up it takes back, the panels follow what the view does, and
// the view keeps its camera and its scene whatever the panels and dialogs do around it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <initializer_list>
#include <tuple>

#include "converter/application/side_panel.h"
#include "converter/document/backdrop.h"
#include "converter/document/document.h"
#include "converter/view/backdrop_dialog.h"
#include "converter/view/background_dialog.h"
#include "converter/view/layer_manager.h"
#include "converter/view/light_manager.h"
#include "converter/view/picture_save.h"
#include "converter/view/view.h"
#include "courtyard_on_screen.h"
#include "engine/render/background.h"
#include "engine/zv_api.h"
#include "engine_client/handles.h"
#include "framework/file_dialogs.h"
#include "framework/toolbar.h"
#include "framework/toolbar_manager.h"
#include "layer_on_screen.h"
#include "platform/image/bitmap.h"
#include "platform/ui/control_by_id.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"
#include "resources/ids.h"
#include "screen_grab.h"

namespace converter {
namespace {

using testing::Grab;

using ui::testing::MoveTo;
using ui::testing::Xdotool;

QStringList ClickSteps(ui::Point at) {
    return MoveTo(at) + QStringList{"sleep", "0.15", "click", "1", "sleep", "0.2"};
}

// The middle of the command's button on the screen, or nothing when no bar shows it.
std::optional<ui::Point> ButtonOnScreen(std::uint32_t command) {
    framework::ToolRect rect;
    framework::CZFToolbar* bar = nullptr;
    if (!framework::ZFGetToolBarManager().FindCommand(command, rect, bar) || bar == nullptr ||
        !bar->IsVisible()) {
        return std::nullopt;
    }
    return bar->ClientToScreen(
        ui::Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

bool ClickButton(std::uint32_t command) {
    const std::optional<ui::Point> at = ButtonOnScreen(command);
    EXPECT_TRUE(at) << "no button of command " << command;
    return at && Xdotool(ClickSteps(*at));
}

bool ClickBarButton(framework::CZFToolbar& bar, std::uint32_t command) {
    const int index = bar.CommandToIndex(command);
    EXPECT_GE(index, 0) << "no button of command " << command;
    if (index < 0) {
        return false;
    }
    const framework::ToolRect rect = bar.GetButtonRect(index);
    return Xdotool(ClickSteps(
        bar.ClientToScreen(ui::Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2})));
}

void Settle(int ms = 300) {
    ui::testing::PumpUntil([] { return false; }, ms);
}

// The scene on the screen with a picture to lay over it: the layer panel's questions are
// answered (yes, and the picture), and the panel's parts are found on the screen.
struct LayersOnScreen : testing::CourtyardOnScreen {
    LayersOnScreen() {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(200, 60, 40));
        picture = std::filesystem::path(home.folder.path().toStdString()) / "layer.png";
        image.save(QString::fromStdString(picture.string()));
        // Yes to the first layer; no material file is written beside the sample.
        ui::SetMessageBoxScript([](const ui::MessageBoxRequest& request) {
            return request.text == ui::LoadString(res::str::ConvLayerAskFirst) ? ui::kIdYes
                                                                               : ui::kIdNo;
        });
        ui::SetFileDialogScript([this](const ui::FileDialogRequest&) { return picture; });
    }
    ~LayersOnScreen() {
        ui::SetMessageBoxScript(nullptr);
        ui::SetFileDialogScript(nullptr);
    }
    CLayerManagerDlg* Manager() const {
        return dynamic_cast<CLayerManagerDlg*>(view->ToolDialog(res::cmd::ConvPanelLayers));
    }
    // Opens the panel from the tool bar; it asks for the first layer and takes the picture.
    bool OpenWithALayer() {
        if (!ClickButton(res::cmd::ConvPanelLayers)) {
            return false;
        }
        ui::testing::PumpUntil(
            [this] { return Manager() != nullptr && Manager()->Stack().LayerCount() > 0; }, 3000);
        Settle();
        return Manager() != nullptr && Manager()->Stack().LayerCount() > 0;
    }
    // The panel opened with a layer, whose row is then clicked; the chosen layer, or null.
    ImageLayerRecord* AddAndChooseALayer() {
        if (!OpenWithALayer() || !ClickRow(LayerStack::BackCode(0))) {
            return nullptr;
        }
        return Manager()->Properties().Layer();
    }
    // A click on the list's row of the selection code, or on the row's visible switch.
    bool ClickRow(std::int32_t code, bool onSwitch = false) {
        QTreeWidget* list = Manager() != nullptr ? Manager()->List() : nullptr;
        for (int i = 0; list != nullptr && i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            if (row->data(0, Qt::UserRole).toInt() == code) {
                list->scrollToItem(row);
                Settle(100);
                const QRect cell = list->visualItemRect(row);
                const int x = onSwitch ? cell.left() + 10 : cell.left() + list->columnWidth(0) + 20;
                const QPoint at = list->viewport()->mapToGlobal(QPoint(x, cell.center().y()));
                return Xdotool(ClickSteps({at.x(), at.y()}));
            }
        }
        ADD_FAILURE() << "no row " << code;
        return false;
    }
    // A left drag across an empty stretch of the scene (its lower right, beside the floor).
    bool DragOnScene(ui::Point from, ui::Point to) {
        return Xdotool(
            ui::testing::DragSteps(player->ClientToScreen(from), player->ClientToScreen(to)));
    }
    std::filesystem::path picture;
};

// Whether a left drag beside the layer's picture turns the camera.
bool LeftDragOrbits(LayersOnScreen& scene) {
    const ui::Size size = scene.player->ViewportSize();
    const CameraRecord before = scene.player->GetCamera();
    const ui::Point from{size.width * 3 / 4, size.height * 3 / 4};
    if (!scene.DragOnScene(from, {from.x + 80, from.y})) {
        return false;
    }
    return math::Length(scene.player->GetCamera().eye - before.eye) > 1e-3f;
}

TEST(ScenePanelsOnScreen, ABackLayerChosenInThePanelGivesTheMouseBackWhenThePanelGoes) {
    LayersOnScreen scene;
    ASSERT_TRUE(scene.Open());
    ASSERT_TRUE(scene.OpenWithALayer());
    ASSERT_TRUE(scene.ClickRow(LayerStack::BackCode(0)));
    ASSERT_EQ(scene.Manager()->Stack().Selection(), LayerStack::BackCode(0));
    EXPECT_EQ(scene.player->ToolMode(), kToolModeLayerImage) << "the chosen layer takes the mouse";

    // Removed from the panel's bar: the mouse navigates again.
    ASSERT_TRUE(ClickBarButton(scene.Manager()->Bar(), CLayerManagerDlg::kCmdRemove));
    ASSERT_EQ(scene.Manager()->Stack().LayerCount(), 0u);
    EXPECT_EQ(scene.player->ToolMode(), kToolModeNavigate) << "after the layer was removed";
    EXPECT_TRUE(LeftDragOrbits(scene)) << "after the layer was removed";

    // Added again, chosen, and the side panel hidden from the tool bar.
    ASSERT_TRUE(ClickBarButton(scene.Manager()->Bar(), CLayerManagerDlg::kCmdAdd));
    ui::testing::PumpUntil([&] { return scene.Manager()->Stack().LayerCount() == 1; }, 3000);
    ASSERT_TRUE(scene.ClickRow(LayerStack::kBackground));
    ASSERT_TRUE(scene.ClickRow(LayerStack::BackCode(0)));
    EXPECT_EQ(scene.player->ToolMode(), kToolModeLayerImage);
    ui::testing::Screenshot("zenor_layer_chosen.png");
    ASSERT_TRUE(ClickButton(res::cmd::ConvPanelClose));
    Settle();
    ASSERT_EQ(scene.Manager(), nullptr);
    EXPECT_EQ(scene.player->ToolMode(), kToolModeNavigate) << "after the panel was hidden";
    EXPECT_TRUE(LeftDragOrbits(scene)) << "after the panel was hidden";
}

// The colour the screen shows at the point.
QColor ScreenColour(ui::Point screen) {
    const QImage pixel =
        QGuiApplication::primaryScreen()->grabWindow(0, screen.x, screen.y, 1, 1).toImage();
    return pixel.isNull() ? QColor() : pixel.pixelColor(0, 0);
}

bool IsLayerRed(const QColor& c) {
    return std::abs(c.red() - 200) < 24 && std::abs(c.green() - 60) < 24 &&
           std::abs(c.blue() - 40) < 24;
}

float FieldValue(CLayerPropsDlg& properties, std::uint32_t id) {
    auto* field = qobject_cast<QLineEdit*>(properties.ItemWidget(id));
    EXPECT_NE(field, nullptr) << id;
    return field != nullptr ? field->text().toFloat() : -1.0f;
}

ui::Point Centre(const LayerPixelRect& r) {
    return {static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2)};
}

// Clicks the field, selects all of it, types the text (an empty one deletes it) and leaves it
// with Tab.
bool TypeInto(QWidget& field, const QString& typed) {
    const QPoint at = field.mapToGlobal(field.rect().center());
    return Xdotool(ClickSteps({at.x(), at.y()}) + QStringList{"key", "ctrl+a"}) &&
           Xdotool(typed.isEmpty() ? QStringList{"key", "BackSpace"}
                                   : QStringList{"type", "--delay", "30", typed}) &&
           Xdotool({"sleep", "0.2", "key", "Tab", "sleep", "0.3"});
}

bool ClickCheckBox(CLayerPropsDlg& properties, std::uint32_t id) {
    QWidget* box = properties.ItemWidget(id);
    EXPECT_NE(box, nullptr) << id;
    if (box == nullptr) {
        return false;
    }
    const QPoint at = box->mapToGlobal(QPoint(8, box->height() / 2));
    return Xdotool(ClickSteps({at.x(), at.y()}));
}

TEST(ScenePanelsOnScreen, TheLayersPropertiesFollowItsPictureDraggedAndScaledInTheView) {
    LayersOnScreen scene;
    ASSERT_TRUE(scene.Open());
    ImageLayerRecord* layer = scene.AddAndChooseALayer();
    ASSERT_NE(layer, nullptr);
    CLayerPropsDlg& properties = scene.Manager()->Properties();
    const ui::Size size = scene.player->ViewportSize();
    const LayerPixelRect start = testing::OnScreen(*layer, size);
    const ui::Point from = Centre(start);
    EXPECT_TRUE(IsLayerRed(ScreenColour(scene.player->ClientToScreen(from))));

    // Dragged by the mouse: the picture and the panel's X and Y go with it.
    const ui::Point to{from.x + 120, from.y + 80};
    ASSERT_TRUE(scene.DragOnScene(from, to));
    Settle();
    EXPECT_NEAR(layer->left * size.width, start.left + 120, 2);
    EXPECT_NEAR(layer->top * size.height, start.top + 80, 2);
    EXPECT_NEAR(FieldValue(properties, CLayerPropsDlg::kIdX), layer->left, 1e-3f);
    EXPECT_NEAR(FieldValue(properties, CLayerPropsDlg::kIdY), layer->top, 1e-3f);
    EXPECT_TRUE(IsLayerRed(ScreenColour(scene.player->ClientToScreen(to))));

    // Keep size ticked: the picture stays where the drag left it.
    const LayerGeometry dragged = *layer;
    ASSERT_TRUE(ClickCheckBox(properties, CLayerPropsDlg::kIdKeepSize));
    EXPECT_EQ(layer->keepSize, 1);
    EXPECT_FLOAT_EQ(layer->left, dragged.left);
    EXPECT_FLOAT_EQ(layer->top, dragged.top);
    Settle();
    EXPECT_TRUE(IsLayerRed(ScreenColour(scene.player->ClientToScreen(to))));
    ui::testing::Screenshot("zenor_layer_dragged.png");

    // One notch of the wheel over it: 2 percent larger, and the panel shows the new size.
    const float width = layer->right - layer->left;
    ASSERT_TRUE(Xdotool(MoveTo(scene.player->ClientToScreen(to)) +
                        QStringList{"sleep", "0.1", "click", "4", "sleep", "0.2"}));
    EXPECT_NEAR(layer->right - layer->left, width * 1.02f, 1e-4f);
    EXPECT_NEAR(FieldValue(properties, CLayerPropsDlg::kIdWidth), layer->right - layer->left,
                1e-3f);
    EXPECT_NEAR(FieldValue(properties, CLayerPropsDlg::kIdHeight), layer->bottom - layer->top,
                1e-3f);
}

TEST(ScenePanelsOnScreen, AHiddenLayerClickedInTheListBlinksAndLeavesTheChosenLayerChosen) {
    LayersOnScreen scene;
    ASSERT_TRUE(scene.Open());
    ASSERT_TRUE(scene.OpenWithALayer());
    ASSERT_TRUE(ClickBarButton(scene.Manager()->Bar(), CLayerManagerDlg::kCmdAdd));
    ui::testing::PumpUntil([&] { return scene.Manager()->Stack().LayerCount() == 2; }, 3000);
    ImageLayerList* back = nullptr;
    ImageLayerList* front = nullptr;
    scene.view->GetDocument()->GetConversionJob()->GetResultLists(&back, &front);
    ImageLayerRecord* shown = (*back)[0].get();
    ImageLayerRecord* hidden = (*back)[1].get();
    ASSERT_TRUE(scene.ClickRow(LayerStack::BackCode(1), true));
    Settle(600);
    ASSERT_EQ(hidden->visible, 0);
    ASSERT_TRUE(scene.ClickRow(LayerStack::BackCode(0)));
    Settle(600);  // its blink ends
    ASSERT_EQ(scene.view->SelectedLayer(), shown);

    ASSERT_TRUE(scene.ClickRow(LayerStack::BackCode(1)));
    Settle(800);
    EXPECT_EQ(hidden->visible, 0) << "the blink gave it back its switch";
    EXPECT_EQ(scene.Manager()->Stack().Selection(), LayerStack::BackCode(0));
    EXPECT_EQ(scene.view->SelectedLayer(), shown);
    EXPECT_EQ(scene.Manager()->Properties().Layer(), shown);
    const QList<QTreeWidgetItem*> rows = scene.Manager()->List()->selectedItems();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front()->data(0, Qt::UserRole).toInt(), LayerStack::BackCode(0));

    // A drag moves the chosen layer; the hidden one stays.
    const LayerGeometry hiddenBefore = *hidden;
    const float shownLeft = shown->left;
    const ui::Point from = Centre(testing::OnScreen(*shown, scene.player->ViewportSize()));
    ASSERT_TRUE(scene.DragOnScene(from, {from.x + 60, from.y + 40}));
    EXPECT_GT(shown->left, shownLeft);
    EXPECT_FLOAT_EQ(hidden->left, hiddenBefore.left);
    EXPECT_FLOAT_EQ(hidden->top, hiddenBefore.top);
}

// The player's picture as the screen shows it.
QImage PlayerOnScreen(CPlayerControl& player) {
    const ui::Point corner = player.ClientToScreen(ui::Point{0, 0});
    const ui::Size size = player.ViewportSize();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, corner.x, corner.y, size.width, size.height)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The share of the pixels outside the rectangle (player coordinates) that differ between the
// two pictures by more than a little.
double ChangedOutside(const QImage& a, const QImage& b, const QRect& covered) {
    int changed = 0;
    int counted = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (covered.contains(x, y)) {
                continue;
            }
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            ++counted;
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                    std::abs(p.blue() - q.blue()) >
                30) {
                ++changed;
            }
        }
    }
    return counted > 0 ? static_cast<double>(changed) / counted : 1.0;
}

// Opens a dialog over the scene with the keys, moves it aside as a user would, and measures
// how much of the scene around it changed while it stood there; Escape then closes it.
double SceneChangeAroundDialog(testing::CourtyardOnScreen& scene, const QStringList& keys,
                               const char* screenshot) {
    const QImage before = PlayerOnScreen(*scene.player);
    double change = -1;
    bool closed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr || change >= 0) {
            return;
        }
        watch.stop();
        // Into the screen's lower right corner, as far from the box and the pyramid as it goes.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        window->move(screen.right() - window->frameGeometry().width(),
                     screen.bottom() - window->frameGeometry().height());
        Settle(800);
        scene.player->Redraw();
        Settle(800);
        const QImage during = PlayerOnScreen(*scene.player);
        ui::testing::Screenshot(screenshot);
        const ui::Point corner = scene.player->ClientToScreen(ui::Point{0, 0});
        change = ChangedOutside(before, during,
                                window->frameGeometry().translated(-corner.x, -corner.y));
        // Its Cancel button clicked.
        for (auto* button : window->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->text().contains("Cancel")) {
                const QPoint at = button->mapToGlobal(button->rect().center());
                closed = Xdotool(ClickSteps({at.x(), at.y()}));
                break;
            }
        }
    });
    watch.start(200);
    // The keys go to the main window (there is no window manager to give it the focus back).
    scene.app.MainFrame()->widget()->activateWindow();
    scene.player->SetFocus();
    Settle();
    EXPECT_TRUE(Xdotool(keys + QStringList{"sleep", "0.5"}));
    ui::testing::PumpUntil(
        [&] { return change >= 0 && QApplication::activeModalWidget() == nullptr; }, 8000);
    EXPECT_TRUE(closed);
    return change;
}

TEST(ScenePanelsOnScreen, TheSceneIsDrawnAroundTheDialogsThatStandOverIt) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    // Scene > Background.
    const double aroundBackground = SceneChangeAroundDialog(
        scene, {"key", "alt+s", "sleep", "0.4", "key", "n"}, "zenor_background_dialog_over.png");
    EXPECT_GE(aroundBackground, 0) << "the dialog opened";
    EXPECT_LT(aroundBackground, 0.01);
    // Viewpoints > New Viewpoint.
    const double aroundNaming = SceneChangeAroundDialog(
        scene, {"key", "alt+p", "sleep", "0.4", "key", "n"}, "zenor_viewpoint_dialog_over.png");
    EXPECT_GE(aroundNaming, 0) << "the dialog opened";
    EXPECT_LT(aroundNaming, 0.01);
    // Tools > Material from Library, for the part under the pointer.
    // (Its menu letter is shared, so the command comes from the menu's table.)
    ASSERT_TRUE(Xdotool(MoveTo(scene.player->ClientToScreen(scene.BlockPoint())) +
                        QStringList{"sleep", "0.3", "mousemove_relative", "2", "0"}));
    scene.view->PostCommand(res::cmd::ConvPartMaterialFromLibrary);
    const double aroundPicker =
        SceneChangeAroundDialog(scene, {"sleep", "0.2"}, "zenor_library_picker_over.png");
    EXPECT_GE(aroundPicker, 0) << "the dialog opened";
    EXPECT_LT(aroundPicker, 0.01);
}

// Scene > Background with the keys, answered by the modal script that is set; the script is
// cleared after.
bool ChooseSceneBackground(testing::CourtyardOnScreen& scene) {
    scene.app.MainFrame()->widget()->activateWindow();
    scene.player->SetFocus();
    Settle();
    const bool ran = Xdotool({"key", "alt+s", "sleep", "0.4", "key", "n", "sleep", "0.5"});
    ui::Dialog::SetModalScript(nullptr);
    return ran;
}

TEST(ScenePanelsOnScreen, TheBackgroundDialogOpensOnTheBackgroundTheSceneShows) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    ASSERT_EQ(scene.view->GetDocument()->GetBackgroundSettings(), nullptr);
    const QColor shown = ScreenColour(scene.player->ClientToScreen(ui::Point{8, 8}));
    bool opened = false;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* background = dynamic_cast<CdlgBackgroundProps*>(&dialog);
        if (background == nullptr) {
            return static_cast<int>(ui::kIdCancel);
        }
        opened = true;
        auto* kinds = qobject_cast<QComboBox*>(dialog.ItemWidget(CdlgBackgroundProps::kIdKind));
        EXPECT_NE(kinds, nullptr);
        if (kinds != nullptr) {
            EXPECT_EQ(kinds->currentText().toStdString(),
                      ui::LoadString(res::str::ConvBackgroundKindColour));
        }
        EXPECT_EQ(background->Record().kind, background_kind::kColour);
        const ColourF colour = background->Record().colour1;
        EXPECT_NEAR(colour.r * 255, shown.red(), 2);
        EXPECT_NEAR(colour.g * 255, shown.green(), 2);
        EXPECT_NEAR(colour.b * 255, shown.blue(), 2);
        return static_cast<int>(ui::kIdCancel);
    });
    ASSERT_TRUE(ChooseSceneBackground(scene));
    EXPECT_TRUE(opened);
}

// The dialog's preview holds a square of side 3 that its camera looks at level, from 10 units
// away with a right angle of view across the preview's shorter side: the square stands in the
// middle across 3 / 20 of that side. Its material is black without opacity, so the preview
// shows the background through it: sky above the middle row, ground below.
TEST(ScenePanelsOnScreen, TheBackgroundPreviewLooksLevelAtItsSeeThroughSquare) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    BackgroundSettings skyAndGround;
    skyAndGround.kind = background_kind::kGradient;
    skyAndGround.colour1 = {0.1f, 0.3f, 1.0f, 1.0f};  // sky
    skyAndGround.colour2 = {0.1f, 0.3f, 1.0f, 1.0f};
    skyAndGround.colour3 = {0.2f, 0.8f, 0.1f, 1.0f};  // ground
    skyAndGround.colour4 = {0.2f, 0.8f, 0.1f, 1.0f};
    scene.view->GetDocument()->SetBackgroundSettings(&skyAndGround);
    scene.view->UpdateBackground();
    QImage preview;
    int previewObjects = 0;
    std::vector<std::pair<ui::Point, bool>> picks;  // a point of the preview, on the square?
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* background = dynamic_cast<CdlgBackgroundProps*>(&dialog);
        if (background == nullptr || background->Preview() == nullptr) {
            return static_cast<int>(ui::kIdCancel);
        }
        dialog.widget()->show();
        Settle();
        CPlayerControl& player = *background->Preview();
        preview = Grab(player);
        previewObjects = static_cast<int>(player.Objects().size());
        const ui::Size size = player.ViewportSize();
        const int halfSide = std::min(size.width, size.height) * 3 / 40;
        const ui::Point centre{size.width / 2, size.height / 2};
        for (const auto& [dx, dy, on] : std::initializer_list<std::tuple<int, int, bool>>{
                 {0, 0, true},
                 {halfSide - 2, 0, true},
                 {-(halfSide - 2), halfSide - 2, true},
                 {halfSide + 3, 0, false},
                 {0, -(halfSide + 3), false}}) {
            const ui::Point at{centre.x + dx, centre.y + dy};
            PickRecord pick = player.Pick(at);
            ZVReleaseMaterial(&pick.material);
            EXPECT_EQ(pick.valid, on) << dx << ", " << dy;
            picks.emplace_back(at, pick.valid);
        }
        return static_cast<int>(ui::kIdCancel);
    });
    ASSERT_TRUE(ChooseSceneBackground(scene));
    ASSERT_FALSE(preview.isNull()) << "the dialog showed its preview";
    preview.save("/tmp/zenor_background_preview.png");
    EXPECT_EQ(previewObjects, 1);
    EXPECT_EQ(picks.size(), 5u);
    const auto isSky = [](QRgb p) { return qBlue(p) > 200 && qGreen(p) < 120; };
    const auto isGround = [](QRgb p) { return qGreen(p) > 150 && qBlue(p) < 80; };
    const int w = preview.width();
    const int h = preview.height();
    // The horizon, where the ground begins to outweigh the sky, lies on the middle row, square
    // or no square; the top shows sky and the bottom ground.
    for (const int x : {4, w / 2, w - 5}) {
        EXPECT_TRUE(isSky(preview.pixel(x, 2))) << x;
        EXPECT_TRUE(isGround(preview.pixel(x, h - 3))) << x;
        int horizon = 0;
        while (horizon < h &&
               qGreen(preview.pixel(x, horizon)) <= qBlue(preview.pixel(x, horizon))) {
            ++horizon;
        }
        EXPECT_NEAR(horizon, h / 2, 6) << x;
    }
}

TEST(ScenePanelsOnScreen, EachBackgroundFieldShowsTheUnitOfWhatItHolds) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    const std::string turn = ui::LoadString(res::str::ConvBackgroundLabelTurn);
    const std::string raise = ui::LoadString(res::str::ConvBackgroundLabelRaise);
    int kindsSeen = 0;
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto* kinds = qobject_cast<QComboBox*>(dialog.ItemWidget(CdlgBackgroundProps::kIdKind));
        if (kinds == nullptr) {
            return static_cast<int>(ui::kIdCancel);
        }
        dialog.widget()->show();
        kinds->setFocus();
        Settle();
        const std::pair<std::uint32_t, std::uint32_t> fields[] = {
            {CdlgBackgroundProps::kIdLabel0, CdlgBackgroundProps::kIdValue0},
            {CdlgBackgroundProps::kIdLabel2, CdlgBackgroundProps::kIdValue2}};
        for (int i = 0; i < kinds->count(); ++i) {
            dialog.widget()->activateWindow();
            kinds->setFocus();
            EXPECT_TRUE(Xdotool({"key", i == 0 ? "Home" : "Down"}));
            ++kindsSeen;
            for (const auto& [labelId, valueId] : fields) {
                auto* label = qobject_cast<QLabel*>(dialog.ItemWidget(labelId));
                auto* value = qobject_cast<QLineEdit*>(dialog.ItemWidget(valueId));
                if (label == nullptr || value == nullptr || value->isHidden()) {
                    continue;
                }
                const std::string text = label->text().toStdString();
                const std::string shown = value->text().toStdString();
                const bool inMetres = shown.ends_with(" m");
                if (text == turn) {
                    EXPECT_FALSE(inMetres) << kinds->currentText().toStdString() << ": " << shown;
                }
                if (inMetres) {
                    EXPECT_EQ(text, raise) << kinds->currentText().toStdString();
                }
            }
        }
        return static_cast<int>(ui::kIdCancel);
    });
    ASSERT_TRUE(ChooseSceneBackground(scene));
    EXPECT_GE(kindsSeen, 11);
}

TEST(ScenePanelsOnScreen, EscapeOnTheBackdropPositionToolShowsTheBackdropAgainAtOnce) {
    LayersOnScreen scene;  // for its picture
    ASSERT_TRUE(scene.Open());
    Ck4vConvDoc* document = scene.view->GetDocument();
    ASSERT_TRUE(scene.view->AddBackDropAtViewCentre(scene.picture.string()));
    ASSERT_EQ(document->GetBackDropCount(), 1u);
    Settle(600);
    const ui::Size size = scene.player->ViewportSize();
    // It stands on the point of the scene under the view's centre, rising above it.
    const ui::Point centre =
        scene.player->ClientToScreen(ui::Point{size.width / 2, size.height / 2 - 30});
    const QColor withBackdrop = ScreenColour(centre);

    scene.view->StartBackDropPosTool(document->GetBackDrop(0));
    Settle(600);
    ASSERT_NE(scene.view->ActiveTool(), nullptr);
    EXPECT_NE(ScreenColour(centre), withBackdrop) << "hidden while it is placed";
    ASSERT_TRUE(Xdotool(MoveTo(centre) + QStringList{"sleep", "0.2", "key", "Escape"}));
    Settle(600);
    EXPECT_EQ(scene.view->ActiveTool(), nullptr);
    EXPECT_EQ(ScreenColour(centre), withBackdrop) << "shown again";

    // Deleted in its panel: the greyed fields no longer show its place.
    ASSERT_TRUE(ClickButton(res::cmd::ConvPanelBackDrops));
    auto* panel = dynamic_cast<CBackDropDlg*>(scene.view->ToolDialog(res::cmd::ConvPanelBackDrops));
    ASSERT_NE(panel, nullptr);
    panel->SelectBackDrop(0);
    Settle();
    auto* x = qobject_cast<QLineEdit*>(panel->ItemWidget(CBackDropDlg::kIdX));
    ASSERT_NE(x, nullptr);
    const QString placedAt = x->text();
    QWidget* remove = panel->ItemWidget(CBackDropDlg::kIdDelete);
    ASSERT_NE(remove, nullptr);
    const QPoint at = remove->mapToGlobal(remove->rect().center());
    ASSERT_TRUE(Xdotool(ClickSteps({at.x(), at.y()})));
    ASSERT_EQ(document->GetBackDropCount(), 0u);
    EXPECT_FALSE(x->isEnabled());
    EXPECT_NE(x->text(), placedAt);
    EXPECT_EQ(x->text().toFloat(), 0.0f);
}

// A place-by-click tool started with its panel's button takes the keys in the view: Escape,
// pressed after the click on the button, ends it.
TEST(ScenePanelsOnScreen, APlaceByClickToolStartedFromItsPanelEndsOnEscape) {
    LayersOnScreen scene;  // for its picture
    ASSERT_TRUE(scene.Open());
    ASSERT_TRUE(scene.view->AddBackDropAtViewCentre(scene.picture.string()));
    // Yes to a first lamp, OK to the backdrop tool's prompt.
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest& request) {
        return (request.flags & ui::kMbButtonMask) == ui::kMbOkCancel ? ui::kIdOk : ui::kIdYes;
    });
    struct Case {
        std::uint32_t panel;
        std::uint32_t button;
    };
    for (const Case& c : {Case{res::cmd::ConvPanelBackDrops, CBackDropDlg::kIdPositionTool},
                          Case{res::cmd::ConvPanelLights, CLightManagerDlg::kIdPlaceByClick}}) {
        SCOPED_TRACE(c.panel);
        ASSERT_TRUE(ClickButton(c.panel));
        Settle(500);
        auto* panel = dynamic_cast<ui::Dialog*>(scene.view->ToolDialog(c.panel));
        ASSERT_NE(panel, nullptr);
        if (auto* backdrops = dynamic_cast<CBackDropDlg*>(panel)) {
            backdrops->SelectBackDrop(0);
            Settle();
        }
        QWidget* button = panel->ItemWidget(c.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        const QPoint at = button->mapToGlobal(button->rect().center());
        ASSERT_TRUE(Xdotool(ClickSteps({at.x(), at.y()})));
        Settle();
        ASSERT_NE(scene.view->ActiveTool(), nullptr) << "the tool runs";
        const ui::Size size = scene.player->ViewportSize();
        const ui::Point inView =
            scene.player->ClientToScreen(ui::Point{size.width / 2, size.height - 20});
        ASSERT_TRUE(Xdotool(MoveTo(inView) + QStringList{"sleep", "0.2", "key", "Escape"}));
        Settle();
        EXPECT_EQ(scene.view->ActiveTool(), nullptr) << "Escape ended it";
    }
    ui::SetMessageBoxScript(nullptr);
}

// A picture without see-through pixels has no transparency to use: the box stays greyed
// when another box of the backdrop's panel is clicked.
TEST(ScenePanelsOnScreen, AnOpaqueBackdropsTransparencyBoxStaysGreyed) {
    LayersOnScreen scene;  // for its picture, which is opaque
    ASSERT_TRUE(scene.Open());
    ASSERT_TRUE(scene.view->AddBackDropAtViewCentre(scene.picture.string()));
    ASSERT_TRUE(ClickButton(res::cmd::ConvPanelBackDrops));
    Settle(500);
    auto* panel = dynamic_cast<CBackDropDlg*>(scene.view->ToolDialog(res::cmd::ConvPanelBackDrops));
    ASSERT_NE(panel, nullptr);
    panel->SelectBackDrop(0);
    Settle();
    QWidget* transparency = panel->ItemWidget(CBackDropDlg::kIdUseImageAlpha);
    ASSERT_NE(transparency, nullptr);
    EXPECT_FALSE(transparency->isEnabled()) << "once chosen";
    // "Always face the camera", ticked and unticked.
    QWidget* billboard = panel->ItemWidget(CBackDropDlg::kIdBillboard);
    ASSERT_NE(billboard, nullptr);
    const QPoint at = billboard->mapToGlobal(QPoint(8, billboard->height() / 2));
    for (int click = 1; click <= 2; ++click) {
        ASSERT_TRUE(Xdotool(ClickSteps({at.x(), at.y()})));
        Settle();
        EXPECT_FALSE(transparency->isEnabled()) << "after click " << click;
    }
}

// Ticks "Pinned to the scene", takes the prompt, and clicks the block: the chosen layer is
// pinned there by its picture's point under the click.
bool PinTheChosenLayerOnTheBlock(LayersOnScreen& scene) {
    CLayerPropsDlg& properties = scene.Manager()->Properties();
    ImageLayerRecord* layer = properties.Layer();
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest&) { return ui::kIdOk; });
    const bool ticked = ClickCheckBox(properties, CLayerPropsDlg::kIdPinned);
    ui::SetMessageBoxScript(nullptr);
    if (!ticked || layer == nullptr || scene.view->ActiveTool() == nullptr) {
        ADD_FAILURE() << "the pin tool did not start";
        return false;
    }
    if (!Xdotool(ClickSteps(scene.player->ClientToScreen(scene.BlockPoint())))) {
        return false;
    }
    ui::testing::PumpUntil([&] { return layer->pinned != 0; }, 2000);
    Settle();
    return layer->pinned != 0;
}

TEST(ScenePanelsOnScreen, UnpinningALayerTakesItsMarkerOutOfTheScene) {
    LayersOnScreen scene;
    ASSERT_TRUE(scene.Open());
    ImageLayerRecord* layer = scene.AddAndChooseALayer();
    ASSERT_NE(layer, nullptr);
    CLayerPropsDlg& properties = scene.Manager()->Properties();
    // Pinned: the prompt is taken, and a click on the block pins the picture there.
    ASSERT_TRUE(PinTheChosenLayerOnTheBlock(scene));
    ASSERT_EQ(scene.view->CurrentLayer(), layer) << "its marker shows";

    ASSERT_TRUE(ClickCheckBox(properties, CLayerPropsDlg::kIdPinned));
    EXPECT_EQ(layer->pinned, 0);
    EXPECT_EQ(scene.view->CurrentLayer(), nullptr) << "the marker went with the pin";
    const auto& drawn = scene.player->Layers();
    EXPECT_TRUE(std::none_of(drawn.begin(), drawn.end(), [](const PlayerLayerRecord& r) {
        return r.marksNeedleOf.has_value();
    }));
}

// The scene open with a layer chosen and pinned on the block, and where the layer lies then.
struct PinnedLayerOnScreen : LayersOnScreen {
    bool OpenPinned() {
        layer = Open() ? AddAndChooseALayer() : nullptr;
        const auto at = layer != nullptr && PinTheChosenLayerOnTheBlock(*this)
                            ? view->LayerOnView(*layer)
                            : std::nullopt;
        pinnedAt = at.value_or(LayerPixelRect{});
        return at.has_value();
    }
    ImageLayerRecord* layer = nullptr;
    LayerPixelRect pinnedAt;
};

// The player's client area as the screen shows it.
QImage PlayerOnScreen(const LayersOnScreen& scene) {
    const ui::Point corner = scene.player->ClientToScreen(ui::Point{0, 0});
    const ui::Size size = scene.player->ViewportSize();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, corner.x, corner.y, size.width, size.height)
        .toImage();
}

// The pixels of the picture that show the layer's red.
int RedPixels(const QImage& picture, const QRect& area) {
    int red = 0;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            red += IsLayerRed(picture.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return red;
}

QRect Pixels(const LayerPixelRect& r) {
    return QRect(
        QPoint(static_cast<int>(std::lround(r.left)), static_cast<int>(std::lround(r.top))),
        QPoint(static_cast<int>(std::lround(r.right)) - 1,
               static_cast<int>(std::lround(r.bottom)) - 1));
}

// The pixels that are the layer's red in one picture and not in the other.
int RedPixelsMoved(const QImage& a, const QImage& b) {
    int moved = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            moved += IsLayerRed(a.pixelColor(x, y)) != IsLayerRed(b.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return moved;
}

void ExpectFieldsShow(CLayerPropsDlg& properties, const LayerPixelRect& r, const char* when) {
    EXPECT_NEAR(FieldValue(properties, CLayerPropsDlg::kIdX), r.left, 2e-3f) << when;
    EXPECT_NEAR(FieldValue(properties, CLayerPropsDlg::kIdY), r.top, 2e-3f) << when;
    EXPECT_NEAR(FieldValue(properties, CLayerPropsDlg::kIdWidth), r.right - r.left, 2e-3f) << when;
    EXPECT_NEAR(FieldValue(properties, CLayerPropsDlg::kIdHeight), r.bottom - r.top, 2e-3f) << when;
}

// A pinned layer moves with the camera: its place and its fields follow each frame, and once
// unpinned it stays where it was last drawn.
TEST(ScenePanelsOnScreen, APinnedLayerKeepsThePlaceItWasLastDrawnAtWhenUnpinned) {
    PinnedLayerOnScreen scene;
    ASSERT_TRUE(scene.OpenPinned());
    ImageLayerRecord* layer = scene.layer;
    CLayerPropsDlg& properties = scene.Manager()->Properties();

    // A left drag beside the picture turns the camera; the picture goes with its needle.
    const ui::Size size = scene.player->ViewportSize();
    const ui::Point from{size.width * 3 / 4, size.height * 3 / 4};
    ASSERT_TRUE(scene.DragOnScene(from, {from.x + 100, from.y - 30}));
    Settle();
    const auto laidOut = scene.view->LayerOnView(*layer);
    ASSERT_TRUE(laidOut);
    ASSERT_GT(std::abs(laidOut->left - scene.pinnedAt.left), 30) << "the orbit moved the picture";
    EXPECT_NEAR(layer->left, laidOut->left, 1e-3f);
    EXPECT_NEAR(layer->right, laidOut->right, 1e-3f);
    EXPECT_NEAR(layer->top, laidOut->top, 1e-3f);
    EXPECT_NEAR(layer->bottom, laidOut->bottom, 1e-3f);
    ExpectFieldsShow(properties, *laidOut, "after the orbit");
    const QImage pinned = PlayerOnScreen(scene);
    pinned.save("/tmp/zenor_pinned_after_orbit.png");
    ASSERT_GT(RedPixels(pinned, Pixels(*laidOut)), 400) << "the picture shows where it lies";

    // Unpinned: the picture stays where it was drawn, in pixels, and the fields say so.
    ASSERT_TRUE(ClickCheckBox(properties, CLayerPropsDlg::kIdPinned));
    Settle();
    ASSERT_EQ(layer->pinned, 0);
    EXPECT_EQ(layer->units, 0);
    const LayerPixelRect unpinnedAt = testing::OnScreen(*layer, size);
    EXPECT_NEAR(unpinnedAt.left, laidOut->left, 0.5f);
    EXPECT_NEAR(unpinnedAt.top, laidOut->top, 0.5f);
    ExpectFieldsShow(properties, *laidOut, "unpinned");
    const QImage unpinned = PlayerOnScreen(scene);
    unpinned.save("/tmp/zenor_unpinned.png");
    EXPECT_LT(RedPixelsMoved(pinned, unpinned), 60) << "the picture did not move";
}

// While a layer is pinned, its typed place and size are where the picture goes: it slides on
// its needle and scales; a size it cannot take puts the laid-out size back into the field.
TEST(ScenePanelsOnScreen, APinnedLayerGoesWhereItsFieldsAreTyped) {
    PinnedLayerOnScreen scene;
    ASSERT_TRUE(scene.OpenPinned());
    CLayerPropsDlg& properties = scene.Manager()->Properties();
    const LayerPixelRect pinnedAt = scene.pinnedAt;
    const auto type = [&](std::uint32_t id, const QString& text) {
        QWidget* field = properties.ItemWidget(id);
        ASSERT_NE(field, nullptr) << id;
        ASSERT_TRUE(TypeInto(*field, text));
        Settle();
    };
    const CameraRecord camera = scene.player->GetCamera();

    // Typed further right and wider (the shape kept): the picture lies there.
    const float left = pinnedAt.left + 60;
    const float width = (pinnedAt.right - pinnedAt.left) * 1.5f;
    type(CLayerPropsDlg::kIdX, QString::number(left));
    type(CLayerPropsDlg::kIdWidth, QString::number(width));
    EXPECT_EQ(scene.layer->pinned, 1);
    const auto moved = scene.view->LayerOnView(*scene.layer);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->left, left, 0.5f);
    EXPECT_NEAR(moved->top, pinnedAt.top, 0.5f);
    EXPECT_NEAR(moved->right - moved->left, width, 0.5f);
    EXPECT_NEAR(moved->bottom - moved->top, (pinnedAt.bottom - pinnedAt.top) * 1.5f, 0.5f);
    ExpectFieldsShow(properties, *moved, "after typing");
    const QImage shown = PlayerOnScreen(scene);
    shown.save("/tmp/zenor_pinned_typed.png");
    EXPECT_GT(RedPixels(shown, Pixels(*moved)), 400);
    EXPECT_LT(math::Length(scene.player->GetCamera().eye - camera.eye), 1e-5f)
        << "typing moves no camera";

    // A width of nothing is refused: the field shows the width the picture has.
    type(CLayerPropsDlg::kIdWidth, "0");
    const auto kept = scene.view->LayerOnView(*scene.layer);
    ASSERT_TRUE(kept);
    EXPECT_NEAR(kept->right - kept->left, width, 0.5f);
    ExpectFieldsShow(properties, *kept, "after a refused width");
}

// Every text of the panel's labels, boxes and buttons that does not show whole across.
std::vector<std::string> CutTexts(QWidget& panel) {
    std::vector<std::string> cut;
    const QRect inside = panel.rect();
    const auto check = [&](QWidget* widget, const QString& text) {
        if (text.isEmpty() || !widget->isVisibleTo(&panel)) {
            return;
        }
        const QRect at(widget->mapTo(&panel, QPoint(0, 0)), widget->size());
        // Across only: a panel that scrolls may hold texts below its fold.
        if (widget->width() < widget->sizeHint().width() || at.right() > inside.right()) {
            cut.push_back(text.toStdString());
        }
    };
    for (auto* label : panel.findChildren<QLabel*>()) {
        check(label, label->text());
    }
    for (auto* button : panel.findChildren<QAbstractButton*>()) {
        check(button, button->text());
    }
    return cut;
}

TEST(ScenePanelsOnScreen, EverySidePanelShowsItsLabelsWholeAtItsFirstWidth) {
    LayersOnScreen scene;
    ASSERT_TRUE(scene.Open());
    for (const std::uint32_t command :
         {res::cmd::ConvPanelLayers, res::cmd::ConvPanelBackDrops, res::cmd::ConvPanelLights}) {
        ui::SetMessageBoxScript([](const ui::MessageBoxRequest&) { return ui::kIdNo; });
        ASSERT_TRUE(ClickButton(command));
        Settle(500);
        ui::Window* panel = scene.view->ToolDialog(command);
        ASSERT_NE(panel, nullptr) << command;
        const std::vector<std::string> cut = CutTexts(*panel->widget());
        std::string all;
        for (const std::string& text : cut) {
            all += " [" + text + "]";
        }
        EXPECT_TRUE(cut.empty()) << command << ":" << all;
        ui::testing::Screenshot(("zenor_side_panel_" + std::to_string(command) + ".png").c_str());
    }
}

void ExpectSameCamera(const CameraRecord& a, const CameraRecord& b, const char* when) {
    constexpr float kClose = 1e-4f;
    EXPECT_NEAR(math::Length(a.eye - b.eye), 0, kClose) << when;
    EXPECT_NEAR(math::Length(a.target - b.target), 0, kClose) << when;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(a.window[i], b.window[i], kClose) << when << ", window " << i;
    }
}

TEST(ScenePanelsOnScreen, ShowingAndHidingTheSidePanelKeepsTheCamera) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    CPlayerControl* player = scene.player;
    // The panel hidden to start with: the camera of the full-width view.
    ASSERT_TRUE(ClickButton(res::cmd::ConvPanelClose));
    ui::testing::PumpUntil([] { return false; }, 300);
    const ui::Size wide = player->ViewportSize();
    const CameraRecord before = player->GetCamera();
    ui::testing::Screenshot("zenor_panel_rounds_before.png");
    CameraRecord withPanel;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(ClickButton(res::cmd::ConvPanelOptions));
        ui::testing::PumpUntil([] { return false; }, 300);
        ASSERT_LT(player->ViewportSize().width, wide.width) << "the panel took its place";
        if (round == 0) {
            withPanel = player->GetCamera();
        } else {
            ExpectSameCamera(player->GetCamera(), withPanel, "with the panel");
        }
        ASSERT_TRUE(ClickButton(res::cmd::ConvPanelClose));
        ui::testing::PumpUntil([] { return false; }, 300);
        ASSERT_EQ(player->ViewportSize(), wide);
        ExpectSameCamera(player->GetCamera(), before, "after the panel went");
    }
    ui::testing::Screenshot("zenor_panel_rounds_after.png");
    // What Save stores is the camera as it was.
    scene.view->StoreViewState();
    const std::optional<CameraRecord> stored = scene.view->GetDocument()->GetStoredViewState();
    ASSERT_TRUE(stored);
    ExpectSameCamera(*stored, before, "stored");
}

// A menu command chosen with the keys, over the scene.
bool ChooseWithKeys(testing::CourtyardOnScreen& scene, const QString& menu, const QString& entry) {
    scene.app.MainFrame()->widget()->activateWindow();
    scene.player->SetFocus();
    Settle();
    return Xdotool({"key", menu, "sleep", "0.4", "key", entry, "sleep", "0.5"});
}

// The scene with a one-coloured picture as its background, of the kind and cut given.
void GiveAPictureBackground(testing::CourtyardOnScreen& scene, QColor colour,
                            std::uint8_t partOfPicture) {
    const image::Bitmap picture(16, 16,
                                0xFF000000u | (static_cast<std::uint32_t>(colour.red()) << 16) |
                                    (static_cast<std::uint32_t>(colour.green()) << 8) |
                                    static_cast<std::uint32_t>(colour.blue()));
    const zoruvis::zvhTextureWrapper texture(picture, nullptr);
    BackgroundSettings background;
    background.kind = background_kind::kPicture;
    background.cropped = partOfPicture;
    background.images.push_back(texture.Get());
    scene.view->GetDocument()->SetBackgroundSettings(&background);
    scene.view->UpdateBackground();
    Settle();
}

TEST(ScenePanelsOnScreen, TheViewpointWizardsNameTheBackgroundTheyNeed) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    // A picture cut to a part, which the view shows and Paint Background takes.
    GiveAPictureBackground(scene, QColor(170, 70, 40), 1);
    std::vector<std::string> told;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        told.push_back(request.text);
        return static_cast<int>(ui::kIdOk);
    });
    ASSERT_TRUE(ChooseWithKeys(scene, "alt+p", "w"));
    ASSERT_TRUE(ChooseWithKeys(scene, "alt+p", "q"));
    ui::SetMessageBoxScript(nullptr);
    ASSERT_EQ(told.size(), 2u);
    for (const std::string& text : told) {
        EXPECT_EQ(text.find("has none"), std::string::npos) << text;
        EXPECT_NE(text.find(ui::LoadString(res::str::ConvBackgroundKindProjectedFit)),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("Part of the picture"), std::string::npos) << text;
    }
    EXPECT_EQ(scene.view->ActiveTool(), nullptr);
}

TEST(ScenePanelsOnScreen, PaintBackgroundMakesThePartLookLikeThePictureBehindIt) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    const QColor picture(170, 70, 40);
    GiveAPictureBackground(scene, picture, 0);
    const ui::Point block = scene.BlockPoint();
    ASSERT_TRUE(ChooseWithKeys(scene, "alt+t", "b"));
    ASSERT_NE(scene.view->ActiveTool(), nullptr) << "Paint Background did not start";
    ASSERT_TRUE(Xdotool(ClickSteps(scene.player->ClientToScreen(block))));
    Settle(600);
    ui::testing::Screenshot("zenor_paint_background.png");
    // Every face of the painted block shows the picture as the background around it does.
    const ui::Size size = scene.player->ViewportSize();
    const QColor around = ScreenColour(scene.player->ClientToScreen(ui::Point{8, 8}));
    EXPECT_NEAR(around.red(), picture.red(), 6);
    for (const ui::Point at :
         {block, ui::Point{block.x + 12, block.y + 12}, ui::Point{block.x - 12, block.y + 20}}) {
        ASSERT_TRUE(at.x > 0 && at.y > 0 && at.x < size.width && at.y < size.height);
        const QColor shown = ScreenColour(scene.player->ClientToScreen(at));
        EXPECT_NEAR(shown.red(), picture.red(), 8) << at.x << "," << at.y;
        EXPECT_NEAR(shown.green(), picture.green(), 8) << at.x << "," << at.y;
        EXPECT_NEAR(shown.blue(), picture.blue(), 8) << at.x << "," << at.y;
    }
}

// Save Picture's width box, typed into with the keys and left with Tab, shows the width that the
// picture will have.
TEST(ScenePanelsOnScreen, SavePicturesWidthBoxShowsTheWidthItKeepsOnceLeft) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    SavePictureSettings settings;
    settings.aspect = 0.5;
    settings.width = 640;
    settings.height = 320;
    std::vector<std::string> shown;
    ui::SetFileDialogScript([&](const ui::FileDialogRequest& request) {
        QFileDialog prompt;
        prompt.setOption(QFileDialog::DontUseNativeDialog);
        if (request.customise) {
            request.customise(prompt);
        }
        prompt.show();
        auto* width = ui::testing::ControlById<QLineEdit>(prompt, CSavePictureDlg::kIdWidth);
        EXPECT_NE(width, nullptr) << "the prompt holds no picture size";
        ui::testing::PumpUntil([&] { return width != nullptr && width->isVisible(); }, 3000);
        Settle();
        for (const QString& typed : {QString("abc"), QString()}) {
            if (width == nullptr) {
                break;
            }
            EXPECT_TRUE(TypeInto(*width, typed));
            Settle();
            shown.push_back(width->text().toStdString());
        }
        ui::testing::Screenshot("zenor_save_picture_width.png");
        static_cast<QDialog&>(prompt).done(QDialog::Rejected);
        return std::optional<std::filesystem::path>();
    });
    CSavePictureDlg panel(settings);
    framework::CZFFileDialog prompt(false, "jpg", {}, PictureFileFilter(), scene.view);
    prompt.SetExtraControls(&panel);
    EXPECT_EQ(prompt.DoModal(), ui::kIdCancel);
    ui::SetFileDialogScript(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"640", "640"}));
    EXPECT_EQ(settings.width, 640u);
}

// The share of the floor's pixels (those left of the block) that the second picture shows
// darker than the first.
double DarkenedShare(const QImage& before, const QImage& after) {
    int darker = 0;
    int counted = 0;
    for (int y = before.height() / 3; y < before.height() * 3 / 4; ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QColor a = before.pixelColor(x, y);
            const QColor b = after.pixelColor(x, y);
            ++counted;
            if (a.value() - b.value() > 20) {
                ++darker;
            }
        }
    }
    return counted == 0 ? 0 : static_cast<double>(darker) / counted;
}

// A shadow plane added on a floor that is a mirror too, with shadows switched on by the tool's
// question, shows the block's shadow.
TEST(ScenePanelsOnScreen, AShadowPlaneOnAMirrorFloorShowsTheShadow) {
    testing::CourtyardOnScreen scene;
    ASSERT_TRUE(scene.Open());
    ui::SetMessageBoxScript([](const ui::MessageBoxRequest&) { return ui::kIdYes; });
    const ui::Size size = scene.player->ViewportSize();
    const ui::Point floor{size.width * 5 / 8, size.height * 9 / 16};
    PickRecord onFloor = scene.player->Pick(floor);
    ZVReleaseMaterial(&onFloor.material);
    ASSERT_TRUE(onFloor.valid);
    ASSERT_TRUE(ChooseWithKeys(scene, "alt+t", "r"));
    ASSERT_TRUE(Xdotool(ClickSteps(scene.player->ClientToScreen(floor))));
    Settle(600);
    ASSERT_TRUE(scene.player->ReflectionsOn());
    const QImage mirrored = PlayerOnScreen(*scene.player);
    ASSERT_TRUE(ChooseWithKeys(scene, "alt+t", "s"));
    ASSERT_TRUE(Xdotool(ClickSteps(scene.player->ClientToScreen(floor))));
    Settle(1500);
    ui::SetMessageBoxScript(nullptr);
    ASSERT_TRUE(scene.player->ShadowsOn());
    ui::testing::Screenshot("zenor_mirror_shadow.png");
    EXPECT_GT(DarkenedShare(mirrored, PlayerOnScreen(*scene.player)), 0.005);
}

}  // namespace
}  // namespace converter
