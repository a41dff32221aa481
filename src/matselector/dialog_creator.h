#pragma once
// How a host builds the material selector's dialog and pages itself: the selector asks the
// installed creator (ZMSSetDialogCreator) for each of them. A page operation that answers null
// leaves that page out.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/zv_api.h"
#include "matselector/edit_state.h"

namespace image {
struct Bitmap;
}

namespace matselector {

class CMatSelectorMainDlg;
class CZMPage;
class CZMTemplate;
struct MaterialLibrary;

// What the main dialog is made with.
struct MainDialogArgs {
    MaterialDesc* desc = nullptr;  // edited in place
    database::CZDBDatabase* database = nullptr;
    image::Bitmap* previewImage = nullptr;  // receives the material's preview on OK
    std::string* name = nullptr;            // named mode: the name is edited and written back
    Object_* const* targets = nullptr;      // the caller's objects that wear the material
    std::uint32_t targetCount = 0;
    Material_** currentMaterial = nullptr;  // the caller's slot of the material they wear
    ui::Window* parent = nullptr;
    std::int32_t startMode = kStartKeepsTemplate;
};

class CZMSDialogCreatorInterface {
  public:
    virtual std::unique_ptr<CMatSelectorMainDlg> CreateMainDialog(const MainDialogArgs& args) = 0;
    virtual std::unique_ptr<CZMPage> CreateGeneralPage(MatSelectorEditState& state,
                                                       ui::Window* parent) = 0;
    virtual std::unique_ptr<CZMPage> CreateColorsPage(MatSelectorEditState& state,
                                                      ui::Window* parent) = 0;
    virtual std::unique_ptr<CZMPage> CreateMirrorPage(MatSelectorEditState& state,
                                                      ui::Window* parent) = 0;
    virtual std::unique_ptr<CZMPage> CreateTexturePage(MatSelectorEditState& state,
                                                       ui::Window* parent) = 0;
    virtual std::unique_ptr<CZMPage> CreateTextureEffectsPage(MatSelectorEditState& state,
                                                              ui::Window* parent) = 0;
    virtual std::unique_ptr<CZMPage> CreateBumpmapPage(MatSelectorEditState& state,
                                                       ui::Window* parent) = 0;
    virtual std::unique_ptr<CZMPage> CreateBumpmapEffectsPage(MatSelectorEditState& state,
                                                              ui::Window* parent) = 0;
    virtual std::unique_ptr<CZMPage> CreateReflectionmapPage(MatSelectorEditState& state,
                                                             ui::Window* parent) = 0;
    virtual std::unique_ptr<CZMPage> CreateReflectionmapEffectsPage(MatSelectorEditState& state,
                                                                    ui::Window* parent) = 0;
    virtual std::unique_ptr<CZMTemplate> CreateTemplatePage(MatSelectorEditState& state,
                                                            ui::Window* parent) = 0;
    virtual std::unique_ptr<CZMPage> CreateObjTexturePage(MatSelectorEditState& state,
                                                          ui::Window* parent) = 0;
    virtual std::unique_ptr<CZMPage> CreateObjTextureEffectsPage(MatSelectorEditState& state,
                                                                 ui::Window* parent) = 0;
    // The library that the selector's Save writes into, with `owner` for its dialogs. A host
    // that shows a library (in a side panel, say) hands its own: the saved material shows there
    // at once, with its textures imported. False keeps the selector's database alone.
    virtual bool SaveLibrary(ui::Window* owner, MaterialLibrary& library) {
        (void)owner;
        (void)library;
        return false;
    }

  protected:
    ~CZMSDialogCreatorInterface() = default;
};

}  // namespace matselector
