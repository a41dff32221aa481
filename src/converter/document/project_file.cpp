#include "converter/document/project_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <iterator>

#include "converter/document/container_export.h"
#include "engine/resources/background_blob.h"
#include "engine/resources/colour_words.h"
#include "engine/zv_api.h"
#include "persistence/loader.h"
#include "persistence/saver.h"
#include "persistence/storage.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/base/text_encoding.h"
#include "platform/image/codec.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

// The chunks of a project, in the order they are written.
// Backdrops and pictures each have a chunk of their own, numbered from their first id.
constexpr std::uint32_t kMaxListedChunks = 0x10000;

enum ProjectChunk : std::uint32_t {
    kChunkScene = 0x1001,
    kChunkCamera = 0x1002,
    kChunkSettings = 0x1003,
    kChunkViewpoints = 0x1004,
    kChunkBackDropCount = 0x1005,
    kChunkPictureCount = 0x1006,
    kChunkLamps = 0x1007,
    kChunkBackground = 0x1008,
    kChunkLayers = 0x1009,
    kChunkReferenceStrings = 0x100A,
    kChunkReferenceMaterials = 0x100B,
    kChunkFirstBackDrop = 0x10000,
    kChunkFirstPicture = 0x20000,
};
constexpr std::uint32_t kSettingsVersion = 1;
constexpr std::uint32_t kCameraRecordSize = 64;
constexpr std::uint32_t kBackgroundVersion = 1;
// A lamp takes its group mask and its light's length at the least.
constexpr std::size_t kLampHeadSize = 8;
// An image takes its length at the least.
constexpr std::size_t kImageHeadSize = 4;
constexpr std::uint32_t kLayersVersion = 1;
// A layer's fixed part; a later, longer one is read up to this size.
constexpr std::uint32_t kLayerRecordSize = 90;

void WriteCamera(base::ByteWriter& out, const CameraRecord& camera) {
    for (const math::Vec3& v : {camera.eye, camera.target, camera.up}) {
        out.F32(v.x);
        out.F32(v.y);
        out.F32(v.z);
    }
    for (float w : camera.window) {
        out.F32(w);
    }
    out.F32(camera.nearPlane);
    out.F32(camera.farPlane);
    out.U32(camera.flags);
}

// A stored camera the view can look through: finite values, a window of some width and height
// and a depth range. A damaged one is passed over, and the view fits itself to the scene.
bool IsUsableCamera(const CameraRecord& camera) {
    const float values[] = {camera.eye.x,     camera.eye.y,     camera.eye.z,     camera.target.x,
                            camera.target.y,  camera.target.z,  camera.up.x,      camera.up.y,
                            camera.up.z,      camera.window[0], camera.window[1], camera.window[2],
                            camera.window[3], camera.nearPlane, camera.farPlane};
    if (!std::all_of(std::begin(values), std::end(values),
                     [](float v) { return std::isfinite(v); })) {
        return false;
    }
    const bool hasUp = camera.up.x != 0 || camera.up.y != 0 || camera.up.z != 0;
    return camera.IsValid() && hasUp && camera.window[0] != camera.window[1] &&
           camera.window[2] != camera.window[3] && camera.farPlane > camera.nearPlane;
}

CameraRecord ReadCamera(base::ByteReader& in) {
    CameraRecord camera;
    for (math::Vec3* v : {&camera.eye, &camera.target, &camera.up}) {
        v->x = in.F32();
        v->y = in.F32();
        v->z = in.F32();
    }
    for (float& w : camera.window) {
        w = in.F32();
    }
    camera.nearPlane = in.F32();
    camera.farPlane = in.F32();
    camera.flags = in.U32();
    return camera;
}

std::vector<std::uint8_t> SettingsChunk(const ProjectContents& contents) {
    base::ByteWriter out;
    out.U32(kSettingsVersion);
    out.F32(contents.brightness);
    out.U32(contents.sceneOptionWord);
    const SceneSettings& s = contents.sceneSettings;
    out.U32(s.lightMode);
    out.U32(s.shadowsOn);
    out.U32(s.reflectionsOn);
    out.I32(s.softShadows);
    for (std::uint32_t word : s.reserved) {
        out.U32(word);
    }
    return out.Take();
}

void ReadSettings(std::span<const std::uint8_t> bytes, ProjectContents& contents) {
    base::ByteReader in(bytes);
    if (in.U32() != kSettingsVersion) {
        return;
    }
    ProjectContents read;
    read.brightness = in.F32();
    read.sceneOptionWord = in.U32();
    SceneSettings& s = read.sceneSettings;
    s.lightMode = in.U32();
    s.shadowsOn = in.U32();
    s.reflectionsOn = in.U32();
    s.softShadows = in.I32();
    for (std::uint32_t& word : s.reserved) {
        word = in.U32();
    }
    if (in.ok()) {
        contents.brightness = read.brightness;
        contents.sceneOptionWord = read.sceneOptionWord;
        contents.sceneSettings = read.sceneSettings;
    }
}

std::vector<std::uint8_t> ViewpointsChunk(const std::vector<Viewpoint>& viewpoints) {
    base::ByteWriter out;
    out.U32(static_cast<std::uint32_t>(viewpoints.size()));
    for (const Viewpoint& viewpoint : viewpoints) {
        WriteCamera(out, viewpoint.camera);
        const std::string name = base::EncodeStoredText(viewpoint.name);
        out.U32(static_cast<std::uint32_t>(name.size()));
        out.Bytes(name.data(), name.size());
    }
    return out.Take();
}

std::vector<Viewpoint> ReadViewpoints(std::span<const std::uint8_t> bytes) {
    base::ByteReader in(bytes);
    const std::uint32_t count = in.U32();
    // Each viewpoint takes its camera and a name length at the least.
    if (!in.CanRead(count, kCameraRecordSize + 4)) {
        return {};
    }
    std::vector<Viewpoint> viewpoints;
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        Viewpoint viewpoint;
        viewpoint.camera = ReadCamera(in);
        const std::uint32_t length = in.U32();
        const auto name = in.Bytes(length);
        if (!in.ok()) {
            return {};
        }
        if (!IsUsableCamera(viewpoint.camera)) {
            continue;
        }
        viewpoint.name = base::DecodeStoredText(
            std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
        viewpoints.push_back(std::move(viewpoint));
    }
    return viewpoints;
}

std::vector<std::uint8_t> LampsChunk(const std::vector<ProjectLamp>& lamps) {
    base::ByteWriter out;
    out.U32(static_cast<std::uint32_t>(lamps.size()));
    for (const ProjectLamp& lamp : lamps) {
        std::uint8_t* blob = nullptr;
        std::uint32_t size = 0;
        ZVSaveLightToBlob(lamp.light.Get(), &blob, &size);
        out.U32(lamp.groups);
        out.U32(size);
        if (blob != nullptr) {
            out.Bytes(blob, size);
        }
        ZVFreeBlob(&blob);
    }
    return out.Take();
}

void WriteVec3(base::ByteWriter& out, math::Vec3 v) {
    out.F32(v.x);
    out.F32(v.y);
    out.F32(v.z);
}

math::Vec3 ReadVec3(base::ByteReader& in) {
    math::Vec3 v;
    v.x = in.F32();
    v.y = in.F32();
    v.z = in.F32();
    return v;
}

// The bytes of a layer's flags, in their stored order.
auto LayerFlags(ImageLayerRecord& layer) {
    return std::array<std::uint8_t*, 9>{
        &layer.units,          &layer.option1308,  &layer.pinned,
        &layer.keepSize,       &layer.keepAspect,  &layer.rightAnchored,
        &layer.bottomAnchored, &layer.colourKeyOn, &layer.visible};
}

void WriteLayer(base::ByteWriter& out, ImageLayerRecord layer, bool inFront) {
    out.U32(kLayerRecordSize);
    out.U8(inFront ? 1 : 0);
    for (float value : {layer.left, layer.right, layer.top, layer.bottom, layer.needleLength}) {
        out.F32(value);
    }
    WriteVec3(out, layer.needleDirection);
    WriteVec3(out, layer.fixedPoint);
    for (float value :
         {layer.needleX, layer.needleY, layer.keptWidth, layer.keptHeight, layer.needleStep}) {
        out.F32(value);
    }
    out.U32(layer.keyColour);
    for (std::uint32_t tolerance : layer.keyTolerance) {
        out.U32(tolerance);
    }
    for (std::uint8_t* flag : LayerFlags(layer)) {
        out.U8(*flag);
    }
    const std::string name = base::EncodeStoredText(layer.path);
    out.U32(static_cast<std::uint32_t>(name.size()));
    out.Bytes(name.data(), name.size());
}

std::vector<std::uint8_t> LayersChunk(const ProjectContents& contents) {
    base::ByteWriter out;
    out.U32(kLayersVersion);
    out.U32(static_cast<std::uint32_t>(contents.backLayers.size() + contents.frontLayers.size()));
    for (const ImageLayerRecord& layer : contents.backLayers) {
        WriteLayer(out, layer, false);
    }
    for (const ImageLayerRecord& layer : contents.frontLayers) {
        WriteLayer(out, layer, true);
    }
    return out.Take();
}

// Nothing for a damaged list: the lamps then come from the scene's objects.
std::optional<std::vector<ProjectLamp>> ReadLamps(std::span<const std::uint8_t> bytes) {
    base::ByteReader in(bytes);
    const std::uint32_t count = in.U32();
    if (!in.CanRead(count, kLampHeadSize)) {
        return std::nullopt;
    }
    std::vector<ProjectLamp> lamps;
    for (std::uint32_t i = 0; i < count; ++i) {
        ProjectLamp lamp;
        lamp.groups = in.U32();
        const std::uint32_t size = in.U32();
        const auto blob = in.Bytes(size);
        if (!in.ok() || ZVCreateLightFromBlob(blob.data(), size, lamp.light.GetAddress(),
                                              nullptr) != base::kOk) {
            return std::nullopt;
        }
        lamps.push_back(std::move(lamp));
    }
    return lamps;
}

// An image as the bytes of a PNG file; none for an empty slot or a texture without pixels.
void WriteImage(base::ByteWriter& out, Texture_* texture) {
    image::Bitmap pixels;
    std::vector<std::uint8_t> file;
    if (texture != nullptr && ZVGetTextureImage(texture, &pixels) == base::kOk) {
        if (auto encoded = image::Encode(pixels, image::ImageFormat::Png)) {
            file = std::move(*encoded);
        }
    }
    out.U32(static_cast<std::uint32_t>(file.size()));
    out.Bytes(file);
}

// False when the bytes run out; an image that does not decode leaves its slot empty.
bool ReadImage(base::ByteReader& in, Texture_** texture) {
    const std::uint32_t size = in.U32();
    const auto file = in.Bytes(size);
    if (!in.ok()) {
        return false;
    }
    if (size != 0 &&
        ZVCreateTextureFromMemory(file.data(), size, nullptr, texture, nullptr) != base::kOk) {
        *texture = nullptr;
    }
    return true;
}

std::vector<std::uint8_t> BackgroundChunk(const BackgroundSettings& b) {
    base::ByteWriter out;
    out.U32(kBackgroundVersion);
    out.U32(b.kind);
    for (const ColourF* colour : {&b.colour1, &b.colour2, &b.colour3, &b.colour4}) {
        WriteColour(out, *colour);
    }
    for (float v : {b.heightFactor, b.rotationAngle, b.angle, b.verticalFieldOfView}) {
        out.F32(v);
    }
    out.U8(b.cropped);
    out.U8(b.fieldOfViewFit);
    for (float v : b.cropRectangle) {
        out.F32(v);
    }
    out.U32(b.wordH);
    out.U32(b.wordI);
    out.U8(b.stretched);
    out.U32(b.wordJ);
    out.U32(b.wordK);
    WriteImage(out, b.mainTexture);
    out.U32(static_cast<std::uint32_t>(b.images.size()));
    for (Texture_* texture : b.images) {
        WriteImage(out, texture);
    }
    return out.Take();
}

std::shared_ptr<BackgroundSettings> ReadBackground(std::span<const std::uint8_t> bytes) {
    base::ByteReader in(bytes);
    if (in.U32() != kBackgroundVersion) {
        return nullptr;
    }
    // The settings own what they read from here on, so a damaged tail releases it.
    auto shared = ShareBackground(BackgroundSettings{});
    BackgroundSettings& b = *shared;
    b.kind = in.U32();
    for (ColourF* colour : {&b.colour1, &b.colour2, &b.colour3, &b.colour4}) {
        *colour = ReadColour(in);
    }
    for (float* v : {&b.heightFactor, &b.rotationAngle, &b.angle, &b.verticalFieldOfView}) {
        *v = in.F32();
    }
    b.cropped = in.U8();
    b.fieldOfViewFit = in.U8();
    for (float& v : b.cropRectangle) {
        v = in.F32();
    }
    b.wordH = in.U32();
    b.wordI = in.U32();
    b.stretched = in.U8();
    b.wordJ = in.U32();
    b.wordK = in.U32();
    if (!ReadImage(in, &b.mainTexture)) {
        return nullptr;
    }
    const std::uint32_t count = in.U32();
    if (!in.CanRead(count, kImageHeadSize)) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        Texture_* texture = nullptr;
        if (!ReadImage(in, &texture)) {
            return nullptr;
        }
        b.images.push_back(texture);
    }
    return in.ok() ? shared : nullptr;
}

// One stored layer; false when it does not fit the bytes left.
bool ReadLayer(base::ByteReader& in, ImageLayerRecord& layer, bool* inFront) {
    const std::uint32_t size = in.U32();
    if (!in.ok() || size < kLayerRecordSize || !in.CanRead(size, 1)) {
        return false;
    }
    base::ByteReader record(in.Bytes(size));
    *inFront = record.U8() != 0;
    for (float* value :
         {&layer.left, &layer.right, &layer.top, &layer.bottom, &layer.needleLength}) {
        *value = record.F32();
    }
    layer.needleDirection = ReadVec3(record);
    layer.fixedPoint = ReadVec3(record);
    for (float* value :
         {&layer.needleX, &layer.needleY, &layer.keptWidth, &layer.keptHeight, &layer.needleStep}) {
        *value = record.F32();
    }
    layer.keyColour = record.U32();
    for (std::uint32_t& tolerance : layer.keyTolerance) {
        tolerance = record.U32();
    }
    for (std::uint8_t* flag : LayerFlags(layer)) {
        *flag = record.U8();
    }
    const std::uint32_t length = in.U32();
    const auto name = in.Bytes(length);
    if (!record.ok() || !in.ok()) {
        return false;
    }
    layer.path = base::DecodeStoredText(
        std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
    return true;
}

// The layers that the bytes hold; a layer that does not fit ends the list.
void ReadLayers(std::span<const std::uint8_t> bytes, ProjectContents& contents) {
    base::ByteReader in(bytes);
    if (in.U32() != kLayersVersion) {
        return;
    }
    // Nothing is made ahead of the count: each layer read takes its bytes, so a count that
    // promises more than the chunk holds ends where the bytes do.
    const std::uint32_t count = in.U32();
    for (std::uint32_t i = 0; i < count; ++i) {
        ImageLayerRecord layer;
        bool inFront = false;
        if (!ReadLayer(in, layer, &inFront)) {
            return;
        }
        (inFront ? contents.frontLayers : contents.backLayers).push_back(std::move(layer));
    }
}

bool Fail(std::string* error, std::uint32_t text, const std::filesystem::path& path,
          const std::string& reason) {
    if (error != nullptr) {
        *error = base::Format(ui::LoadString(text), path.string(), reason);
    }
    return false;
}

// A count chunk: one u32.
std::vector<std::uint8_t> CountChunk(std::size_t count) {
    base::ByteWriter out;
    out.U32(static_cast<std::uint32_t>(count));
    return out.Take();
}

std::uint32_t ReadCount(persistence::CzoLoader& loader, std::uint32_t id) {
    const auto chunk = loader.ReadChunk(id);
    if (!chunk) {
        return 0;
    }
    base::ByteReader in(*chunk);
    const std::uint32_t count = in.U32();
    return in.ok() ? std::min(count, kMaxListedChunks) : 0;
}

}  // namespace

const base::Guid& ProjectTypeGuid() {
    static const base::Guid guid = *base::Guid::Parse("{FEA01123-9950-48EF-9A0A-971FE14CF4E1}");
    return guid;
}

bool WriteProjectFile(const std::filesystem::path& path, const ProjectContents& contents,
                      std::string* error) {
    persistence::CzoFullSaver file(path, &ProjectTypeGuid());
    persistence::CzoSaver* saver = file.saver();
    if (saver == nullptr || contents.scene.empty()) {
        return Fail(error, res::str::ConvProjectWriteFailed, path,
                    saver == nullptr ? file.error() : "the scene holds nothing to write");
    }
    bool ok = saver->AddChunk(kChunkScene, contents.scene);
    if (contents.camera) {
        base::ByteWriter camera;
        WriteCamera(camera, *contents.camera);
        ok = ok && saver->AddChunk(kChunkCamera, camera.bytes());
    }
    ok = ok && saver->AddChunk(kChunkSettings, SettingsChunk(contents));
    ok = ok && saver->AddChunk(kChunkViewpoints, ViewpointsChunk(contents.viewpoints));
    if (contents.backdrops.size() > kMaxListedChunks ||
        contents.pictures.size() > kMaxListedChunks) {
        return Fail(error, res::str::ConvProjectWriteFailed, path,
                    "it holds more backdrops or pictures than a project can list");
    }
    ok = ok && saver->AddChunk(kChunkBackDropCount, CountChunk(contents.backdrops.size()));
    for (std::size_t i = 0; i < contents.backdrops.size(); ++i) {
        ok = ok && saver->AddChunk(kChunkFirstBackDrop + static_cast<std::uint32_t>(i),
                                   contents.backdrops[i]);
    }
    if (contents.references) {
        ok = ok && saver->AddChunk(kChunkReferenceStrings, contents.references->StringsChunk());
        if (auto materials = contents.references->MaterialsChunk()) {
            ok = ok && saver->AddChunk(kChunkReferenceMaterials, *materials);
        }
    }
    ok = ok && saver->AddChunk(kChunkPictureCount, CountChunk(contents.pictures.size()));
    for (std::size_t i = 0; i < contents.pictures.size(); ++i) {
        base::ByteWriter picture;
        const std::string name = base::EncodeStoredText(contents.pictures[i].first);
        picture.U32(static_cast<std::uint32_t>(name.size()));
        picture.Bytes(name.data(), name.size());
        picture.Bytes(contents.pictures[i].second);
        ok = ok &&
             saver->AddChunk(kChunkFirstPicture + static_cast<std::uint32_t>(i), picture.bytes());
    }
    if (contents.lamps) {
        ok = ok && saver->AddChunk(kChunkLamps, LampsChunk(*contents.lamps));
    }
    if (contents.background != nullptr) {
        ok = ok && saver->AddChunk(kChunkBackground, BackgroundChunk(*contents.background));
    }
    ok = ok && saver->AddChunk(kChunkLayers, LayersChunk(contents));
    if (!ok || !file.WriteFile()) {
        const std::string why = file.error();
        return Fail(error, res::str::ConvProjectWriteFailed, path,
                    why.empty() ? "its content could not be put together" : why);
    }
    return true;
}

bool ReadProjectFile(const std::filesystem::path& path, ProjectContents& contents,
                     std::string* error) {
    if (auto unreadable = base::FileUnreadableReason(path)) {
        return Fail(error, res::str::ConvOpenFailed, path, *unreadable);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(error, res::str::ConvOpenFailed, path, base::DescribeFileError(errno));
    }
    persistence::CzoStorageFile storage(fd, true);
    persistence::CzoLoader loader(
        storage, [](const base::Guid& type) { return type == ProjectTypeGuid(); },
        path.filename().string());
    if (!loader.Load()) {
        return Fail(error, res::str::ConvOpenFailed, path,
                    "it is not a renderer project, or its header or chunk list is damaged");
    }
    ProjectContents read;
    auto scene = loader.ReadChunk(kChunkScene);
    if (!scene || scene->empty()) {
        return Fail(error, res::str::ConvOpenFailed, path, "the chunk of its scene is damaged");
    }
    read.scene = std::move(*scene);
    if (auto camera = loader.ReadChunk(kChunkCamera)) {
        base::ByteReader in(*camera);
        const CameraRecord record = ReadCamera(in);
        if (in.ok() && IsUsableCamera(record)) {
            read.camera = record;
        }
    }
    if (auto settings = loader.ReadChunk(kChunkSettings)) {
        ReadSettings(*settings, read);
    }
    if (auto viewpoints = loader.ReadChunk(kChunkViewpoints)) {
        read.viewpoints = ReadViewpoints(*viewpoints);
    }
    // A damaged backdrop or picture is passed over alone.
    const std::uint32_t backdrops = ReadCount(loader, kChunkBackDropCount);
    for (std::uint32_t i = 0; i < backdrops; ++i) {
        if (auto blob = loader.ReadChunk(kChunkFirstBackDrop + i)) {
            read.backdrops.push_back(std::move(*blob));
        }
    }
    // A damaged table leaves its names empty and its materials absent.
    if (auto strings = loader.ReadChunk(kChunkReferenceStrings)) {
        ProjectReferences& references = read.references.emplace();
        references.ReadStrings(*strings);
        if (auto materials = loader.ReadChunk(kChunkReferenceMaterials)) {
            references.ReadMaterials(*materials);
        }
    }
    const std::uint32_t pictures = ReadCount(loader, kChunkPictureCount);
    for (std::uint32_t i = 0; i < pictures; ++i) {
        auto chunk = loader.ReadChunk(kChunkFirstPicture + i);
        if (!chunk) {
            continue;
        }
        base::ByteReader in(*chunk);
        const std::uint32_t length = in.U32();
        if (!in.ok() || length > chunk->size() - 4) {
            continue;
        }
        std::string name = base::DecodeStoredText(
            std::string_view(reinterpret_cast<const char*>(chunk->data()) + 4, length));
        read.pictures.emplace_back(
            std::move(name), std::vector<std::uint8_t>(chunk->begin() + 4 + length, chunk->end()));
    }
    if (auto lamps = loader.ReadChunk(kChunkLamps)) {
        read.lamps = ReadLamps(*lamps);
    }
    if (auto background = loader.ReadChunk(kChunkBackground)) {
        read.background = ReadBackground(*background);
    }
    if (auto layers = loader.ReadChunk(kChunkLayers)) {
        ReadLayers(*layers, read);
    }
    contents = std::move(read);
    return true;
}

}  // namespace converter
