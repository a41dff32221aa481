#pragma once
// Everything a device records between draws, with the defaults a new device starts from.

#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/gfx/resources.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

namespace gfx::detail {

inline constexpr unsigned kStages = 8;
inline constexpr unsigned kLights = 8;
inline constexpr unsigned kPlanes = 8;
inline constexpr unsigned kRenderStateCount = 256;
inline constexpr unsigned kStageStateCount = 33;
inline constexpr unsigned kSamplerStateCount = 14;

struct StageRecord {
    std::array<std::uint32_t, kStageStateCount> states{};
    std::array<std::uint32_t, kSamplerStateCount> samplers{};
    std::shared_ptr<Texture> texture;

    std::uint32_t Get(StageState s) const { return states[static_cast<unsigned>(s)]; }
    float GetFloat(StageState s) const { return std::bit_cast<float>(Get(s)); }
    std::uint32_t Get(SamplerState s) const { return samplers[static_cast<unsigned>(s)]; }
};

struct LightRecord {
    Light light;
    bool enabled = false;
};

// At most kLights lights, held in place: the list is asked for at every draw.
struct EnabledLightList {
    std::array<const Light*, kLights> lights{};
    std::size_t count = 0;

    std::size_t size() const { return count; }
    const Light* operator[](std::size_t i) const { return lights[i]; }
};

struct DeviceState {
    DeviceState();

    std::array<std::uint32_t, kRenderStateCount> render{};
    std::array<StageRecord, kStages> stages;
    // Lights by index; any index may be set, at most kLights enabled at once.
    std::map<std::uint32_t, LightRecord> lights;
    std::array<ClipPlane, kPlanes> planes;
    Material material;
    math::Mat4 world, view, projection;
    std::array<math::Mat4, kStages> textureMatrices;
    Viewport viewport;

    std::uint32_t fvf = 0;
    std::shared_ptr<VertexBuffer> stream;
    std::uint32_t streamOffset = 0;
    std::uint32_t streamStride = 0;
    std::shared_ptr<IndexBuffer> indices;

    std::shared_ptr<Surface> renderTarget;
    std::shared_ptr<Surface> depthStencil;

    // Counts changes of anything the uniform block holds, so it is rebuilt only after one.
    std::uint64_t uniformVersion = 1;
    // Counts changes of the world transform, which only the draw's transforms hold: objects
    // that differ by their place alone leave the block as it is. A change of uniformVersion
    // rebuilds the draw's transforms too.
    std::uint64_t worldVersion = 1;

    std::uint32_t Get(RenderState s) const { return render[static_cast<unsigned>(s)]; }
    float GetFloat(RenderState s) const { return std::bit_cast<float>(Get(s)); }
    bool Enabled(RenderState s) const { return Get(s) != 0; }
    // The enabled lights in index order: they take the program's light slots in this order.
    EnabledLightList EnabledLights() const;
};

// A light never set: white, shining along +z.
Light DefaultLight();

}  // namespace gfx::detail
