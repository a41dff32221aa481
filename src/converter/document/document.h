#pragma once
// The document: one scene opened from an object file, an object container or a renderer
// project, with what the user dressed it with (brightness, background, backdrops, stored
// camera and viewpoints).
//
// Object files go through the engine's loader, containers through the container reader. The
// document counts as changed as long as it is open (closing always offers to save), except
// while the program runs without a player control.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    void DeleteContents() override;
    bool SaveModified() override;

    // Save: with a project path the project is written again; otherwise the user is asked
    // for a name. Save As always asks. False when cancelled or failed (the user was told).
    bool DoFileSave(bool saveAs);

    // Replaces the scene by the objects of another file; false with the reason.
    bool Reconvert(const std::filesystem::path& path, bool openOption, std::string* error);

    Ck4vConversionJob* GetConversionJob() { return job_.get(); }
    bool IsDocumentModified() const;
    // A project, or a conversion that has not been written yet.
    bool IsProjectOrPending() const { return isProject_; }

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

    std::vector<Viewpoint>& GetViewpoints() { return viewpoints_; }
    void SetViewpoints(std::vector<Viewpoint> viewpoints) { viewpoints_ = std::move(viewpoints); }

  private:
    std::unique_ptr<Ck4vConversionJob> job_;
    bool isProject_ = false;
    float brightness_ = 1.0f;
    BackgroundSettings* background_ = nullptr;
    std::optional<CameraRecord> storedCamera_;
    std::uint8_t storedViewFlag_ = 0;
    std::vector<Viewpoint> viewpoints_;
};

}  // namespace converter
