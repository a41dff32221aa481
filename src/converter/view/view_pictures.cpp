// The view's image filters and saved pictures.

#include <QPainter>

#include "converter/application/app.h"
#include "converter/application/conversion_progress.h"
#include "converter/application/main_frame.h"
#include "converter/document/conversion_job.h"
#include "converter/document/image_layer.h"
#include "converter/view/filter_dialogs.h"
#include "converter/view/picture_save.h"
#include "converter/view/view.h"
#include "framework/file_dialogs.h"
#include "platform/base/format.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

void Ck4vConvChildView::RegisterPictureCommands() {
    auto& commands = Commands();
    commands.On(res::cmd::ConvFilterAdd, [this] { AddFilter(); });
    commands.OnUpdate(res::cmd::ConvFilterAdd,
                      [this](ui::CommandUI& item) { item.Enable(filters_ != nullptr); });
    commands.On(res::cmd::ConvFilterDelete, [this] { DeleteFilters(); });
    commands.OnUpdate(res::cmd::ConvFilterDelete, [this](ui::CommandUI& item) {
        item.Enable(filters_ != nullptr && filters_->Count() > 0);
    });
    commands.On(res::cmd::ConvFilterApplyAgain, [this] {
        if (filters_ != nullptr && filters_->HasSelected()) {
            ApplyFilter(filters_->Selected(), true);
        }
    });
    commands.OnUpdate(res::cmd::ConvFilterApplyAgain, [this](ui::CommandUI& item) {
        item.Enable(player_ != nullptr && filters_ != nullptr && filters_->HasSelected());
    });
    commands.OnRange(res::cmd::ConvFilterFirst, res::cmd::ConvFilterLast, [this](ui::CommandId id) {
        ApplyFilter(static_cast<int>(id - res::cmd::ConvFilterFirst), false);
    });
    commands.OnUpdateRange(
        res::cmd::ConvFilterFirst, res::cmd::ConvFilterLast, [this](ui::CommandUI& item) {
            const int position = static_cast<int>(item.id - res::cmd::ConvFilterFirst);
            item.Enable(player_ != nullptr && filters_ != nullptr &&
                        position < static_cast<int>(filters_->Count()));
            item.SetCheck(filters_ != nullptr && filters_->Selected() == position ? 1 : 0);
        });
    commands.On(res::cmd::ConvSavePicture, [this] { SavePicture(); });
    commands.OnUpdate(res::cmd::ConvSavePicture,
                      [this](ui::CommandUI& item) { item.Enable(player_ != nullptr); });
}

void Ck4vConvChildView::BuildFilterMenus() {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    Ck4vConvMainFrame* frame = app != nullptr ? app->MainFrame() : nullptr;
    if (filters_ == nullptr || frame == nullptr || !frame->GetMenu()) {
        return;
    }
    BuildFilterMenu(*frame->GetMenu(), filters_->Entries());
}

void Ck4vConvChildView::AddFilter() {
    if (filters_ == nullptr) {
        return;
    }
    ui::FileDialogRequest request;
    request.open = true;
    request.title = ui::TipText(res::cmd::ConvFilterAdd);
    request.filter = ui::LoadString(res::str::ConvFilterFileType) + "|*.8bf;*.so|" +
                     ui::LoadString(res::str::AllFilesFilter) + "|*.*||";
    request.defaultExtension = "8bf";
    const auto path = ui::PromptForFile(this, request);
    if (!path) {
        return;
    }
    std::string error;
    if (!filters_->Add(*path, &error)) {
        ui::MessageBox(this, path->string() + ":\n" + error, ui::kMbOk | ui::kMbIconError, {},
                       res::str::ConvFilterNotLoaded);
        return;
    }
    BuildFilterMenus();
}

void Ck4vConvChildView::DeleteFilters() {
    if (filters_ == nullptr) {
        return;
    }
    CDelPluginDlg dialog(*filters_, this);
    dialog.DoModal();
    filters_->Select(-1);
    BuildFilterMenus();
}

void Ck4vConvChildView::ApplyFilter(int position, bool repeat) {
    if (filters_ == nullptr || !player_ || position < 0 ||
        position >= static_cast<int>(filters_->Count())) {
        return;
    }
    filters_->Select(position);
    std::string error;
    QImage filtered = RenderViewPicture(player_->ClientRect().GetSize(), 0, true, repeat, &error);
    if (filtered.isNull()) {
        // The picture shown before stays.
        ui::MessageBox(this,
                       filters_->Entries()[static_cast<std::size_t>(position)].name + ":\n" + error,
                       ui::kMbOk | ui::kMbIconError);
        return;
    }
    filteredPicture_ = std::move(filtered);
    UpdateRenderSink();
    player_->Redraw();
    player_->SetFocus();
}

void Ck4vConvChildView::DropFilteredPicture() {
    if (filteredPicture_.isNull()) {
        return;
    }
    filteredPicture_ = QImage();
    UpdateRenderSink();
    if (player_) {
        player_->Redraw();
    }
}

QImage Ck4vConvChildView::RenderViewPicture(ui::Size size, int oversampling, bool filtered,
                                            bool repeat, std::string* error,
                                            const CPlayerControl::TileProgress& progress) {
    const auto noMemory = [&] {
        *error =
            base::Format(ui::LoadString(res::str::ConvPictureNoMemory),
                         static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
        return QImage();
    };
    if (!player_ || size.width <= 0 || size.height <= 0) {
        return noMemory();
    }
    PSFilter_* filter = nullptr;
    if (filtered) {
        filter = filters_ != nullptr && filters_->HasSelected()
                     ? filters_->Filter(static_cast<std::size_t>(filters_->Selected()))
                     : nullptr;
        if (filter == nullptr) {
            *error = ui::LoadString(res::str::ConvFilterNotLoaded);
            return {};
        }
        oversampling = 0;
    }
    // The picture shows the scene without the marker of a pinned layer's needle; the view's
    // layers are shown as before afterwards.
    ImageLayerRecord* pinned = currentLayer_;
    if (pinned != nullptr) {
        currentLayer_ = nullptr;
        UpdateBackground();
    }
    const int factor = oversampling + 1;
    bool stopped = false;
    const auto tiles = [&](int done, int total) {
        stopped = progress && !progress(done, total);
        return !stopped;
    };
    QImage picture =
        player_->RenderToImage({size.width * factor, size.height * factor}, std::nullopt, tiles);
    if (pinned != nullptr) {
        currentLayer_ = pinned;
        UpdateBackground();
    }
    if (stopped) {
        error->clear();
        return {};
    }
    // Neither a filter nor a file has use for the coverage that mirrors leave: the picture is
    // opaque, as the screen shows it, before it is reduced or filtered.
    if (!picture.isNull()) {
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    if (picture.isNull()) {
        return noMemory();
    }
    if (factor > 1) {
        picture = picture.scaled(size.width, size.height, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        if (picture.isNull()) {
            return noMemory();
        }
    }
    if (filter != nullptr) {
        return ApplyFilterToPicture(filter, picture, repeat, error);
    }
    return picture;
}

void Ck4vConvChildView::SavePicture() {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (!player_ || app == nullptr) {
        return;
    }
    SavePictureSettings settings =
        LoadSavePictureSettings(app->Profile(), player_->ClientRect().GetSize(),
                                filters_ != nullptr && filters_->HasSelected());
    // The size, oversampling and filter choice are asked inside the save prompt, below its
    // file list.
    CSavePictureDlg options(settings);
    framework::CZFFileDialog prompt(false, "jpg", {}, PictureFileFilter(), this);
    prompt.SetTitle(ui::LoadString(res::str::ConvSavePictureTitle));
    prompt.SetExtraControls(&options);
    if (prompt.DoModal() != ui::kIdOk) {
        return;
    }
    const std::filesystem::path& path = prompt.GetPathName();
    StoreSavePictureSettings(app->Profile(), settings);
    // The old file stays until the new picture is whole.
    std::string error;
    const ui::Size size{static_cast<int>(settings.width), static_cast<int>(settings.height)};
    QImage picture;
    bool written = false;
    {
        CConvProgDialog progress;
        const std::string text = base::Format(ui::LoadString(res::str::ConvSavingPicture),
                                              settings.width, settings.height) +
                                 "\n" + path.string();
        if (!progress.Start(this, text)) {
            return;
        }
        // Drawing takes most of the time; encoding and writing the rest.
        constexpr float kDrawingShare = 0.9f;
        picture = RenderViewPicture(size, settings.oversampling, settings.useFilter, true, &error,
                                    [&progress](int done, int total) {
                                        return progress.SetProgress(kDrawingShare * done / total);
                                    });
        if (progress.Cancelled() || ui::QuitRequested()) {
            return;  // nothing written, as asked
        }
        if (!picture.isNull()) {
            written = WritePictureFile(picture, path, &error,
                                       [&progress] { return progress.SetProgress(kDrawingShare); });
        }
        if (progress.Cancelled() || ui::QuitRequested()) {
            return;
        }
    }
    if (!written) {
        ui::MessageBox(
            this, base::Format(ui::LoadString(res::str::ConvPictureNotSaved), path.string(), error),
            ui::kMbOk | ui::kMbIconError, {}, res::str::ConvPictureNotSaved);
    }
}

}  // namespace converter
