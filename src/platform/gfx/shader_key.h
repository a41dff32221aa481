#pragma once
// The part of the device state that shapes the generated program. Two draws with equal keys
// share one program; everything else (matrices, colours, factors) is uniform data.
// Stages after the first disabled one, and arguments an operation does not read, are left
// zero so that set-ups that draw alike share a key.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/gfx/types.h"

namespace gfx::detail {

struct DeviceState;

enum class TextureKind : std::uint8_t { None = 0, Color = 1, Signed = 2 };
enum class CoordSource : std::uint8_t { Set = 0, CameraPosition = 1, Reflection = 2 };
enum class FogKind : std::uint8_t { None = 0, Vertex = 1, Table = 2 };

struct StageKey {
    std::uint8_t colorOp = 0;  // TextureOp values; 0 in unused stages
    std::uint8_t colorArg[3] = {};
    std::uint8_t alphaOp = 0;
    std::uint8_t alphaArg[3] = {};
    std::uint8_t writesTemp = 0;
    CoordSource coordSource = CoordSource::Set;
    std::uint8_t coordSet = 0;
    std::uint8_t transformCount = 0;  // 0: no texture matrix
    std::uint8_t projected = 0;
    TextureKind texture = TextureKind::None;
    std::uint8_t usesTexture = 0;  // samples its texture
    std::uint8_t coordFloats = 0;  // components of the coordinate set read
};

struct ShaderKey {
    std::uint32_t fvf = 0;
    std::uint8_t lighting = 0;
    std::uint8_t specular = 0;
    std::uint8_t localViewer = 0;
    std::uint8_t normalizeNormals = 0;
    std::uint8_t diffuseSource = 0;  // MaterialSource, after vertex colours are resolved
    std::uint8_t ambientSource = 0;
    std::uint8_t specularSource = 0;
    std::uint8_t emissiveSource = 0;
    std::uint8_t lightTypes[8] = {};  // LightType per slot, 0 when off
    FogKind fog = FogKind::None;
    std::uint8_t flat = 0;
    std::uint8_t alphaFunc = 0;  // Compare value, 0 without alpha test
    std::uint8_t clipMask = 0;
    std::uint8_t stageCount = 0;
    std::uint8_t reserved[3] = {};
    StageKey stages[8];

    friend bool operator==(const ShaderKey& a, const ShaderKey& b) {
        return std::memcmp(&a, &b, sizeof(ShaderKey)) == 0;
    }
};
static_assert(std::has_unique_object_representations_v<ShaderKey>);

struct ShaderKeyHash {
    std::size_t operator()(const ShaderKey& key) const;
};

// Whether an operation reads its argument 0, 1 or 2.
bool OperationReads(TextureOp op, unsigned argument);

// The key of the state as it would draw now.
ShaderKey MakeShaderKey(const DeviceState& state);

struct ShaderSource {
    std::string vertex;
    std::string fragment;
};
ShaderSource GenerateShader(const ShaderKey& key);

}  // namespace gfx::detail
