#pragma once
// The vocabulary of the fixed-function device: formats, states and the plain records that
// cross its interface. Enumerations keep the numeric values that stored material and texture
// records use, so a value read from a file can be handed to the device as it stands.

#include <cstdint>

#include "platform/base/result.h"

namespace gfx {

// Results the device reports besides the common ones of base/result.h.
inline constexpr base::HResult kDeviceLost = static_cast<base::HResult>(0x88760868u);
inline constexpr base::HResult kDeviceNotReset = static_cast<base::HResult>(0x88760869u);
inline constexpr base::HResult kNotAvailable = static_cast<base::HResult>(0x8876091Au);
inline constexpr base::HResult kInvalidCall = static_cast<base::HResult>(0x8876086Cu);
inline constexpr base::HResult kOutOfVideoMemory = static_cast<base::HResult>(0x8876017Cu);
inline constexpr base::HResult kUnsupportedColorOperation = static_cast<base::HResult>(0x88760879u);
inline constexpr base::HResult kUnsupportedColorArg = static_cast<base::HResult>(0x8876087Au);
inline constexpr base::HResult kUnsupportedAlphaOperation = static_cast<base::HResult>(0x8876087Bu);
inline constexpr base::HResult kUnsupportedAlphaArg = static_cast<base::HResult>(0x8876087Cu);
inline constexpr base::HResult kTooManyOperations = static_cast<base::HResult>(0x8876087Du);

enum class Format : std::uint32_t {
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    P8 = 41,
    V8U8 = 60,
    L6V5U5 = 61,
    X8L8V8U8 = 62,
    D32 = 71,
    D15S1 = 73,
    D24S8 = 75,
    D24X8 = 77,
    D24X4S4 = 79,
    D16 = 80,
    Index16 = 101,
    Index32 = 102,
};

enum class DeviceType : std::uint32_t { Hardware = 1, Reference = 2, Software = 3 };

enum class Pool : std::uint32_t { Default = 0, Managed = 1, SystemMemory = 2 };

// Usage bits of buffers, textures and surfaces.
namespace usage {
inline constexpr std::uint32_t kRenderTarget = 0x1;
inline constexpr std::uint32_t kDepthStencil = 0x2;
inline constexpr std::uint32_t kWriteOnly = 0x8;
inline constexpr std::uint32_t kDynamic = 0x200;
}  // namespace usage

// Behaviour bits of device creation; the device records them and draws the same either way.
namespace behaviour {
inline constexpr std::uint32_t kFpuPreserve = 0x2;
inline constexpr std::uint32_t kMultithreaded = 0x4;
inline constexpr std::uint32_t kSoftwareVertexProcessing = 0x20;
inline constexpr std::uint32_t kHardwareVertexProcessing = 0x40;
inline constexpr std::uint32_t kMixedVertexProcessing = 0x80;
}  // namespace behaviour

// Lock bits.
namespace lock {
inline constexpr std::uint32_t kReadOnly = 0x10;
inline constexpr std::uint32_t kDiscard = 0x2000;
inline constexpr std::uint32_t kNoOverwrite = 0x1000;
}  // namespace lock

// Clear targets.
namespace clear {
inline constexpr std::uint32_t kTarget = 0x1;
inline constexpr std::uint32_t kDepth = 0x2;
inline constexpr std::uint32_t kStencil = 0x4;
}  // namespace clear

// Flexible vertex format: which fields a vertex has, in this order in memory: position
// (XYZ, or XYZRHW for vertices already in pixel coordinates), normal, diffuse colour,
// specular colour, then the texture coordinate sets (two floats each unless widened).
namespace fvf {
inline constexpr std::uint32_t kXyz = 0x002;
inline constexpr std::uint32_t kXyzRhw = 0x004;
inline constexpr std::uint32_t kPositionMask = 0x00E;
inline constexpr std::uint32_t kNormal = 0x010;
inline constexpr std::uint32_t kDiffuse = 0x040;
inline constexpr std::uint32_t kSpecular = 0x080;
inline constexpr std::uint32_t kTexCountMask = 0xF00;
inline constexpr std::uint32_t kTexCountShift = 8;
inline constexpr std::uint32_t kTex1 = 0x100;
inline constexpr std::uint32_t kTex2 = 0x200;
// Texture set `set` has `floats` components (1 to 4) instead of two.
constexpr std::uint32_t TexCoordSize(unsigned set, unsigned floats) {
    const std::uint32_t code = floats == 1 ? 3u : floats == 3 ? 1u : floats == 4 ? 2u : 0u;
    return code << (set * 2 + 16);
}
}  // namespace fvf

enum class PrimitiveType : std::uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

enum class RenderState : std::uint32_t {
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    FogColor = 34,
    FogTableMode = 35,
    FogStart = 36,  // float
    FogEnd = 37,    // float
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    StencilMask = 58,
    StencilWriteMask = 59,
    TextureFactor = 60,
    Lighting = 137,
    Ambient = 139,
    FogVertexMode = 140,
    ColorVertex = 141,
    LocalViewer = 142,
    NormalizeNormals = 143,
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
    ClipPlaneEnable = 152,
    MultisampleAntialias = 161,
    ColorWriteEnable = 168,
    BlendOp = 171,
};

enum class Compare : std::uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

enum class StencilOp : std::uint32_t {
    Keep = 1,
    Zero = 2,
    Replace = 3,
    IncrementClamp = 4,
    DecrementClamp = 5,
    Invert = 6,
    Increment = 7,
    Decrement = 8,
};

enum class Blend : std::uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSaturate = 11,
};

enum class BlendOp : std::uint32_t { Add = 1, Subtract = 2, ReverseSubtract = 3, Min = 4, Max = 5 };

enum class Cull : std::uint32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };

enum class FillMode : std::uint32_t { Point = 1, Wireframe = 2, Solid = 3 };

enum class ShadeMode : std::uint32_t { Flat = 1, Gouraud = 2 };

enum class FogMode : std::uint32_t { None = 0, Exp = 1, Exp2 = 2, Linear = 3 };

enum class MaterialSource : std::uint32_t { Material = 0, Color1 = 1, Color2 = 2 };

// Colour-write bits of RenderState::ColorWriteEnable.
namespace colorwrite {
inline constexpr std::uint32_t kRed = 1, kGreen = 2, kBlue = 4, kAlpha = 8, kAll = 0xF;
}

enum class StageState : std::uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    BumpEnvMat00 = 7,   // float
    BumpEnvMat01 = 8,   // float
    BumpEnvMat10 = 9,   // float
    BumpEnvMat11 = 10,  // float
    TexCoordIndex = 11,
    TextureTransformFlags = 24,
    ColorArg0 = 26,
    AlphaArg0 = 27,
    ResultArg = 28,
};

enum class TextureOp : std::uint32_t {
    Disable = 1,
    SelectArg1 = 2,
    SelectArg2 = 3,
    Modulate = 4,
    BlendTextureAlpha = 13,
    BlendFactorAlpha = 14,
    BlendCurrentAlpha = 16,
    BumpEnvMap = 22,
    MultiplyAdd = 25,
};

// Stage arguments (the register a stage reads).
enum class TextureArg : std::uint32_t {
    Diffuse = 0,
    Current = 1,
    Texture = 2,
    TFactor = 3,
    Temp = 5,
};

// Stage coordinate sources: the set index in the low bits, optionally a generated source.
namespace texcoord {
inline constexpr std::uint32_t kPassThrough = 0x00000;
inline constexpr std::uint32_t kCameraSpacePosition = 0x20000;
inline constexpr std::uint32_t kCameraSpaceReflectionVector = 0x30000;
inline constexpr std::uint32_t kSourceMask = 0xFFFF0000;
}  // namespace texcoord

// Texture transform flags of a stage: how many components leave the texture matrix, and
// whether they are divided by the last one.
namespace ttff {
inline constexpr std::uint32_t kDisable = 0;
inline constexpr std::uint32_t kCount1 = 1, kCount2 = 2, kCount3 = 3, kCount4 = 4;
inline constexpr std::uint32_t kProjected = 256;
}  // namespace ttff

enum class SamplerState : std::uint32_t {
    AddressU = 1,
    AddressV = 2,
    AddressW = 3,
    BorderColor = 4,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7,
};

enum class TextureAddress : std::uint32_t {
    Wrap = 1,
    Mirror = 2,
    Clamp = 3,
    Border = 4,
    MirrorOnce = 5,
};

enum class TextureFilter : std::uint32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 };

enum class TransformState : std::uint32_t {
    View = 2,
    Projection = 3,
    Texture0 = 16,
    Texture1 = 17,
    Texture2 = 18,
    Texture3 = 19,
    Texture4 = 20,
    Texture5 = 21,
    Texture6 = 22,
    Texture7 = 23,
    World = 256,
};

constexpr TransformState TextureTransform(unsigned stage) {
    return static_cast<TransformState>(16 + stage);
}

enum class LightType : std::uint32_t { Point = 1, Spot = 2, Directional = 3 };

// A colour of four floats, not clamped.
struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(const ColorValue&, const ColorValue&) = default;
};

// 0xAARRGGBB.
using Color = std::uint32_t;

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
};

// A light as the device takes it; the layout is that of the light descriptions the engine
// stores, whose first 104 bytes are copied into it.
struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse;
    ColorValue specular;
    ColorValue ambient;
    Vector3 position;
    Vector3 direction;
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0;
    float attenuation1 = 0;
    float attenuation2 = 0;
    float theta = 0;  // inner cone angle, radians
    float phi = 0;    // outer cone angle, radians
    friend constexpr bool operator==(const Light&, const Light&) = default;
};
static_assert(sizeof(Light) == 104);

// Material colours: 17 floats.
struct Material {
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power = 0;
    friend constexpr bool operator==(const Material&, const Material&) = default;
};
static_assert(sizeof(Material) == 68);

struct Viewport {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
    friend constexpr bool operator==(const Viewport&, const Viewport&) = default;
};

struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    constexpr std::int32_t width() const { return right - left; }
    constexpr std::int32_t height() const { return bottom - top; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A user clip plane in world space: a point p is kept where a*x + b*y + c*z + d >= 0.
struct ClipPlane {
    float a = 0, b = 0, c = 0, d = 0;
    friend constexpr bool operator==(const ClipPlane&, const ClipPlane&) = default;
};

// Multisample types: 0 none, 2 to 16 that many samples.
using MultiSample = std::uint32_t;

struct PresentParameters {
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::A8R8G8B8;
    std::uint32_t backBufferCount = 1;
    MultiSample multiSampleType = 0;
    std::uint32_t multiSampleQuality = 0;
    std::uint32_t swapEffect = 1;  // discard
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    Format autoDepthStencilFormat = Format::D24S8;
    std::uint32_t flags = 0;
    std::uint32_t presentationInterval = 0;
    friend constexpr bool operator==(const PresentParameters&, const PresentParameters&) = default;
};

constexpr ColorValue ToColorValue(Color c) {
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f,
            static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f,
            static_cast<float>(c >> 24) / 255.0f};
}

}  // namespace gfx
