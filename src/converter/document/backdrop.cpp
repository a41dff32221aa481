#include "converter/document/backdrop.h"

#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "converter/document/document.h"
#include "converter/player/pick_record.h"
#include "engine/geometry/model_constructor.h"
#include "engine/resources/material_desc.h"
#include "platform/base/text_encoding.h"
#include "platform/math/vector.h"

namespace converter {

namespace {

constexpr std::uint32_t kTransparentWhite = 0x01FFFFFF;
constexpr std::uint32_t kBorderAddress = 4;
constexpr std::uint32_t kDefaultBorder = 0xFE000000;
constexpr float kHalfPi = 1.5707964f;
constexpr char kReadError[] = "<<Error reading string>>";

std::uint32_t Channel(std::uint32_t colour, int shift) {
    return (colour >> shift) & 0xFFu;
}

}  // namespace

KeyedTexture PrepareKeyedImage(bool forceOpaque, const std::string& name, QImage& image,
                               bool colourKeyOn, bool useImageAlpha, float alphaThreshold,
                               std::uint32_t keyColour, std::uint32_t keyTolerance) {
    KeyedTexture result;
    if (image.isNull()) {
        return result;
    }
    if (image.format() != QImage::Format_ARGB32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
    }
    // The threshold as a byte: 1.0 gives 256, of which the byte keeps 0.
    const auto thresholdByte = static_cast<std::uint8_t>(static_cast<int>(alphaThreshold * 256));
    float lower[3] = {};
    float upper[3] = {};
    if (colourKeyOn) {
        for (int c = 0; c < 3; ++c) {
            const int key = static_cast<int>(Channel(keyColour, c * 8));
            const int tolerance = static_cast<int>(Channel(keyTolerance, c * 8));
            lower[c] = static_cast<float>(key - tolerance) / 255.0f;
            upper[c] = static_cast<float>(key + tolerance) / 255.0f;
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            std::uint32_t& pixel = row[x];
            const std::uint32_t alpha = pixel >> 24;
            bool keyed = false;
            if (colourKeyOn) {
                bool matches = true;
                for (int c = 0; c < 3; ++c) {
                    const float v = static_cast<float>(Channel(pixel, c * 8)) / 255.0f;
                    matches = matches && lower[c] <= v && v <= upper[c];
                }
                const bool eligible = !useImageAlpha || alpha == 255;
                if (matches && eligible) {
                    pixel = forceOpaque ? kTransparentWhite : (pixel & 0x00FFFFFFu);
                    keyed = true;
                } else if (eligible && forceOpaque) {
                    pixel |= 0xFF000000u;
                }
            }
            if (alpha <= thresholdByte) {
                result.hasTransparency = true;
                keyed = keyed || useImageAlpha;
            }
            if (forceOpaque) {
                pixel = keyed ? kTransparentWhite : (pixel | 0xFF000000u);
            }
        }
    }
    TextureLoadParams options;
    options.format = static_cast<std::uint32_t>(gfx::Format::A8R8G8B8);
    options.filter = kLoadFilterTriangle;
    options.mipFilter = kLoadFilterTriangle;
    options.colourKey = kTransparentWhite;  // the keyed pixels made above
    ZVCreateTextureFromPixels(image.constBits(), nullptr, static_cast<std::uint32_t>(image.width()),
                              static_cast<std::uint32_t>(image.height()),
                              forceOpaque ? &options : nullptr, result.texture.GetAddress(),
                              name.c_str());
    return result;
}

// --- The backdrop ------------------------------------------------------------------------------

CBackDrop::CBackDrop(float scale) {
    placement_.width *= scale;
    placement_.height *= scale;
}

CBackDrop::CBackDrop(const BackDropPlacement* placement) {
    if (placement != nullptr) {
        std::memcpy(&placement_, placement, sizeof placement_);
    }
}

void CBackDrop::LoadImage(Ck4vConvDoc& document, const std::string& name) {
    texture_.Release();
    image_ = QImage();
    // A picture that cannot be read now keeps its name, so that the backdrop finds it again
    // once the file is back and a project saved meanwhile does not lose it.
    fileName_ = name;
    QImage loaded = document.LoadTextureBitmap(name);
    if (!loaded.isNull()) {
        image_ = std::move(loaded);
        UpdateTexture();
    }
    if (material_.IsValid()) {
        ZVSetMaterialTexture(material_.Get(), 0, texture_.Get());
    }
}

void CBackDrop::UpdateTexture() {
    texture_.Release();
    KeyedTexture keyed = PrepareKeyedImage(true, fileName_, image_, placement_.colourKeyOn != 0,
                                           placement_.useImageAlpha != 0, placement_.alphaThreshold,
                                           placement_.keyColour, placement_.keyTolerance);
    texture_ = std::move(keyed.texture);
    hasTransparency_ = keyed.hasTransparency;
}

void CBackDrop::SetPosition(float x, float y, float z) {
    placement_.x = x;
    placement_.y = y;
    placement_.z = z;
}

std::string CBackDrop::GetFileTitle() const {
    const std::size_t slash = fileName_.find_last_of("\\/");
    return slash == std::string::npos ? fileName_ : fileName_.substr(slash + 1);
}

std::vector<std::uint8_t> CBackDrop::SaveToBuffer(BackDropReferenceCollector* collector) {
    placement_.materialReference =
        material_.IsValid() && collector != nullptr ? collector->MaterialId(material_.Get()) : 0;
    std::vector<std::uint8_t> blob(sizeof placement_);
    std::memcpy(blob.data(), &placement_, sizeof placement_);
    const auto appendU32 = [&](std::uint32_t value) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        blob.insert(blob.end(), bytes, bytes + 4);
    };
    if (collector != nullptr) {
        appendU32(collector->StringId(fileName_));
    } else {
        const std::string stored = base::EncodeStoredText(fileName_);
        appendU32(static_cast<std::uint32_t>(stored.size() + 1));
        blob.insert(blob.end(), stored.begin(), stored.end());
        blob.push_back(0);
    }
    return blob;
}

std::string ReadBlobString(BackDropReferenceResolver* resolver, std::span<const std::uint8_t> blob,
                           std::size_t& position) {
    const std::size_t remaining = position <= blob.size() ? blob.size() - position : 0;
    if (remaining < 4) {
        return kReadError;
    }
    std::uint32_t value = 0;
    std::memcpy(&value, blob.data() + position, 4);
    position += 4;
    if (resolver != nullptr) {
        return resolver->Text(value);
    }
    if (remaining < static_cast<std::size_t>(value) + 4) {
        return kReadError;
    }
    const auto* start = reinterpret_cast<const char*>(blob.data() + position);
    const std::string text = base::DecodeStoredText(std::string_view(start, strnlen(start, value)));
    position += value;
    return text;
}

bool CBackDrop::LoadFromBuffer(Ck4vConvDoc& document, std::span<const std::uint8_t> blob,
                               BackDropReferenceResolver* resolver) {
    material_.Release();
    texture_.Release();
    if (blob.size() < sizeof placement_) {
        return false;
    }
    std::memcpy(&placement_, blob.data(), sizeof placement_);
    std::size_t position = sizeof placement_;
    // A name the blob does not hold whole is no name.
    const std::string name = ReadBlobString(resolver, blob, position);
    LoadImage(document, name == kReadError ? std::string() : name);
    if (resolver != nullptr && placement_.materialReference != 0) {
        material_.Attach(resolver->Material(placement_.materialReference), false);
        if (material_.IsValid()) {
            ZVSetMaterialTexture(material_.Get(), 0, texture_.Get());
        }
    }
    return true;
}

zoruvis::zvhMaterialWrapper CBackDrop::GetMaterial() const {
    if (material_.IsValid()) {
        return material_;
    }
    MaterialDesc desc;
    desc.colours.diffuse = {1, 1, 1, 1};
    desc.colours.ambient = {1, 1, 1, 0};
    desc.alphaTest = true;
    desc.twoSided = true;
    desc.hasBaseTransform = true;
    desc.baseTransform.matrix = math::Mat4::Identity();
    desc.baseTransform.addressU = kBorderAddress;
    desc.baseTransform.addressV = kBorderAddress;
    desc.baseTransform.borderColour = kDefaultBorder;
    zoruvis::zvhMaterialWrapper made;
    if (base::Succeeded(ZVCreateMaterialFromDesc(&desc, made.GetAddress()))) {
        ZVSetMaterialTexture(made.Get(), 0, texture_.Get());
    }
    return made;
}

void CBackDrop::SetMaterial(Material_* material) {
    material_ = zoruvis::zvhMaterialWrapper(material);
    if (material != nullptr) {
        placement_.projected = 0;
        ZVSetMaterialTexture(material, 0, texture_.Get());
    }
}

void CBackDrop::FaceTowards(math::Vec3 cameraP, math::Vec3 cameraQ) {
    placement_.rotationZ = std::atan2(cameraP.y - cameraQ.y, cameraP.x - cameraQ.x) + kHalfPi;
}

void CBackDrop::PlaceAtPick(const PickRecord& pick, math::Vec3 cameraP, math::Vec3 cameraQ) {
    math::Plane plane;
    math::Vec3 p0, p1, p2;
    const bool aligned =
        placement_.alignToSurface != 0 && pick.displayedObject != nullptr &&
        base::Succeeded(ZVGetObjectFace(pick.displayedObject, pick.part, pick.face, &p0, &p1, &p2,
                                        nullptr, nullptr, nullptr, &plane));
    const math::Vec3 normal{plane.a, plane.b, plane.c};
    if (!aligned || math::Length(normal) <= 0) {
        SetPosition(pick.hitPoint.x, pick.hitPoint.y, pick.hitPoint.z);
        FaceTowards(cameraP, cameraQ);
        return;
    }
    const math::Vec3 at = pick.hitPoint + normal * 0.01f;
    SetPosition(at.x, at.y, at.z);
    // The quad's front looks along -y; turned by the same rule as FaceTowards, it looks along
    // the normal: tilted up by the elevation, then round by the azimuth.
    const float azimuth = std::atan2(normal.y, normal.x);
    const float elevation = std::atan2(normal.z, std::hypot(normal.x, normal.y));
    placement_.rotationX = -elevation;
    placement_.rotationZ = azimuth + kHalfPi;
}

BackDropDescription CBackDrop::GetDescription() const {
    BackDropDescription description;
    description.position = {placement_.x, placement_.y, placement_.z};
    description.width = placement_.width;
    description.height = placement_.height;
    if (placement_.keepAspect != 0 && texture_.IsValid()) {
        std::uint32_t w = 0;
        std::uint32_t h = 0;
        if (base::Succeeded(ZVGetTextureSize(texture_.Get(), &w, &h)) && w != 0) {
            description.height = placement_.width * static_cast<float>(h) / static_cast<float>(w);
        }
    }
    if (!IsProjected()) {
        description.material = GetMaterial();
    }
    description.rotationX = placement_.rotationX;
    description.rotationY = placement_.rotationY;
    description.rotationZ = placement_.rotationZ;
    description.billboard = IsBillboard();
    description.projected = IsProjected();
    return description;
}

math::Mat4 CBackDrop::BuildTransform() {
    if (placement_.keepAspect != 0 && texture_.IsValid()) {
        std::uint32_t w = 0;
        std::uint32_t h = 0;
        if (base::Succeeded(ZVGetTextureSize(texture_.Get(), &w, &h)) && w != 0) {
            placement_.height = placement_.width * static_cast<float>(h) / static_cast<float>(w);
        }
    }
    return math::Scaling({placement_.width, 1.0f, placement_.height}) *
           math::RotationY(placement_.rotationY) * math::RotationX(placement_.rotationX) *
           math::RotationZ(placement_.rotationZ) *
           math::Translation({placement_.x, placement_.y, placement_.z});
}

zoruvis::zvhObjectWrapper CBackDrop::CreateObject() {
    const zoruvis::zvhMaterialWrapper material = GetMaterial();
    ModelConstructor_* constructor = nullptr;
    if (base::Failed(ZVCreateModelConstructor(&constructor))) {
        return {};
    }
    ZVSetModelConstructorMaterial(constructor, material.Get());
    const float corners[] = {-0.5f, 0, -0.5f, 0.5f, 0, -0.5f, 0.5f, 0, 0.5f, -0.5f, 0, 0.5f};
    const float uvs[] = {0, 1, 1, 1, 1, 0, 0, 0};
    ZVModelConstructorAddPolygon(constructor, corners, 4, uvs);
    zoruvis::zvhModelWrapper model;
    ZVModelConstructorCreateModel(&constructor, model.GetAddress(), 0);
    if (!model.IsValid()) {
        return {};
    }
    const math::Mat4 placement = BuildTransform();
    return zoruvis::zvhObjectWrapper(model.Get(), &placement);
}

zoruvis::zvhMaterialWrapper ProjectBackground(const BackgroundSettings& background, Object_* object,
                                              std::uint32_t part, std::uint32_t face, View_* view) {
    zoruvis::zvhMaterialWrapper projected;
    Background_* projector = nullptr;
    if (base::Failed(ZVCreateBackground(&background, &projector))) {
        return projected;
    }
    if (base::Failed(ZVCreateProjectedMaterial(object, part, face, 0, view, projector,
                                               projected.GetAddress()))) {
        projected.Release();
    }
    ZVReleaseBackground(&projector);
    return projected;
}

bool CBackDrop::ApplyProjectedMaterial(const BackgroundSettings* background, View_* view,
                                       Object_* object) const {
    if (!IsProjected() || background == nullptr || view == nullptr || object == nullptr) {
        return false;
    }
    const zoruvis::zvhMaterialWrapper projected =
        ProjectBackground(*background, object, 0, 0, view);
    if (!projected.IsValid()) {
        return false;
    }
    ZVSetObjectPartMaterial(object, 0, projected.Get());
    return true;
}

std::unique_ptr<CBackDrop> CreateBackDropAt(Ck4vConvDoc& document, math::Vec3 point,
                                            math::Vec3 cameraP, math::Vec3 cameraQ,
                                            const std::string& name, float extent) {
    float scale = extent * 0.125f;
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.1e", static_cast<double>(scale));
    const float rounded = std::strtof(printed, nullptr);
    if (rounded > 0) {
        scale = rounded;
    }
    auto backdrop = std::make_unique<CBackDrop>(scale);
    backdrop->LoadImage(document, name);
    backdrop->SetPosition(point.x, point.y, point.z);
    backdrop->BuildTransform();
    BackDropPlacement& placement = backdrop->Placement();
    placement.z = point.z + placement.height * 0.5f;
    backdrop->FaceTowards(cameraP, cameraQ);
    return backdrop;
}

}  // namespace converter
