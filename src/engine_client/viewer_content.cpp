// The viewer's scene content beyond single objects: collections, statistics, files (object files
// and object containers), the data a container carries for its host, and the background.

#include <QPainter>
#include <algorithm>
#include <cstring>

#include "engine/geometry/model_info.h"
#include "engine_client/p3d_entries.h"
#include "engine_client/viewer.h"
#include "platform/base/clock.h"
#include "platform/base/file.h"
#include "platform/ui/message.h"

namespace zoruvis {

namespace {

constexpr std::uint32_t kPartListEntry = 0x113;
constexpr std::uint32_t kHostDataEntry = 0x118;
// The float of a part list stands two bytes into its entry; its texts follow it.
constexpr std::uint32_t kPartListValueOffset = 2;
constexpr ColourF kTransparentBackgroundColour{0.5f, 0.5f, 0.5f, 1.0f};
constexpr std::uint32_t kTexturedBackground = 2;

bool (*g_defaultBackgroundRule)() = nullptr;

// The part list of an entry: the float, then NUL-terminated texts up to the entry's end (a last
// text without its NUL ends there too). Nullopt for an entry too short for the float.
std::optional<zopPartList> ReadPartList(const TypedDataChunk& entry) {
    if (entry.bytes == nullptr || entry.size < kPartListValueOffset + sizeof(float)) {
        return std::nullopt;
    }
    zopPartList list;
    std::memcpy(&list.value, entry.bytes + kPartListValueOffset, sizeof(float));
    const char* at = reinterpret_cast<const char*>(entry.bytes) + kPartListValueOffset + 4;
    const char* end = reinterpret_cast<const char*>(entry.bytes) + entry.size;
    while (at < end) {
        const char* stop = std::find(at, end, '\0');
        list.texts.emplace_back(at, stop);
        at = stop + 1;
    }
    return list;
}

// Hands the container's host data of every object to the receiver.
void DeliverHostData(const std::vector<zvhObjectWrapper>& objects, Z3DVPartListReceiver& receiver) {
    for (const zvhObjectWrapper& object : objects) {
        Model_* model = nullptr;
        if (base::Failed(ZVGetObjectModel(object.Get(), &model)) || model == nullptr) {
            continue;
        }
        TypedDataChunk* entries = nullptr;
        std::uint32_t count = 0;
        if (base::Succeeded(ZVGetModelDataEntries(model, &entries, &count))) {
            for (std::uint32_t i = 0; i < count; ++i) {
                if (entries[i].id == kPartListEntry) {
                    if (const auto list = ReadPartList(entries[i])) {
                        receiver.OnPartList(*list);
                    }
                } else if (entries[i].id == kHostDataEntry) {
                    receiver.OnDataBlock(entries[i].bytes, entries[i].size);
                }
            }
            auto* raw = reinterpret_cast<std::uint8_t*>(entries);
            ZVFreeArray(&raw);
        }
        ZVReleaseModel(&model);
    }
}

}  // namespace

void SetDefaultBackgroundRule(bool (*rule)()) {
    g_defaultBackgroundRule = rule;
}

// --- Collections and statistics ----------------------------------------------------------------

void zoru3DViewerImpl::AddObjectCollection(const Z3DVObjectCollection& collection,
                                           const math::Mat4* matrix) {
    std::vector<Object_*> objects;
    for (std::uint32_t i = 0; i < collection.Count(); ++i) {
        objects.push_back(collection.Item(i));
    }
    AddObjects(objects.data(), static_cast<std::uint32_t>(objects.size()), matrix);
}

void zoru3DViewerImpl::GetObjects(Z3DVObjectCollection& collection) const {
    if (context_ == nullptr) {
        return;
    }
    for (const zvhObjectWrapper& object : context_->objects) {
        collection.Add(object.GetHandleAddRef());
    }
}

void zoru3DViewerImpl::AccumulateModelCounts(std::uint64_t* counter) const {
    if (context_ == nullptr || counter == nullptr) {
        return;
    }
    for (const zvhObjectWrapper& object : context_->objects) {
        Model_* model = nullptr;
        if (base::Failed(ZVGetObjectModel(object.Get(), &model)) || model == nullptr) {
            continue;
        }
        ModelInfo info;
        if (base::Succeeded(ZVGetModelInfo(model, &info, nullptr))) {
            // A progressive model counts the faces of its detail level, any other its faces.
            const std::uint32_t faces = info.progressive != 0 ? info.detail[2] : info.faces;
            *counter += 2ull * faces;
        }
        ZVReleaseModel(&model);
    }
}

// --- Files -------------------------------------------------------------------------------------

bool zoru3DViewerImpl::LoadObject(const char* path, const math::Mat4* placement) {
    if (path == nullptr || context_ == nullptr) {
        return false;
    }
    zvhModelWrapper model;
    if (base::Succeeded(ZVLoadModel(path, model.GetAddress())) && model.IsValid()) {
        zvhObjectWrapper object(model.Get(), placement);
        if (!object.IsValid()) {
            return false;
        }
        Object_* raw = object.Get();
        AddObjects(&raw, 1, nullptr);
        animationClockStart_ = base::NowMs();
        return true;
    }
    const P3DEntries* p3d = GetP3DEntries();
    if (!HasIdentifiers() || p3d == nullptr || p3d->loadObjectsFromFile == nullptr) {
        return false;
    }
    std::vector<zvhObjectWrapper> loaded;
    if (!p3d->loadObjectsFromFile(path, identifiers_, &loaded)) {
        return false;
    }
    if (context_->partListReceiver != nullptr) {
        DeliverHostData(loaded, *context_->partListReceiver);
    }
    std::vector<Object_*> raw;
    for (const zvhObjectWrapper& object : loaded) {
        raw.push_back(object.Get());
    }
    AddObjects(raw.data(), static_cast<std::uint32_t>(raw.size()), nullptr);
    animationClockStart_ = base::NowMs();
    return true;
}

void zoru3DViewerImpl::AddIdentifiers(std::span<const base::Guid> identifiers) {
    for (const base::Guid& id : identifiers) {
        if (std::find(identifiers_.begin(), identifiers_.end(), id) == identifiers_.end()) {
            identifiers_.push_back(id);
        }
    }
}

bool zoru3DViewerImpl::SaveToFile(ViewerContext* context, const std::string& path) {
    ViewerContext* source = context != nullptr ? context : context_;
    const P3DEntries* p3d = GetP3DEntries();
    if (source == nullptr || p3d == nullptr || p3d->writeObjects == nullptr) {
        return false;
    }
    std::vector<Object_*> objects;
    for (const zvhObjectWrapper& object : source->objects) {
        objects.push_back(object.Get());
    }
    std::vector<std::uint8_t> buffer;
    const base::Guid type = identifiers_.empty() ? base::Guid{} : identifiers_.front();
    return p3d->writeObjects(objects, type, &buffer) && base::WriteFileAtomically(path, buffer);
}

void zoru3DViewerImpl::SetPartListReceiver(Z3DVPartListReceiver* receiver) {
    if (context_ != nullptr) {
        context_->partListReceiver = receiver;
    }
}

// --- Background --------------------------------------------------------------------------------

void zoru3DViewerImpl::ReleaseBackground(ViewerContext& context) {
    ZVReleaseBackground(&context.background);
    ZVFreeBackgroundDesc(&context.backgroundSettings);
}

void zoru3DViewerImpl::RebuildBackground() {
    if (context_ == nullptr) {
        return;
    }
    context_->backgroundReady = true;
    ZVReleaseBackground(&context_->background);
    if (context_->backgroundFlag && context_->backgroundSettings != nullptr) {
        ZVCreateBackground(context_->backgroundSettings, &context_->background);
    } else if (g_defaultBackgroundRule != nullptr && g_defaultBackgroundRule()) {
        // The default gradient: the settings' own defaults are its four colours.
        BackgroundSettings gradient;
        gradient.kind = 1;
        ZVCreateBackground(&gradient, &context_->background);
    }
}

void zoru3DViewerImpl::SetBackgroundSettings(bool on, const BackgroundSettings* settings) {
    if (context_ == nullptr) {
        return;
    }
    context_->transparentBackground = false;
    if (settings != nullptr) {
        BackgroundSettings* copy = nullptr;
        if (base::Succeeded(ZVCopyBackgroundSettings(settings, &copy))) {
            ZVFreeBackgroundDesc(&context_->backgroundSettings);
            context_->backgroundSettings = copy;
        }
    }
    context_->backgroundFlag = on;
    RebuildBackground();
    Redraw();
}

void zoru3DViewerImpl::UpdateTransparentBackground() {
    const ui::Rect rect = WindowRect();
    if (context_ == nullptr || rect.Width() <= 0 || rect.Height() <= 0) {
        return;
    }
    context_->transparentBackground = true;
    QImage picture(rect.Width(), rect.Height(), QImage::Format_ARGB32);
    picture.fill(0xFF000000);
    ui::Window* parent = Parent();
    if (parent != nullptr) {
        const bool container = parent->Send(ui::RegisterMessage("wmZFDC_IsDialogContainer")) != 0;
        const bool dialog = (Style() & ui::kStyleChild) != 0 &&
                            parent->Send(ui::RegisterMessage("ZF_WM_ISDIALOGIMPL")) != 0;
        if (container || dialog) {
            // The parent paints what lies under the viewer's rectangle, given in global
            // coordinates, from the painter's origin on.
            QPainter painter(&picture);
            ui::Rect screen = rect;
            parent->Send(ui::RegisterMessage("ZF_WM_DRAW_CHILD_BACKGROUND"),
                         reinterpret_cast<ui::WParam>(&painter),
                         reinterpret_cast<ui::LParam>(&screen));
        }
    }
    image::Bitmap bitmap(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        std::memcpy(&bitmap.at(0, y), picture.constScanLine(y),
                    static_cast<std::size_t>(picture.width()) * 4);
    }
    TextureLoadParams params;
    params.width = static_cast<std::uint32_t>(bitmap.width);
    params.height = static_cast<std::uint32_t>(bitmap.height);
    params.mipLevels = 1;
    params.format = static_cast<std::uint32_t>(gfx::Format::R8G8B8);
    params.filter = kLoadFilterTriangle;
    params.mipFilter = kLoadFilterTriangle;
    params.colourKey = kLoadKeyOpaqueBlack;
    zvhTextureWrapper texture;
    if (base::Failed(ZVCreateTextureFromBitmap(&bitmap, &params, texture.GetAddress(), nullptr))) {
        return;
    }
    BackgroundSettings settings;
    settings.kind = kTexturedBackground;
    settings.colour1 = kTransparentBackgroundColour;
    settings.images.push_back(texture.Get());  // the copy below takes its own reference
    BackgroundSettings* copy = nullptr;
    if (base::Failed(ZVCopyBackgroundSettings(&settings, &copy))) {
        return;
    }
    ZVFreeBackgroundDesc(&context_->backgroundSettings);
    context_->backgroundSettings = copy;
    context_->backgroundFlag = true;
    RebuildBackground();
    Redraw();
}

}  // namespace zoruvis
