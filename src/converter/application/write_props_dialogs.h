#pragma once
// The container write settings, edited in container dialogs of pages: the geometry page and the
// texture page of a write settings block, and in front of them a page of the conversion's own
// for a single-object or a directory conversion. Every dialog edits what it is handed and
// changes it only when it ends with OK; more pages can be added to the container.
//
// A check box on a `valid` bit enables the fields of that bit. A field that an option uses is
// enabled only while its bit is set and that option is chosen: the crease angle with the crease
// option that uses it, the size threshold while small files are not forced.

#include <cstdint>
#include <memory>
#include <vector>

#include "converter/document/conversion_settings.h"
#include "framework/container_dialog.h"
#include "framework/dialog_impl.h"
#include "resources/ids.h"

namespace converter {

// The fields of a write settings block in the types the controls take.
struct EditedWriteParams {
    explicit EditedWriteParams(const database::p3d::WriteParams& params);
    // The edited values into the block; its other fields stay.
    void StoreInto(database::p3d::WriteParams& params) const;

    std::int32_t positionBits;
    std::int32_t textureBits;
    std::uint8_t ignoreUntexturedUvs;
    std::uint8_t nonLocalPathsAbsolute;
    std::int32_t favorSmallSize;
    float textureQuality;
    float geometrySizeThreshold;
    float creaseAngle;
    std::uint32_t creaseAngleOn;
    std::uint32_t valid;
    std::uint32_t textureHiding;
};

// A page whose fields depend on a check box and a radio button at once.
class CP3DParamsPage : public framework::CZFDialogImpl {
  public:
    struct JointDependent {
        std::uint32_t checkBox;
        std::uint32_t radio;
        std::vector<std::uint32_t> items;
    };
    CP3DParamsPage(std::uint32_t templateId, std::vector<JointDependent> joint);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;

  private:
    void ApplyJointDependents();
    std::vector<JointDependent> joint_;
};

class CdlgP3DParamsGEO : public CP3DParamsPage {
  public:
    enum Id : std::uint32_t {
        kIdPositionBitsOn = 516,
        kIdPositionBits = 517,
        kIdTextureBitsOn = 520,
        kIdTextureBits = 521,
        kIdIgnoreUntexturedOn = 522,
        kIdIgnoreUntextured = 523,
        kIdCreaseRoundAll = 715,
        kIdCreaseOn = 716,
        kIdCreaseByAngle = 717,
        kIdCreaseKeepAll = 718,
        kIdCreaseAngle = 719,
        kIdSizeThresholdOn = 720,
        kIdFavorSmallSize = 721,
        kIdFavorThreshold = 722,
        kIdSizeThreshold = 723,
        kIdSizeThresholdLabel = 724,
        kIdCreaseAngleSlider = 726,
    };
    // The page of template 515; `templateId` lets the load-parameters dialog show the same
    // fields in a modal dialog of its own.
    explicit CdlgP3DParamsGEO(EditedWriteParams& params, std::uint32_t templateId = 0);
};

// The geometry fields of a write settings block as a modal dialog of their own; OK stores them
// into the block.
class CdlgP3DParamsGEOLoad : public CdlgP3DParamsGEO {
  public:
    CdlgP3DParamsGEOLoad(database::p3d::WriteParams& params, ui::Window* owner);
    int Run();

  private:
    // Made before the page's controls bind to it.
    struct Values {
        explicit Values(const database::p3d::WriteParams& params) : edited(params) {}
        EditedWriteParams edited;
    };
    CdlgP3DParamsGEOLoad(database::p3d::WriteParams& params, std::unique_ptr<Values> values,
                         ui::Window* owner);
    database::p3d::WriteParams& params_;
    std::unique_ptr<Values> values_;
};

class CdlgP3DParamsTEX : public CP3DParamsPage {
  public:
    enum Id : std::uint32_t {
        kIdQualityOn = 526,
        kIdQuality = 527,
        kIdNetworkPathsOn = 528,
        kIdNetworkPathsAbsolute = 529,
        kIdHideNone = 746,
        kIdHideFolders = 747,
        kIdHideWholePaths = 748,
    };
    explicit CdlgP3DParamsTEX(EditedWriteParams& params);
};

// Whether the written container opens in the program after a single conversion.
class CdlgConvSingleObjectOptions : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdOpenPlayer = 511;
    explicit CdlgConvSingleObjectOptions(bool& openPlayer);
};

// Whether a directory conversion replaces existing containers and goes into subfolders.
class CdlgConvDirectoryOptions : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdOverwriteExisting = 513;
    static constexpr std::uint32_t kIdRecurseSubdirectories = 514;
    explicit CdlgConvDirectoryOptions(DirectoryFlags& flags);
};

class CdlgWriteProps : public framework::CZFContainerDlg {
  public:
    CdlgWriteProps(database::p3d::WriteParams& params, ui::Window* parent);
    ~CdlgWriteProps() override;

    // Runs the dialog; on OK the block takes the edited values.
    int Run();

    CdlgP3DParamsGEO& GeometryPage() { return geometry_; }
    CdlgP3DParamsTEX& TexturePage() { return texture_; }
    // Stores the edited values into what the dialog was handed (what OK does).
    virtual void StoreValues();

  protected:
    bool OnInitDialog() override;
    // The command whose text's second line is the title; it is also the help id.
    virtual std::uint32_t TitleId() const { return res::cmd::ConvWriteProps; }
    // The pages, then the dialog's size for them.
    void AddPages() override;
    // The geometry page and then the texture page.
    virtual void CreatePages();
    bool AddOwnPage(framework::CZFDialogImpl& page, std::uint32_t bandId);

  private:
    database::p3d::WriteParams& params_;
    EditedWriteParams edited_;
    CdlgP3DParamsGEO geometry_;
    CdlgP3DParamsTEX texture_;
};

class CdlgWritePropsSingleObject : public CdlgWriteProps {
  public:
    CdlgWritePropsSingleObject(database::p3d::WriteParams& params, bool& openPlayer,
                               ui::Window* parent);
    ~CdlgWritePropsSingleObject() override;
    void StoreValues() override;
    CdlgConvSingleObjectOptions& OptionsPage() { return options_; }

  protected:
    std::uint32_t TitleId() const override { return res::cmd::ConvWritePropsSingleObject; }
    void CreatePages() override;

  private:
    bool& openPlayer_;
    bool editedOpenPlayer_;
    CdlgConvSingleObjectOptions options_;
};

class CdlgWritePropsDirectory : public CdlgWriteProps {
  public:
    CdlgWritePropsDirectory(database::p3d::WriteParams& params, DirectoryFlags& flags,
                            ui::Window* parent);
    ~CdlgWritePropsDirectory() override;
    void StoreValues() override;
    CdlgConvDirectoryOptions& OptionsPage() { return options_; }

  protected:
    std::uint32_t TitleId() const override { return res::cmd::ConvWritePropsDirectory; }
    void CreatePages() override;

  private:
    DirectoryFlags& flags_;
    DirectoryFlags edited_;
    CdlgConvDirectoryOptions options_;
};

// The settings commands of the main frame: each edits a copy of a block of the application's
// conversion settings, which takes the copy on OK.
void EditWriteProps(ui::Window* owner);
// A document's own settings in the dialog. On OK they take the edit, and the user is asked
// whether new scenes start with them too.
void EditDocumentWriteProps(ui::Window* owner, database::p3d::WriteParams& settings);
void EditSingleObjectWriteProps(ui::Window* owner);
void EditDirectoryWriteProps(ui::Window* owner);

}  // namespace converter
