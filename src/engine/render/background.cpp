#include "engine/render/background.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/geometry/model.h"
#include "engine/geometry/object.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "engine/resources/texture_sources.h"
#include "platform/math/matrix.h"

namespace kind = background_kind;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr std::uint32_t kSphereColumns = 32;
constexpr std::uint32_t kSphereRows = 16;  // latitude steps; rows 1 to 15 carry vertices
constexpr std::uint32_t kCylinderSegments = 32;
constexpr std::uint32_t kSkyBoxFaces = 6;
constexpr std::uint32_t kGradientWidth = 256;

// The material of one backdrop piece: unlit-looking (emissive) and seen from both sides.
Material_* MakeBackdropMaterial(Texture_* texture, const ColourF& colour) {
    MaterialColours colours;
    const ColourF base = texture != nullptr ? ColourF{1, 1, 1, 1} : colour;
    colours.diffuse = base;
    colours.ambient = base;
    colours.emissive = base;
    Material_::FullArguments arguments;
    arguments.colours = &colours;
    arguments.baseTexture = texture;
    arguments.twoSided = true;  // two-sided: the backdrop is seen from inside
    return new Material_(arguments);
}

// Appends a quad of four corners (in order) with their texture pairs as one more part.
struct PieceBuilder {
    GeometryArrays& geometry;

    std::uint32_t AddVertex(math::Vec3 position, math::Vec2 uv) {
        geometry.positions.push_back({position, uv});
        return static_cast<std::uint32_t>(geometry.positions.size() - 1);
    }
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        geometry.indices.insert(geometry.indices.end(), {a, b, c});
    }
    void AddQuad(const std::array<math::Vec3, 4>& corners, const std::array<math::Vec2, 4>& uv) {
        std::array<std::uint32_t, 4> index{};
        for (int k = 0; k < 4; ++k) {
            index[k] = AddVertex(corners[k], uv[k]);
        }
        AddTriangle(index[0], index[1], index[2]);
        AddTriangle(index[0], index[2], index[3]);
    }
    // Closes the faces added since `firstFace` into one part of `material` (which is taken over).
    void ClosePart(std::uint32_t firstFace, Material_* material) {
        PartRecord part;
        part.firstFace = firstFace;
        part.faceCount = static_cast<std::uint32_t>(geometry.FaceCount()) - firstFace;
        part.material = material;
        geometry.parts.push_back(part);
    }
    std::uint32_t FaceCount() const { return static_cast<std::uint32_t>(geometry.FaceCount()); }
};

// The gradient's texture runs from the horizon towards each pole: u carries the distance from
// the horizon, v picks the sky row or the ground row (both at texel centres, so nothing wraps).
math::Vec2 GradientUv(float latitude) {
    const float t = 1.0f - std::fabs(latitude) / (kPi / 2);
    const float u = (0.5f + static_cast<float>(kGradientWidth - 1) * t) / kGradientWidth;
    const float v = latitude > 0 ? 0.25f : (latitude < 0 ? 0.75f : 0.5f);
    return {u, v};
}

void BuildSphere(PieceBuilder& builder, Texture_* texture, const ColourF& colour, bool gradient) {
    const std::uint32_t first = builder.FaceCount();
    const std::uint32_t stride = kSphereColumns + 1;
    const std::uint32_t base = static_cast<std::uint32_t>(builder.geometry.positions.size());
    for (std::uint32_t j = 1; j < kSphereRows; ++j) {
        const float latitude = static_cast<float>(j) / kSphereRows * kPi - kPi / 2;
        for (std::uint32_t i = 0; i <= kSphereColumns; ++i) {
            const float longitude = static_cast<float>(i) / kSphereColumns * 2 * kPi;
            const math::Vec3 position{std::cos(latitude) * std::cos(longitude),
                                      std::cos(latitude) * std::sin(longitude), std::sin(latitude)};
            const math::Vec2 uv = gradient ? GradientUv(latitude)
                                           : math::Vec2{1.0f - static_cast<float>(i) * 0.03125f,
                                                        1.0f - static_cast<float>(j) * 0.0625f};
            builder.AddVertex(position, uv);
        }
    }
    for (std::uint32_t row = 0; row + 1 < kSphereRows - 1; ++row) {
        for (std::uint32_t i = 0; i < kSphereColumns; ++i) {
            const std::uint32_t a = base + row * stride + i;
            builder.AddTriangle(a, a + stride + 1, a + 1);
            builder.AddTriangle(a, a + stride, a + stride + 1);
        }
    }
    // Pole caps: one pole vertex per triangle, with u between its two columns.
    const std::uint32_t lastRow = base + (kSphereRows - 2) * stride;
    for (std::uint32_t i = 0; i < kSphereColumns; ++i) {
        const auto& positions = builder.geometry.positions;
        const float u = (positions[base + i].uv.x + positions[base + i + 1].uv.x) / 2;
        const math::Vec2 bottomUv = gradient ? GradientUv(-kPi / 2) : math::Vec2{u, 1.0f};
        const math::Vec2 topUv = gradient ? GradientUv(kPi / 2) : math::Vec2{u, 0.0f};
        const std::uint32_t bottom = builder.AddVertex({0, 0, -1}, bottomUv);
        builder.AddTriangle(bottom, base + i, base + i + 1);
        const std::uint32_t top = builder.AddVertex({0, 0, 1}, topUv);
        builder.AddTriangle(top, lastRow + i + 1, lastRow + i);
    }
    builder.ClosePart(first, MakeBackdropMaterial(texture, colour));
}

float CylinderHalfHeight(const BackgroundSettings& settings) {
    if (settings.angle != 0) {
        return std::tan(settings.angle * 0.5f);
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Texture_* first = settings.images.empty() ? nullptr : settings.images[0];
    if (first == nullptr || first->GetImageSize(&width, &height) < 0) {
        return 1.0f;
    }
    const float w = width == 0 ? 1.0f : static_cast<float>(width);
    return height == 0 ? kPi / w : kPi * static_cast<float>(height) / w;
}

void BuildCylinder(PieceBuilder& builder, const BackgroundSettings& settings, float halfHeight) {
    const std::uint32_t pieces = std::max<std::uint32_t>(1, settings.images.size());
    const std::uint32_t segments = std::max<std::uint32_t>(1, kCylinderSegments / pieces);
    const float step = 2 * kPi / static_cast<float>(pieces * segments);
    for (std::uint32_t piece = 0; piece < pieces; ++piece) {
        const std::uint32_t first = builder.FaceCount();
        for (std::uint32_t k = 0; k < segments; ++k) {
            const float a0 = static_cast<float>(piece * segments + k) * step;
            const float a1 = a0 + step;
            const math::Vec3 r0{std::cos(a0), std::sin(a0), 0};
            const math::Vec3 r1{std::cos(a1), std::sin(a1), 0};
            const float u0 = 1.0f - static_cast<float>(k) / static_cast<float>(segments);
            const float u1 = 1.0f - static_cast<float>(k + 1) / static_cast<float>(segments);
            const math::Vec3 low{0, 0, -halfHeight};
            const math::Vec3 high{0, 0, halfHeight};
            builder.AddQuad({r0 + low, r0 + high, r1 + high, r1 + low},
                            {math::Vec2{u0, 1}, {u0, 0}, {u1, 0}, {u1, 1}});
            const float uMid = (u0 + u1) / 2;
            const std::uint32_t bottomAxis = builder.AddVertex(low, {uMid, 1.0f});
            const std::uint32_t b0 = builder.AddVertex(r0 + low, {u0, 0.95f});
            const std::uint32_t b1 = builder.AddVertex(r1 + low, {u1, 0.95f});
            builder.AddTriangle(bottomAxis, b1, b0);
            const std::uint32_t topAxis = builder.AddVertex(high, {uMid, 0.0f});
            const std::uint32_t t0 = builder.AddVertex(r0 + high, {u0, 0.05f});
            const std::uint32_t t1 = builder.AddVertex(r1 + high, {u1, 0.05f});
            builder.AddTriangle(topAxis, t0, t1);
        }
        Texture_* texture = piece < settings.images.size() ? settings.images[piece] : nullptr;
        builder.ClosePart(first, MakeBackdropMaterial(texture, settings.colour1));
    }
}

// Corners as seen from inside: bottom right, top right, top left, bottom left.
std::array<math::Vec3, 4> FaceCorners(math::Vec3 forward, math::Vec3 up) {
    const math::Vec3 right = math::Cross(forward, up);
    return {forward + right - up, forward + right + up, forward - right + up, forward - right - up};
}

constexpr std::array<math::Vec2, 4> kQuadUv{math::Vec2{1, 1}, {1, 0}, {0, 0}, {0, 1}};

void BuildSkyBox(PieceBuilder& builder, const BackgroundSettings& settings) {
    const std::array<std::pair<math::Vec3, math::Vec3>, kSkyBoxFaces> faces{{
        {{1, 0, 0}, {0, 0, 1}},
        {{-1, 0, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}},
        {{0, -1, 0}, {0, 0, 1}},
        {{0, 0, 1}, {-1, 0, 0}},
        {{0, 0, -1}, {1, 0, 0}},
    }};
    for (std::uint32_t face = 0; face < kSkyBoxFaces; ++face) {
        const std::uint32_t first = builder.FaceCount();
        builder.AddQuad(FaceCorners(faces[face].first, faces[face].second), kQuadUv);
        Texture_* texture = face < settings.images.size() ? settings.images[face] : nullptr;
        builder.ClosePart(first, MakeBackdropMaterial(texture, settings.colour1));
    }
}

void BuildPicture(PieceBuilder& builder, const BackgroundSettings& settings) {
    std::array<math::Vec2, 4> uv = kQuadUv;
    if (settings.kind == kind::kPicture && settings.cropped != 0) {
        const auto& [a, b, c, d] = settings.cropRectangle;
        uv = {math::Vec2{b, d}, {b, c}, {a, c}, {a, d}};
    }
    const std::uint32_t first = builder.FaceCount();
    builder.AddQuad({math::Vec3{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}}, uv);
    Texture_* texture = settings.images.empty() ? nullptr : settings.images[0];
    builder.ClosePart(first, MakeBackdropMaterial(texture, settings.colour1));
}

std::size_t TextureLimit(std::uint32_t backgroundKind, std::size_t given) {
    switch (backgroundKind) {
        case kind::kPicture:
        case kind::kSphere:
        case kind::kProjectedFit:
        case kind::kProjectedTile:
        case kind::kProjectedOffset:
            return std::min<std::size_t>(given, 1);
        case kind::kSkyBox:
            return std::min<std::size_t>(given, kSkyBoxFaces);
        case kind::kCylinder:
            return given;
        default:
            return 0;
    }
}

}  // namespace

bool IsProjectedBackgroundKind(std::uint32_t backgroundKind) {
    return backgroundKind == kind::kPicture || backgroundKind == kind::kProjectedFit ||
           backgroundKind == kind::kProjectedTile || backgroundKind == kind::kProjectedOffset;
}

GeometryArrays BuildBackdropGeometry(const BackgroundSettings& settings, Texture_* gradient,
                                     float* heightScale) {
    GeometryArrays geometry;
    PieceBuilder builder{geometry};
    float scale = 1.0f;
    switch (settings.kind) {
        case kind::kGradient:
            BuildSphere(builder, gradient, settings.colour1, true);
            break;
        case kind::kSphere:
            BuildSphere(builder, settings.images.empty() ? nullptr : settings.images[0],
                        settings.colour1, false);
            break;
        case kind::kCylinder:
            scale = CylinderHalfHeight(settings);
            BuildCylinder(builder, settings, scale);
            break;
        case kind::kSkyBox:
            BuildSkyBox(builder, settings);
            break;
        default:
            if (IsProjectedBackgroundKind(settings.kind)) {
                BuildPicture(builder, settings);
            }
            break;
    }
    if (heightScale != nullptr) {
        *heightScale = scale;
    }
    return geometry;
}

Background_::Background_(const BackgroundSettings* settings) {
    if (settings != nullptr) {
        settings_ = CopyBackgroundSettings(*settings);
    } else {
        // An all-zero block.
        settings_.kind = 0;
        settings_.colour1 = settings_.colour2 = settings_.colour3 = settings_.colour4 = {};
        settings_.angle = 0;
        settings_.cropped = 0;
        settings_.cropRectangle = {0, 0, 0, 0};
    }
    if (settings_.kind == kind::kStoredColour) {
        settings_.kind = kind::kColour;
    } else if (settings_.kind == kind::kStoredGradient) {
        settings_.kind = kind::kGradient;
    }
    packedColour_ = ColorToArgb(settings_.colour1);
    BuildLayers();

    const std::size_t kept = TextureLimit(settings_.kind, settings_.images.size());
    for (std::size_t k = kept; k < settings_.images.size(); ++k) {
        ReleaseTexture(settings_.images[k]);
    }
    settings_.images.resize(kept);
    if (settings_.kind == kind::kGradient) {
        BuildGradientTexture();
    }

    float heightScale = 1.0f;
    GeometryArrays geometry = BuildBackdropGeometry(settings_, gradient_, &heightScale);
    if (geometry.FaceCount() > 0) {
        auto* model = new Model_();
        model->modelFlag = 0;
        if (model->BuildFromArrays(std::move(geometry), {}) >= 0) {
            backdrop_ = model;
        } else {
            LoadedPart_::Release(model);
        }
    }
    if (settings_.kind != kind::kColour && !IsProjectedBackgroundKind(settings_.kind)) {
        placement_ = math::Translation({0, 0, heightFactor() * heightScale}) *
                     math::RotationZ(rotationAngle());
    }
}

Background_::~Background_() {
    for (auto& pieces : layers_) {
        for (Object_*& piece : pieces) {
            if (piece != nullptr) {
                piece->Release();
            }
        }
    }
    ReleaseBackgroundTextures(settings_);
    ReleaseTexture(gradient_);
    ReleaseTexture(overlay);
    LoadedPart_::Release(viewLayer);
    LoadedPart_::Release(backdrop_);
}

std::uint32_t Background_::Release() {
    const std::uint32_t left = --refCount_;
    if (left == 0) {
        delete this;
    }
    return left;
}

Texture_* Background_::picture() const {
    return settings_.images.empty() ? nullptr : settings_.images[0];
}

void Background_::BuildGradientTexture() {
    std::array<std::uint32_t, kGradientWidth * 2> texels{};
    const std::array<std::pair<ColourF, ColourF>, 2> rows{
        {{settings_.colour1, settings_.colour2}, {settings_.colour3, settings_.colour4}}};
    for (std::uint32_t row = 0; row < 2; ++row) {
        const auto& [near, far] = rows[row];
        for (std::uint32_t i = 0; i < kGradientWidth; ++i) {
            const float t = static_cast<float>(kGradientWidth - 1 - i) / (kGradientWidth - 1);
            texels[row * kGradientWidth + i] =
                ColorToArgb(t * near.r + (1 - t) * far.r, t * near.g + (1 - t) * far.g,
                            t * near.b + (1 - t) * far.b, 1.0f);
        }
    }
    // One level: a smaller level would mix the sky row into the ground row.
    TextureLoadParams params;
    params.mipLevels = 1;
    if (CreateTextureFromPixels(texels.data(), nullptr, kGradientWidth, 2, &params, &gradient_,
                                nullptr) < 0) {
        gradient_ = nullptr;
    }
}

void Background_::BuildLayers() {
    const std::array<std::pair<std::uint32_t, const void*>, 2> lists{
        {{settings_.firstLayerCount, settings_.firstLayers},
         {settings_.secondLayerCount, settings_.secondLayers}}};
    for (int layer = 0; layer < 2; ++layer) {
        const auto* entries = static_cast<const BackgroundLayerEntry*>(lists[layer].second);
        if (entries == nullptr) {
            continue;
        }
        for (std::uint32_t k = 0; k < lists[layer].first; ++k) {
            const BackgroundLayerEntry& entry = entries[k];
            GeometryArrays geometry;
            PieceBuilder builder{geometry};
            builder.AddQuad({math::Vec3{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                            {math::Vec2{0, 1}, {1, 1}, {1, 0}, {0, 0}});
            if (entry.material != nullptr) {
                entry.material->AddRef();
            }
            builder.ClosePart(0, entry.material);
            auto* model = new Model_();
            Object_* piece = nullptr;
            if (model->BuildFromArrays(std::move(geometry), {}) >= 0) {
                piece = new Object_(model, nullptr, nullptr, false);
            }
            LoadedPart_::Release(model);
            layers_[layer].push_back(piece);
            rects_[layer].push_back(entry);
        }
    }
    // The block only lent the lists.
    settings_.firstLayerCount = settings_.secondLayerCount = 0;
    settings_.firstLayers = settings_.secondLayers = nullptr;
}
