#pragma once
// The document: one scene opened from an object file, an object container or a renderer
// project, with what the user dressed it with (brightness, background, backdrops, stored
// camera and viewpoints).
//
// Object files go through the engine's loader, containers through the container reader. The
// document counts as changed as long as it is open (closing always offers to save), except
// while the program runs without a player control.

#include <QImage>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/document/backdrop.h"
#include "converter/document/container_export.h"
#include "converter/document/conversion_job.h"
#include "converter/player/player_control.h"
#include "platform/ui/document.h"

struct BackgroundSettings;

namespace converter {

struct Viewpoint {
    CameraRecord camera;
    std::string name;
};

class Ck4vConvDoc : public ui::Document {
  public:
    Ck4vConvDoc();
    ~Ck4vConvDoc() override;

    bool OnOpenDocument(const std::filesystem::path& path, std::string* error) override;
    // Writes the scene: ".e3d" as an object container, ".rtr" as a renderer project. Any other
    // name is refused, so that the user's model file is never written over.
    bool OnSaveDocument(const std::filesystem::path& path, std::string* error) override;
    // The same, reporting its progress; a cancel leaves any old file as it was.
    bool WriteScene(const std::filesystem::path& path, const ProgressCallback& progress,
                    std::string* error);
    void DeleteContents() override;
    bool SaveModified() override;

    // Save: with a project path the project is written again; a scene from any other file is
    // asked a project's name, as only a project keeps the camera, backdrops, layers and lamps.
    // Save As always asks. False when cancelled or failed (the user was told).
    bool DoFileSave(bool saveAs);
    // Writes the scene to the target, or to a project's name the user is asked for (titled by
    // the command) when there is none. With `replace` the document takes the new name; without
    // it the file is a copy and the document keeps its own.
    bool DoSaveAs(std::optional<std::filesystem::path> target, bool replace, std::uint32_t titleId);
    // The scene's objects as an object container: with `besideSource` next to the file the
    // scene came from, else at a name the user chooses; the user is told the outcome.
    bool DoConvert(bool besideSource);
    // Writes the scene's objects with the background and the light groups as a container.
    bool ExportContainer(const std::filesystem::path& target, const ProgressCallback& progress,
                         std::string* error);

    // What a conversion of another file into the document came to.
    enum class ConversionOutcome { Converted, Cancelled, Failed };
    // Replaces the scene by the objects of another file. With `openOption` the geometry
    // settings the scene is written with are shown first; their Cancel, or a Cancel of the
    // reading, leaves the scene as it was. Failed comes with the reason.
    ConversionOutcome Reconvert(const std::filesystem::path& path, bool openOption,
                                std::string* error);
    // The geometry settings of a block in a modal dialog of their own; OK stores them. The
    // dialog's result.
    static int RunGeoLoadParamsDialog(database::p3d::WriteParams& settings);
    // Shows the load-parameters dialog on the document's write settings when `openOption` is
    // set; false when the user cancelled it.
    bool ConfirmLoadParameters(bool openOption);

    Ck4vConversionJob* GetConversionJob() { return job_.get(); }
    bool IsDocumentModified() const;
    // A project, or a conversion that has not been written yet.
    bool IsProjectOrPending() const { return isProject_; }

    // The settings the scene's container is written with: the application's defaults when the
    // document was made, then the document's own.
    database::p3d::WriteParams& GetWriteSettings() { return writeSettings_; }

    float GetBrightness() const { return brightness_; }
    void SetBrightness(float value) { brightness_ = value; }
    // The background record; null while there is none.
    BackgroundSettings* GetBackgroundSettings() { return background_; }
    // Takes a copy of the record and releases the old one's images.
    void SetBackgroundSettings(const BackgroundSettings* record);

    // The camera stored with the document; nothing while none is.
    std::optional<CameraRecord> GetStoredViewState() const;
    void SetStoredViewState(const CameraRecord& camera) { storedCamera_ = camera; }
    std::uint8_t GetStoredViewFlag() const { return storedViewFlag_; }
    void SetStoredViewFlag(std::uint8_t flag) { storedViewFlag_ = flag; }

    // --- Backdrops, each with its engine object.
    struct BackDropEntry {
        std::unique_ptr<CBackDrop> backdrop;
        zoruvis::zvhObjectWrapper object;
        bool hidden = false;
    };
    // A new backdrop of the record (the defaults without one), at the position when one is
    // given; not yet in the list.
    static std::unique_ptr<CBackDrop> CreateBackDrop(const BackDropPlacement* placement,
                                                     const math::Vec3* position);
    // Takes the backdrop and makes its object.
    void AddBackDrop(std::unique_ptr<CBackDrop> backdrop);
    bool IsBackDropIndexValid(std::size_t index) const { return index < backdrops_.size(); }
    // The file title of the backdrop at the index; empty when the index names none.
    std::string GetBackDropFileTitle(std::size_t index) const;
    // The objects of the visible backdrops that a pick can hit: those showing their own picture,
    // and with `withProjected` the projected ones too, given the background as the view sees
    // it. Answers whether a visible projected backdrop exists.
    bool HitTestBackDrops(View_* view, std::vector<Object_*>& objects, bool withProjected);
    CBackDrop* GetBackDrop(std::size_t index, zoruvis::zvhObjectWrapper** object = nullptr);
    std::size_t GetBackDropCount() const { return backdrops_.size(); }
    void SetBackDropHidden(std::size_t index, bool hidden);
    void RemoveBackDrop(std::size_t index);
    // The objects of the visible backdrops, for the frame.
    std::vector<Object_*> BackDropObjects() const;
    // Whether a pick's object index names a backdrop, and which.
    std::optional<std::size_t> BackDropOfObject(const Object_* object) const;
    // A material given to part 0 of a shown backdrop's object becomes that backdrop's own
    // material: it is no longer projected. Any other object or part is left alone.
    void NotifyBackDrop(const Object_* object, std::uint32_t part, Material_* material);

    // Pictures the document holds itself (those a project brought along), by name; a picture
    // not held is read from its file. A null image when neither exists or decodes.
    QImage LoadTextureBitmap(const std::string& name) const;
    void AddPicture(const std::string& name, std::vector<std::uint8_t> bytes);
    // The bytes of the picture: the document's own, else the file's.
    std::optional<std::vector<std::uint8_t>> PictureBytes(const std::string& name) const;

    std::vector<Viewpoint>& GetViewpoints() { return viewpoints_; }
    void SetViewpoints(std::vector<Viewpoint> viewpoints) { viewpoints_ = std::move(viewpoints); }

  private:
    std::unique_ptr<Ck4vConversionJob> job_;
    bool isProject_ = false;
    float brightness_ = 1.0f;
    database::p3d::WriteParams writeSettings_;
    BackgroundSettings* background_ = nullptr;
    std::optional<CameraRecord> storedCamera_;
    std::uint8_t storedViewFlag_ = 0;
    std::vector<Viewpoint> viewpoints_;
    std::vector<BackDropEntry> backdrops_;
    std::map<std::string, std::vector<std::uint8_t>> pictures_;
};

}  // namespace converter
