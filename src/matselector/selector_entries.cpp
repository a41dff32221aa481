#include "matselector/selector_entries.h"

#include <array>
#include <numbers>
#include <vector>

#include "dbui/db_open_dialog.h"
#include "engine_client/handles.h"
#include "engine_client/shape_builder.h"
#include "framework/app.h"
#include "framework/profile_binary.h"
#include "matselector/dialog_creator.h"
#include "matselector/main_dialog.h"
#include "platform/math/matrix.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace matselector {

namespace {

constexpr std::string_view kProfileSection = "MaterialSelector";
constexpr std::string_view kDataKey = "Data";
constexpr std::string_view kStatusKey = "Status";
constexpr std::uint32_t kFeatureFullSelector = 273;
constexpr std::uint32_t kTransformColourWord = 0xFF00008C;
constexpr std::uint32_t kMarkerCopies = 6;

// The objects the selector keeps for the whole run: built on first use, released before the
// application exits.
struct SharedObjects {
    zoruvis::zvhObjectWrapper previewCube;
    zoruvis::zvhObjectWrapper textMarker;
};

SharedObjects& Shared() {
    static SharedObjects shared;
    return shared;
}

CZMSDialogCreatorInterface*& InstalledCreator() {
    static CZMSDialogCreatorInterface* creator = nullptr;
    return creator;
}

class GlobalsCleaner final : public framework::IPreAppExitCleaner {
  public:
    // Gone before the application's clean-up ran, the cleaner takes itself off its list
    // first, so that the application calls no cleaner that no longer exists.
    ~GlobalsCleaner() override {
        framework::CZFWinAppImpl* app = framework::ZFGetApp();
        if (app != nullptr && app->HasExitCleaner(this)) {
            app->UnregisterExitCleaner(this);
            ZMSReleaseSharedObjects();
        }
    }
    void CleanUpBeforeExit() override { ZMSReleaseSharedObjects(); }
};

GlobalsCleaner& Cleaner() {
    static GlobalsCleaner cleaner;
    return cleaner;
}

void RegisterCleaner() {
    GlobalsCleaner& cleaner = Cleaner();
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    if (app != nullptr && !app->HasExitCleaner(&cleaner)) {
        app->RegisterExitCleaner(&cleaner);
    }
}

// --- Preview cube ----------------------------------------------------------------------------

struct CubeFace {
    float points[12];
    float uvs[8];
};
constexpr float h = 0.5f;
constexpr CubeFace kCubeFaces[] = {
    {{-h, -h, -h, -h, h, -h, h, h, -h, h, -h, -h}, {1, 1, 1, 0, 0, 0, 0, 1}},
    {{h, -h, h, h, h, h, -h, h, h, -h, -h, h}, {1, 1, 1, 0, 0, 0, 0, 1}},
    {{-h, -h, h, -h, h, h, -h, h, -h, -h, -h, -h}, {1, 0, 0, 0, 0, 1, 1, 1}},
    {{h, -h, -h, h, h, -h, h, h, h, h, -h, h}, {0, 1, 1, 1, 1, 0, 0, 0}},
    {{-h, -h, -h, h, -h, -h, h, -h, h, -h, -h, h}, {0, 1, 1, 1, 1, 0, 0, 0}},
    {{-h, h, h, h, h, h, h, h, -h, -h, h, -h}, {1, 0, 0, 0, 0, 1, 1, 1}},
};
// Texture coordinates of the faces as given, not generated.
constexpr std::uint32_t kTexGenGiven = 0;
constexpr std::uint32_t kTexGenGivenParameter = 0x3000;

zoruvis::zvhObjectWrapper BuildPreviewCube(const MaterialDesc& desc) {
    const zoruvis::zvhMaterialWrapper material(desc);
    zoruvis::CzoruVisModelConstructor constructor;
    for (const CubeFace& face : kCubeFaces) {
        constructor.SetTexGenEx(kTexGenGiven, kTexGenGivenParameter);
        constructor.AddQuad(material, face.points, face.uvs);
    }
    zoruvis::zvhModelWrapper model;
    if (!constructor.CreateModel(model)) {
        return {};
    }
    return zoruvis::zvhObjectWrapper(model.Get(), nullptr);
}

// --- Text marker -----------------------------------------------------------------------------

ColourF Rgb255(float r, float g, float b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

zoruvis::zvhObjectWrapper BuildTextMarker() {
    MaterialDesc desc = ZeroedMaterialDesc();
    desc.colours.diffuse = Rgb255(193, 195, 182);
    desc.colours.ambient = Rgb255(64, 64, 64);
    desc.colours.specular = Rgb255(191, 191, 0);
    desc.colours.power = 2.56f;
    const zoruvis::zvhMaterialWrapper material(desc);
    zoruvis::CzoruVisModelConstructor constructor;
    constructor.SetTexGen(kTexGenGiven);
    const std::string text = ui::LoadString(res::str::MatSelMarkerText);
    constexpr float kDeviation = 0.01f;
    constexpr float kExtrusion = 0.3f;
    constexpr std::int32_t kFontHeight = 2;
    if (!constructor.AddTextWithFace(material, text.c_str(), "Arial", kFontHeight, kDeviation,
                                     kExtrusion, {0, 0, 0}, 0.0f, 1.0f, 0)) {
        return {};
    }
    zoruvis::zvhModelWrapper model;
    if (!constructor.CreateModel(model)) {
        return {};
    }
    return zoruvis::zvhObjectWrapper(model.Get(), nullptr);
}

// The copies' own turns: one label on each side (-Y, +X, +Y, -X, -Z, +Z).
math::Mat4 MarkerTurn(std::uint32_t copy) {
    constexpr float kQuarter = std::numbers::pi_v<float> / 2;
    switch (copy) {
        case 1:
            return math::RotationZ(kQuarter);
        case 2:
            return math::RotationZ(2 * kQuarter);
        case 3:
            return math::RotationZ(3 * kQuarter);
        case 4:
            return math::RotationX(kQuarter);
        case 5:
            return math::RotationX(-kQuarter);
        default:
            return math::Mat4::Identity();
    }
}

math::Vec3 Centre(const math::Vec3& low, const math::Vec3& high) {
    return {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
}

float Length(const math::Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// --- Working description ---------------------------------------------------------------------

std::vector<std::uint8_t> DescriptionBlob(const MaterialDesc& desc) {
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    std::vector<std::uint8_t> bytes;
    if (ZVMaterialDescToBlob(&desc, &blob, &size) == base::kOk && blob != nullptr) {
        bytes.assign(blob, blob + size);
    }
    ZVFreeBlob(&blob);
    return bytes;
}

std::unique_ptr<CMatSelectorMainDlg> CreateMainDialog(const MainDialogArgs& args) {
    if (CZMSDialogCreatorInterface* creator = InstalledCreator()) {
        return creator->CreateMainDialog(args);
    }
    return std::make_unique<CMatSelectorMainDlg>(args);
}

}  // namespace

base::HResult ZMSSetDialogCreator(CZMSDialogCreatorInterface* creator) {
    InstalledCreator() = creator;
    return base::kOk;
}

CZMSDialogCreatorInterface* ZMSGetDialogCreator() {
    return InstalledCreator();
}

base::HResult ZMSFreeMaterialDesc(MaterialDesc** desc) {
    if (desc == nullptr || *desc == nullptr) {
        return base::kFail;
    }
    ZVFreeMaterialDesc(desc);
    return base::kOk;
}

base::HResult ZMSGetCapabilityMask(std::uint32_t* mask) {
    if (mask == nullptr) {
        return base::kPointer;
    }
    *mask = framework::ZFIsFeatureAvailable(kFeatureFullSelector) ? kCapabilityMaskFull
                                                                  : kCapabilityMaskPlain;
    return base::kOk;
}

base::HResult ZMSCreateMaterialPreviewObject(const MaterialDesc* desc, Object_** object) {
    if (object == nullptr) {
        return base::kPointer;
    }
    *object = nullptr;
    if (desc == nullptr) {
        return base::kFail;
    }
    RegisterCleaner();
    // A material with a model of its own is shown on that model, as it is.
    if (desc->modelName.has_value() && !desc->modelName->empty()) {
        zoruvis::zvhObjectWrapper own(desc->modelName->c_str(), nullptr);
        if (own.Get() != nullptr) {
            *object = own.GetHandleAddRef();
            return base::kOk;
        }
    }
    SharedObjects& shared = Shared();
    if (shared.previewCube.Get() == nullptr) {
        shared.previewCube = BuildPreviewCube(*desc);
    }
    if (shared.previewCube.Get() == nullptr) {
        return base::kFail;
    }
    Object_* clone = nullptr;
    if (ZVCloneObject(&clone, shared.previewCube.Get()) != base::kOk || clone == nullptr) {
        return base::kFail;
    }
    const zoruvis::zvhMaterialWrapper material(*desc);
    ZVSetObjectMaterial(clone, material.Get());
    *object = clone;
    return base::kOk;
}

base::HResult ZMSCreateTextMarkerObjects(const float boxMin[3], const float boxMax[3],
                                         Object_*** objects, std::uint32_t* count) {
    if (objects == nullptr || count == nullptr) {
        return base::kOk;
    }
    *objects = nullptr;
    *count = 0;
    RegisterCleaner();
    SharedObjects& shared = Shared();
    if (shared.textMarker.Get() == nullptr) {
        shared.textMarker = BuildTextMarker();
    }
    if (shared.textMarker.Get() == nullptr) {
        return base::kFail;
    }
    math::Vec3 markerMin, markerMax;
    ZVGetObjectBoundingBox(shared.textMarker.Get(), &markerMin, &markerMax);
    const math::Vec3 markerCentre = Centre(markerMin, markerMax);
    const math::Vec3 low{boxMin[0], boxMin[1], boxMin[2]};
    const math::Vec3 high{boxMax[0], boxMax[1], boxMax[2]};
    const math::Vec3 boxCentre = Centre(low, high);
    const float diagonal = Length({high.x - low.x, high.y - low.y, high.z - low.z});
    const math::Mat4 standing =
        math::Translation({-markerCentre.x, -markerCentre.y, -markerCentre.z}) *
        math::Scaling({0.2f * diagonal, 0.2f * diagonal, 0.2f * diagonal}) *
        math::RotationX(std::numbers::pi_v<float> / 2) * math::Translation({0, -diagonal, 0});
    auto* array = new Object_*[kMarkerCopies]();
    for (std::uint32_t copy = 0; copy < kMarkerCopies; ++copy) {
        if (ZVCloneObject(&array[copy], shared.textMarker.Get()) != base::kOk) {
            continue;
        }
        const math::Mat4 placement = standing * MarkerTurn(copy) * math::Translation(boxCentre);
        ZVSetObjectTransform(array[copy], &placement);
    }
    *objects = array;
    *count = kMarkerCopies;
    return base::kOk;
}

void ZMSFreeObjectArray(Object_** objects) {
    delete[] objects;
}

void ZMSReleaseSharedObjects() {
    Shared() = SharedObjects{};
}

MaterialDesc DefaultSelectorDescription() {
    MaterialDesc desc = ZeroedMaterialDesc();
    desc.colours.diffuse = {0, 0, 1, 1};
    desc.colours.ambient = {0, 0, 0, 1};
    desc.colours.specular = {1, 1, 1, 1};
    desc.colours.emissive = {0, 0, 0, 1};
    desc.colours.power = 14.0f;
    for (TexTransformBlock* block :
         {&desc.baseTransform, &desc.bumpTransform, &desc.reflectionTransform}) {
        block->matrix = math::Mat4::Identity();
        block->borderColour = kTransformColourWord;
    }
    return desc;
}

MaterialDesc StartingDescription() {
    if (const auto blob = framework::GetProfileBinary(kProfileSection, kDataKey)) {
        MaterialDesc* stored = nullptr;
        if (ZVMaterialDescFromBlob(blob->data(), static_cast<std::uint32_t>(blob->size()),
                                   &stored) == base::kOk &&
            stored != nullptr) {
            MaterialDesc desc = *stored;
            ZVFreeMaterialDesc(&stored);
            return desc;
        }
    }
    return DefaultSelectorDescription();
}

base::HResult ZMSShowMaterialSelector(const SelectorRequest& request) {
    RegisterCleaner();
    MaterialDesc working = request.initial != nullptr ? *request.initial : StartingDescription();
    NormaliseDescription(working);
    // Without a library of its own the selector works over the open ones, unless the
    // application keeps the selector to the library it is given.
    constexpr std::uint32_t kBehaviourNoDefaultDatabase = 1;
    const dbui::ZFDBRef database(request.database,
                                 !framework::ZFAppHasBehaviour(kBehaviourNoDefaultDatabase));
    MainDialogArgs args;
    args.desc = &working;
    args.database = database.get();
    args.previewImage = request.previewImage;
    args.name = request.name;
    args.targets = request.targets;
    args.targetCount = request.targetCount;
    args.currentMaterial = request.currentMaterial;
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    args.parent = app != nullptr ? app->MainWindow() : nullptr;
    args.startMode = request.startMode;
    std::unique_ptr<CMatSelectorMainDlg> dialog = CreateMainDialog(args);
    if (request.result != nullptr) {
        *request.result = nullptr;
    }
    if (dialog == nullptr) {
        return base::kFail;
    }
    if (auto status = framework::GetProfileBinary(kProfileSection, kStatusKey)) {
        dialog->SetStatusData(std::move(*status));
    }
    CZMSCurrentViewState* host = request.viewStateHost;
    dialog->SetViewStateHost(host);
    // The one choice of the preview's camera: the one it had at the last close, else the
    // host's view.
    if (host != nullptr) {
        std::optional<SelectorViewState> camera = host->GetSavedViewState();
        if (!camera) {
            camera = host->GetCurrentViewState();
        }
        if (camera) {
            dialog->SetViewState(*camera);
        }
    }
    dialog->SetPageMask(request.pageMask);
    const int answer = dialog->DoModal();
    if (host != nullptr) {
        if (const std::optional<SelectorViewState> camera = dialog->GetViewState()) {
            host->SetSavedViewState(*camera);
        }
    }
    if (answer != ui::kIdOk) {
        return base::kFail;
    }
    const std::vector<std::uint8_t> blob = DescriptionBlob(working);
    if (request.result != nullptr) {
        ZVMaterialDescFromBlob(blob.data(), static_cast<std::uint32_t>(blob.size()),
                               request.result);
    }
    framework::WriteProfileBinary(kProfileSection, kDataKey, blob);
    framework::WriteProfileBinary(kProfileSection, kStatusKey, dialog->GetStatusData());
    return base::kOk;
}

base::HResult ZMSOpenMaterialSelector(const MaterialDesc* initial, MaterialDesc** result,
                                      database::CZDBDatabase* database, image::Bitmap* previewImage,
                                      std::string* name, Object_* const* targets,
                                      std::uint32_t targetCount, Material_** currentMaterial,
                                      CZMSCurrentViewState* viewStateHost, std::int32_t pageMask) {
    SelectorRequest request;
    request.initial = initial;
    request.result = result;
    request.database = database;
    request.previewImage = previewImage;
    request.name = name;
    request.targets = targets;
    request.targetCount = targetCount;
    request.currentMaterial = currentMaterial;
    request.viewStateHost = viewStateHost;
    request.startMode = 0;
    request.pageMask = pageMask;
    return ZMSShowMaterialSelector(request);
}

void NormaliseDescription(MaterialDesc& desc) {
    struct BlockInUse {
        TexTransformBlock MaterialDesc::*block;
        bool MaterialDesc::*inUse;
    };
    static constexpr BlockInUse kBlocks[] = {
        {&MaterialDesc::baseTransform, &MaterialDesc::hasBaseTransform},
        {&MaterialDesc::bumpTransform, &MaterialDesc::hasBumpTransform},
        {&MaterialDesc::reflectionTransform, &MaterialDesc::hasReflectionTransform},
    };
    for (const BlockInUse& entry : kBlocks) {
        TexTransformBlock& block = desc.*entry.block;
        if (block.addressU == 0) {
            block.addressU = kAddressWrap;
        }
        if (block.addressV == 0) {
            block.addressV = kAddressWrap;
        }
        if (!(desc.*entry.inUse)) {
            block.matrix = math::Mat4::Identity();
        }
    }
}

}  // namespace matselector
