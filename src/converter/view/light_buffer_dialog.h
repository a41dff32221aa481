#pragma once
// The light-buffer options: how shadows and mirrors are baked into the scene's light buffer,
// and the light group a scene starts in. The page edits the job's option block and flags word;
// its Store button keeps them as the defaults of new scenes. The dialog holds the one page.

#include <cstdint>

#include "framework/container_dialog.h"
#include "framework/dialog_impl.h"

struct ZVLightBufferOptions;

namespace base {
class Profile;
}

namespace converter {

class CdlgLightBufProps : public framework::CZFDialogImpl {
  public:
    enum : std::uint32_t {
        kIdOnWhat = 771,
        kIdResolution = 772,
        kIdIntensity = 774,
        kIdIntensitySlider = 775,
        kIdAmbientOcclusion = 776,
        kIdAmbientLabel = 777,
        kIdAmbientIntensity = 778,
        kIdAmbientSlider = 779,
        kIdStartGroup = 808,
        kIdRendererSwitchA = 809,
        kIdRendererSwitchB = 813,
        kIdStoreDefaults = 1131,
        kIdAmbientNote = 2301,
    };

    // Edits the block and the flags word in place; both outlive the page. The profile takes
    // the stored defaults; without one the Store button does nothing.
    CdlgLightBufProps(ZVLightBufferOptions& options, std::uint32_t& flags, base::Profile* profile,
                      ui::Window* parent = nullptr);

    // Stores the controls; on success the flags word is rebuilt from the start group and the
    // two switches (its other bits become 0).
    bool ValidateControls() override;
    // Asks, then writes the values as the defaults.
    void OnStoreDefaults();

  private:
    ZVLightBufferOptions& options_;
    std::uint32_t& flags_;
    base::Profile* profile_;
    std::uint32_t startGroup_;
    std::uint8_t switchA_;
    std::uint8_t switchB_;
};

// Writes the values as the stored defaults that LoadLightBufferOptions reads; intensities in
// thousandths, truncated.
bool StoreLightBufferDefaults(base::Profile& profile, const ZVLightBufferOptions& options,
                              std::uint32_t flags);

class CdlgLightBufOptions : public framework::CZFContainerDlg {
  public:
    CdlgLightBufOptions(ZVLightBufferOptions& options, std::uint32_t& flags, base::Profile* profile,
                        ui::Window* parent);
    ~CdlgLightBufOptions() override;
    CdlgLightBufProps& Page() { return page_; }

  protected:
    void AddPages() override;
    // OK and Cancel; the page's own buttons stay on the page.
    bool IsLayoutButton(std::uint32_t id) override;

  private:
    CdlgLightBufProps page_;
};

}  // namespace converter
