#include "engine/render/transient_fan.h"

#include <cstring>

#include "platform/gfx/device.h"

base::HResult DrawTransientFan(gfx::Device& device, std::uint32_t fvf,
                               std::span<const std::byte> vertices, std::uint32_t stride) {
    const auto length = static_cast<std::uint32_t>(vertices.size());
    if (stride == 0 || length < 3 * stride) {
        return base::kFail;
    }
    std::shared_ptr<gfx::VertexBuffer> buffer;
    if (device.CreateVertexBuffer(length, gfx::usage::kWriteOnly, fvf, gfx::Pool::Managed,
                                  &buffer) < 0) {
        return base::kFail;
    }
    void* data = nullptr;
    if (buffer->Lock(0, 0, &data, 0) < 0) {
        return base::kFail;
    }
    std::memcpy(data, vertices.data(), length);
    buffer->Unlock();
    device.SetFvf(fvf);
    device.SetStreamSource(buffer, 0, stride);
    device.DrawPrimitive(gfx::PrimitiveType::TriangleFan, 0, length / stride - 2);
    device.SetStreamSource(nullptr, 0, 0);
    return base::kOk;
}
