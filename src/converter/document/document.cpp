#include "converter/document/document.h"

#include <QApplication>
#include <QString>
#include <algorithm>

#include "converter/application/app.h"
#include "converter/application/conversion_commands.h"
#include "converter/application/conversion_progress.h"
#include "converter/application/main_frame.h"
#include "converter/application/write_props_dialogs.h"
#include "converter/document/container_export.h"
#include "converter/document/light_buffer_options.h"
#include "converter/document/project_file.h"
#include "converter/document/reading_progress.h"
#include "engine/resources/background_blob.h"
#include "engine/zv_api.h"
#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/base/text_encoding.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

bool HasExtension(const std::filesystem::path& path, std::string_view extension) {
    return base::AsciiEqualNoCase(path.extension().string(), extension);
}

// The application's settings for saving an ".e3d"; the built-in defaults without an application.
database::p3d::WriteParams DefaultWriteSettings() {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    return app != nullptr ? app->GetConversionSettings().GetParams(ConversionKind::Default)
                          : database::p3d::WriteParams{};
}

// A job for a new scene: the stored light-buffer options, and the light group they name for
// the start.
std::unique_ptr<Ck4vConversionJob> NewJob() {
    auto job = std::make_unique<Ck4vConversionJob>();
    CK4VConverterApp* app = CK4VConverterApp::Get();
    LoadLightBufferOptions(app != nullptr ? &app->Profile() : nullptr, job->GetLightBufferOptions(),
                           job->GetLightBufferFlags());
    const std::uint32_t startGroup = job->GetLightBufferFlags() & kLightBufferStartGroupMask;
    job->SetLightGroup(startGroup);
    return job;
}

// A model file or a container into the job, with what the file carries for the scene, under
// the reading progress.
Ck4vConvDoc::ConversionOutcome LoadSceneFile(const std::filesystem::path& path,
                                             Ck4vConversionJob& job, ContainerScene& scene,
                                             std::string* error) {
    ReadingProgress progress(path);
    const bool loaded =
        HasExtension(path, ".e3d")
            ? ReadObjectContainer(path, job.GetObjectSet(), error, &scene, progress.Steps())
            : LoadObjectFile(path, job.GetObjectSet(), error, progress.Hook());
    if (!loaded) {
        return progress.Cancelled() ? Ck4vConvDoc::ConversionOutcome::Cancelled
                                    : Ck4vConvDoc::ConversionOutcome::Failed;
    }
    job.SetLightTable(std::move(scene.lightGroups));
    job.TakeLampsFromObjects();
    return Ck4vConvDoc::ConversionOutcome::Converted;
}

// What a read the user cancelled is told as; nothing once the program is quitting.
std::string OpenCancelledMessage(const std::filesystem::path& path) {
    return ui::QuitRequested()
               ? std::string()
               : base::Format(ui::LoadString(res::str::ConvOpenCancelled), path.string());
}

// A file that opened with parts refused says which.
void ReportRefusedParts(const std::filesystem::path& path, const ContainerScene& scene) {
    // Without a window system (a replay of stored inputs) there is nobody to tell.
    if (scene.problems.empty() ||
        qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    std::string list;
    for (const std::string& problem : scene.problems) {
        list += (list.empty() ? "" : "\n") + problem;
    }
    ui::MessageBox(
        nullptr,
        base::Format(ui::LoadString(res::str::ConvContainerPartlyRead), path.string(), list),
        ui::kMbOk | ui::kMbIconWarning);
}

}  // namespace

Ck4vConvDoc::Ck4vConvDoc() : writeSettings_(DefaultWriteSettings()) {}

Ck4vConvDoc::~Ck4vConvDoc() {
    ZVFreeBackgroundDesc(&background_);
}

bool Ck4vConvDoc::OnOpenDocument(const std::filesystem::path& path, std::string* error) {
    DeleteContents();
    auto job = NewJob();
    bool loaded = false;
    if (HasExtension(path, ".rtr")) {
        ProjectContents project;
        ContainerScene scene;
        {
            // Nearly all of the work is the scene's container; the project's file is read first
            // with the bar busy.
            ReadingProgress progress(path);
            const ProgressCallback steps = progress.Steps();
            loaded = steps(0, 0) && ReadProjectFile(path, project, error) && steps(0, 0) &&
                     ReadObjectContainerBytes(path.filename().string(), project.scene,
                                              job->GetObjectSet(), error, &scene, path, steps);
            if (!loaded && progress.Cancelled()) {
                MarkOpenCancelled(OpenCancelledMessage(path));
                return false;
            }
        }
        if (loaded) {
            ReportRefusedParts(path, scene);
            job->GetObjectSet().SetSourcePath(path);
            job->GetSceneOptionWord() = project.sceneOptionWord;
            job->GetSceneSettings() = project.sceneSettings;
            job->SetLightTable(std::move(scene.lightGroups));
            if (project.lamps) {
                for (const ProjectLamp& lamp : *project.lamps) {
                    job->AddLamp(lamp.light.Get(), lamp.groups);
                }
            } else {
                job->TakeLampsFromObjects();
            }
            SetBackgroundSettings(project.background.get());
            storedCamera_ = project.camera;
            brightness_ = project.brightness;
            viewpoints_ = std::move(project.viewpoints);
            for (auto& [name, bytes] : project.pictures) {
                AddPicture(name, std::move(bytes));
            }
            for (const std::vector<std::uint8_t>& blob : project.backdrops) {
                std::unique_ptr<CBackDrop> backdrop = CreateBackDrop(nullptr, nullptr);
                ProjectReferences* references = project.references ? &*project.references : nullptr;
                if (backdrop->LoadFromBuffer(*this, blob, references)) {
                    AddBackDrop(std::move(backdrop));
                }
            }
            ImageLayerList* lists[2] = {nullptr, nullptr};
            job->GetResultLists(&lists[0], &lists[1]);
            for (int list = 0; list < 2; ++list) {
                for (ImageLayerRecord& stored :
                     list == 0 ? project.backLayers : project.frontLayers) {
                    // A layer whose picture cannot be read is kept with its name, undrawn.
                    auto layer = std::make_unique<ImageLayerRecord>(std::move(stored));
                    layer->image = LoadTextureBitmap(layer->path);
                    layer->CreateTextureFromImage();
                    lists[list]->push_back(std::move(layer));
                }
            }
            isProject_ = true;
        }
    } else {
        // Opened with the option, the file's geometry settings are asked first.
        CK4VConverterApp* app = CK4VConverterApp::Get();
        if (!ConfirmLoadParameters(app != nullptr && app->GetOpenOptionFlag())) {
            MarkOpenCancelled();
            return false;
        }
        ContainerScene scene;
        const ConversionOutcome outcome = LoadSceneFile(path, *job, scene, error);
        if (outcome == ConversionOutcome::Cancelled) {
            MarkOpenCancelled(OpenCancelledMessage(path));
            return false;
        }
        loaded = outcome == ConversionOutcome::Converted;
        if (loaded) {
            ReportRefusedParts(path, scene);
            SetBackgroundSettings(scene.background.get());
        }
    }
    if (!loaded) {
        return false;
    }
    job_ = std::move(job);
    SetModified(true);
    return true;
}

int Ck4vConvDoc::RunGeoLoadParamsDialog(database::p3d::WriteParams& settings) {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    CdlgP3DParamsGEOLoad dialog(settings, app != nullptr ? app->MainFrame() : nullptr);
    return dialog.Run();
}

bool Ck4vConvDoc::ConfirmLoadParameters(bool openOption) {
    return !openOption || RunGeoLoadParamsDialog(writeSettings_) == ui::kIdOk;
}

Ck4vConvDoc::ConversionOutcome Ck4vConvDoc::Reconvert(const std::filesystem::path& path,
                                                      bool openOption, std::string* error) {
    if (!ConfirmLoadParameters(openOption)) {
        return ConversionOutcome::Cancelled;
    }
    auto job = NewJob();
    ContainerScene scene;
    if (const ConversionOutcome outcome = LoadSceneFile(path, *job, scene, error);
        outcome != ConversionOutcome::Converted) {
        return outcome;
    }
    job_ = std::move(job);
    isProject_ = false;
    return ConversionOutcome::Converted;
}

bool Ck4vConvDoc::OnSaveDocument(const std::filesystem::path& path, std::string* error) {
    return WriteScene(path, {}, error);
}

bool Ck4vConvDoc::WriteScene(const std::filesystem::path& path, const ProgressCallback& progress,
                             std::string* error) {
    if (job_ == nullptr || !job_->HasLoadedObjects()) {
        if (error != nullptr) {
            *error = ui::LoadString(res::str::ConvNoObjects);
        }
        return false;
    }
    if (HasExtension(path, ".e3d")) {
        return ExportContainer(path, progress, error);
    }
    if (HasExtension(path, ".rtr")) {
        ProjectContents project;
        // The scene's container is nearly all of the work; the rest of the project is small.
        auto scene = WriteObjectContainerBytes(job_->GetObjectSet(), error, job_->GetNonEmptyList(),
                                               progress);
        if (!scene) {
            return false;
        }
        project.scene = std::move(*scene);
        project.camera = GetStoredViewState();
        project.brightness = brightness_;
        project.sceneOptionWord = job_->GetSceneOptionWord();
        project.sceneSettings = job_->GetSceneSettings();
        project.viewpoints = viewpoints_;
        auto& lamps = project.lamps.emplace();
        for (std::size_t i = 0; i < job_->GetLampCount(); ++i) {
            ProjectLamp& lamp = lamps.emplace_back();
            job_->GetLamp(i, lamp.light.GetAddress(), &lamp.groups);
        }
        if (background_ != nullptr) {
            project.background = ShareBackground(CopyBackgroundSettings(*background_));
        }
        // Each picture is stored once, however many backdrops and layers show it.
        const auto storePicture = [&](const std::string& name) {
            const bool stored = std::any_of(project.pictures.begin(), project.pictures.end(),
                                            [&](const auto& p) { return p.first == name; });
            if (!name.empty() && !stored) {
                if (auto bytes = PictureBytes(name)) {
                    project.pictures.emplace_back(name, std::move(*bytes));
                }
            }
        };
        ProjectReferences& references = project.references.emplace();
        for (BackDropEntry& entry : backdrops_) {
            project.backdrops.push_back(entry.backdrop->SaveToBuffer(&references));
            storePicture(entry.backdrop->GetFileName());
        }
        ImageLayerList* lists[2] = {nullptr, nullptr};
        job_->GetResultLists(&lists[0], &lists[1]);
        for (int list = 0; list < 2; ++list) {
            for (const auto& layer : *lists[list]) {
                (list == 0 ? project.backLayers : project.frontLayers).push_back(*layer);
                storePicture(layer->path);
            }
        }
        if (!WriteProjectFile(path, project, error)) {
            return false;
        }
        isProject_ = true;
        return true;
    }
    if (error != nullptr) {
        *error = base::Format(ui::LoadString(res::str::ConvSaveFailed), path.string());
    }
    return false;
}

void Ck4vConvDoc::DeleteContents() {
    job_.reset();
    isProject_ = false;
    brightness_ = 1.0f;
    ZVFreeBackgroundDesc(&background_);
    storedCamera_.reset();
    storedViewFlag_ = 0;
    viewpoints_.clear();
    backdrops_.clear();
    pictures_.clear();
}

// --- Backdrops ---------------------------------------------------------------------------------

std::unique_ptr<CBackDrop> Ck4vConvDoc::CreateBackDrop(const BackDropPlacement* placement,
                                                       const math::Vec3* position) {
    auto backdrop = std::make_unique<CBackDrop>(placement);
    if (position != nullptr) {
        backdrop->SetPosition(position->x, position->y, position->z);
    }
    return backdrop;
}

std::string Ck4vConvDoc::GetBackDropFileTitle(std::size_t index) const {
    return IsBackDropIndexValid(index) ? backdrops_[index].backdrop->GetFileTitle() : std::string();
}

bool Ck4vConvDoc::HitTestBackDrops(View_* view, std::vector<Object_*>& objects,
                                   bool withProjected) {
    bool anyProjected = false;
    for (BackDropEntry& entry : backdrops_) {
        if (entry.hidden || !entry.object.IsValid()) {
            continue;
        }
        if (!entry.backdrop->IsProjected()) {
            objects.push_back(entry.object.Get());
            continue;
        }
        anyProjected = true;
        if (withProjected) {
            entry.backdrop->ApplyProjectedMaterial(background_, view, entry.object.Get());
            objects.push_back(entry.object.Get());
        }
    }
    return anyProjected;
}

void Ck4vConvDoc::AddBackDrop(std::unique_ptr<CBackDrop> backdrop) {
    if (backdrop == nullptr) {
        return;
    }
    BackDropEntry entry;
    entry.object = backdrop->CreateObject();
    if (entry.object.IsValid() && backdrop->IsBillboard()) {
        ZVSetObjectBillboard(entry.object.Get(), 1);
    }
    entry.backdrop = std::move(backdrop);
    backdrops_.push_back(std::move(entry));
}

CBackDrop* Ck4vConvDoc::GetBackDrop(std::size_t index, zoruvis::zvhObjectWrapper** object) {
    if (index >= backdrops_.size()) {
        return nullptr;
    }
    if (object != nullptr) {
        *object = &backdrops_[index].object;
    }
    return backdrops_[index].backdrop.get();
}

void Ck4vConvDoc::SetBackDropHidden(std::size_t index, bool hidden) {
    if (index < backdrops_.size()) {
        backdrops_[index].hidden = hidden;
    }
}

void Ck4vConvDoc::RemoveBackDrop(std::size_t index) {
    if (index < backdrops_.size()) {
        backdrops_.erase(backdrops_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

std::vector<Object_*> Ck4vConvDoc::BackDropObjects() const {
    std::vector<Object_*> objects;
    for (const BackDropEntry& entry : backdrops_) {
        if (!entry.hidden && entry.object.IsValid()) {
            objects.push_back(entry.object.Get());
        }
    }
    return objects;
}

std::optional<std::size_t> Ck4vConvDoc::BackDropOfObject(const Object_* object) const {
    for (std::size_t i = 0; i < backdrops_.size(); ++i) {
        if (object != nullptr && backdrops_[i].object.Get() == object) {
            return i;
        }
    }
    return std::nullopt;
}

void Ck4vConvDoc::NotifyBackDrop(const Object_* object, std::uint32_t part, Material_* material) {
    const std::optional<std::size_t> index = BackDropOfObject(object);
    if (index && part == 0 && !backdrops_[*index].hidden) {
        backdrops_[*index].backdrop->SetMaterial(material);
    }
}

void Ck4vConvDoc::AddPicture(const std::string& name, std::vector<std::uint8_t> bytes) {
    pictures_[name] = std::move(bytes);
}

std::optional<std::vector<std::uint8_t>> Ck4vConvDoc::PictureBytes(const std::string& name) const {
    // Picture names compare without regard to case, as stored names do.
    for (const auto& [held, bytes] : pictures_) {
        if (base::AsciiEqualNoCase(held, name)) {
            return bytes;
        }
    }
    return base::ReadFileBytes(name);
}

QImage Ck4vConvDoc::LoadTextureBitmap(const std::string& name) const {
    const auto bytes = PictureBytes(name);
    if (!bytes || bytes->empty()) {
        return {};
    }
    QImage image;
    image.loadFromData(bytes->data(), static_cast<int>(bytes->size()));
    return image;
}

bool Ck4vConvDoc::IsDocumentModified() const {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    return app == nullptr || !app->PlayerMissing();
}

bool Ck4vConvDoc::SaveModified() {
    if (!IsDocumentModified()) {
        return true;
    }
    const std::string name = Title();
    const QString prompt = QString::fromStdString(ui::LoadString(res::str::SaveChangesPrompt));
    const int answer =
        ui::MessageBox(nullptr, prompt.arg(QString::fromStdString(name)).toStdString(),
                       ui::kMbYesNoCancel | ui::kMbIconQuestion);
    if (answer == ui::kIdCancel) {
        return false;
    }
    return answer != ui::kIdYes || DoFileSave(false);
}

bool Ck4vConvDoc::ExportContainer(const std::filesystem::path& target,
                                  const ProgressCallback& progress, std::string* error) {
    if (job_ == nullptr || !job_->HasLoadedObjects()) {
        if (error != nullptr) {
            *error = ui::LoadString(res::str::ConvNoObjects);
        }
        return false;
    }
    return ExportObjectFile(job_->GetObjectSet(), target, background_, progress, error,
                            job_->GetNonEmptyList(), &writeSettings_);
}

bool Ck4vConvDoc::DoFileSave(bool saveAs) {
    const std::filesystem::path current = PathName();
    // Only a project is written again under its own name: a model file the scene came from is
    // never replaced by what the program writes.
    if (!saveAs && !current.empty() && HasExtension(current, ".rtr")) {
        return DoSaveAs(current, true, res::cmd::FileSave);
    }
    return DoSaveAs(std::nullopt, true, res::cmd::FileSaveAs);
}

bool Ck4vConvDoc::DoSaveAs(std::optional<std::filesystem::path> target, bool replace,
                           std::uint32_t titleId) {
    if (!target) {
        const std::filesystem::path current = PathName();
        std::filesystem::path initial = current.empty() ? std::filesystem::path(Title()) : current;
        initial.replace_extension(".rtr");
        CK4VConverterApp* app = CK4VConverterApp::Get();
        target = app != nullptr ? app->PromptProjectFileName(initial, titleId) : std::nullopt;
        if (!target) {
            return false;
        }
    }
    std::error_code ec;
    const bool hadEarlierFile = std::filesystem::exists(*target, ec);
    std::string error;
    const bool wasProject = isProject_;
    bool saved = false;
    bool cancelled = false;
    {
        // A large scene takes a while: the windows paint on, and Cancel leaves any old file.
        CK4VConverterApp* app = CK4VConverterApp::Get();
        CConvProgDialog progress;
        if (!progress.Start(app != nullptr ? app->MainFrame() : nullptr,
                            ui::LoadString(res::str::ConvSavingScene) + "\n" + target->string())) {
            return false;
        }
        saved = WriteScene(*target, progress.ConversionCallback(), &error);
        cancelled = !saved && progress.Cancelled();
    }
    if (ui::QuitRequested()) {
        return false;
    }
    if (cancelled) {
        ui::MessageBox(nullptr,
                       base::Format(ui::LoadString(res::str::ConvSaveCancelled), target->string()),
                       ui::kMbOk | ui::kMbIconInformation);
        return false;
    }
    if (!saved) {
        ui::MessageBox(nullptr, ui::FailedSaveMessage(*target, error, hadEarlierFile),
                       ui::kMbOk | ui::kMbIconError);
        return false;
    }
    if (!replace) {
        isProject_ = wasProject;
    } else {
        // The scene now belongs to what was written: a project is saved again under its name,
        // a container is asked for anew.
        SetPathName(*target);
    }
    return true;
}

bool Ck4vConvDoc::DoConvert(bool besideSource) {
    return RunSceneConversion(nullptr, *this, besideSource);
}

void Ck4vConvDoc::SetBackgroundSettings(const BackgroundSettings* record) {
    BackgroundSettings* copy = nullptr;
    if (record != nullptr) {
        ZVCopyBackgroundSettings(record, &copy);
    }
    ZVFreeBackgroundDesc(&background_);
    background_ = copy;
}

std::optional<CameraRecord> Ck4vConvDoc::GetStoredViewState() const {
    if (storedCamera_ && storedCamera_->IsValid()) {
        return storedCamera_;
    }
    return std::nullopt;
}

}  // namespace converter
