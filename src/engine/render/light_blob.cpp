#include "engine/render/light_blob.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace {

constexpr char kMagic[4] = {'Z', 'V', 'L', 'G'};

void WriteColour(base::ByteWriter& out, const gfx::ColorValue& c) {
    for (float v : {c.r, c.g, c.b, c.a}) {
        out.F32(v);
    }
}

gfx::ColorValue ReadColour(base::ByteReader& in) {
    gfx::ColorValue c;
    c.r = in.F32();
    c.g = in.F32();
    c.b = in.F32();
    c.a = in.F32();
    return c;
}

// The 104 bytes of the device light, field by field.
void WriteDeviceLight(base::ByteWriter& out, const gfx::Light& light) {
    out.U32(static_cast<std::uint32_t>(light.type));
    WriteColour(out, light.diffuse);
    WriteColour(out, light.specular);
    WriteColour(out, light.ambient);
    for (float v :
         {light.position.x, light.position.y, light.position.z, light.direction.x,
          light.direction.y, light.direction.z, light.range, light.falloff, light.attenuation0,
          light.attenuation1, light.attenuation2, light.theta, light.phi}) {
        out.F32(v);
    }
}

gfx::Light ReadDeviceLight(base::ByteReader& in) {
    gfx::Light light;
    light.type = static_cast<gfx::LightType>(in.U32());
    light.diffuse = ReadColour(in);
    light.specular = ReadColour(in);
    light.ambient = ReadColour(in);
    for (float* v :
         {&light.position.x, &light.position.y, &light.position.z, &light.direction.x,
          &light.direction.y, &light.direction.z, &light.range, &light.falloff, &light.attenuation0,
          &light.attenuation1, &light.attenuation2, &light.theta, &light.phi}) {
        *v = in.F32();
    }
    return light;
}

}  // namespace

std::vector<std::uint8_t> WriteLightBlob(const LightDesc& desc) {
    base::ByteWriter out;
    out.Bytes(kMagic, sizeof kMagic);
    out.U32(kLightBlobSize);
    WriteDeviceLight(out, desc.light);
    out.U8(desc.diffuseOn);
    out.U8(desc.specularOn);
    out.U8(desc.ambientOn);
    out.U8(desc.softSpotEdge);
    out.U32(desc.attenuationKind);
    out.U32(desc.glowKind);
    out.U32(desc.flareKind);
    for (float v :
         {desc.glowSize, desc.flareSize, desc.intensity, desc.flareIntensity, desc.glowAlpha}) {
        out.F32(v);
    }
    out.U8(desc.castsShadows == 0 ? 1 : 0);
    out.F32(1.0f - desc.shadowSharpness);
    return out.Take();
}

LightDesc ReadLightBlob(std::span<const std::uint8_t> bytes, std::uint32_t* sizeField) {
    LightDesc desc = DefaultLightDesc();
    if (sizeField != nullptr) {
        *sizeField = 0;
    }
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        return desc;
    }
    base::ByteReader header(bytes);
    header.Skip(4);
    const std::uint32_t declared = header.U32();
    if (sizeField != nullptr) {
        *sizeField = declared;
    }
    // The record is read from a zeroed copy, so that a short blob leaves its tail at zero.
    std::array<std::uint8_t, kLightBlobSize> record{};
    const std::size_t count = std::min<std::size_t>({kLightBlobSize, declared, bytes.size()});
    std::memcpy(record.data(), bytes.data(), count);
    base::ByteReader in(record);
    in.Skip(8);
    desc.light = ReadDeviceLight(in);
    desc.diffuseOn = in.U8();
    desc.specularOn = in.U8();
    desc.ambientOn = in.U8();
    desc.softSpotEdge = in.U8();
    desc.attenuationKind = in.U32();
    desc.glowKind = in.U32();
    desc.flareKind = in.U32();
    desc.glowSize = in.F32();
    desc.flareSize = in.F32();
    desc.intensity = in.F32();
    desc.flareIntensity = in.F32();
    desc.glowAlpha = in.F32();
    desc.castsShadows = in.U8() == 0 ? 1 : 0;
    desc.shadowSharpness = 1.0f - in.F32();
    if (desc.flareIntensity == 0.0f) {
        desc.flareIntensity = 0.5f;
    }
    if (desc.glowAlpha == 0.0f) {
        desc.glowAlpha = 0.5f;
    }
    return desc;
}
