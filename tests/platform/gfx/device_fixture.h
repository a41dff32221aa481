#pragma once
// A real device on the real driver, drawing into a small back buffer, with the functions that
// draw and read back pixels.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/driver.h"

namespace gfx::testing {

// Keeps what was presented.
class CaptureTarget : public PresentTarget {
  public:
    void ShowPixels(const Rect& destination, const image::Bitmap& pixels) override {
        this->destination = destination;
        this->pixels = pixels;
    }
    Rect destination;
    image::Bitmap pixels;
};

struct ColorVertex {  // fvf::kXyz | fvf::kDiffuse
    float x, y, z;
    Color diffuse;
};
struct LitVertex {  // fvf::kXyz | fvf::kNormal
    float x, y, z;
    float nx, ny, nz;
};
struct TexturedVertex {  // fvf::kXyz | fvf::kDiffuse | fvf::kTex1
    float x, y, z;
    Color diffuse;
    float u, v;
};
struct ScreenVertex {  // fvf::kXyzRhw | fvf::kDiffuse | fvf::kTex1
    float x, y, z, rhw;
    Color diffuse;
    float u, v;
};
inline constexpr std::uint32_t kColorFvf = fvf::kXyz | fvf::kDiffuse;
inline constexpr std::uint32_t kLitFvf = fvf::kXyz | fvf::kNormal;
inline constexpr std::uint32_t kTexturedFvf = fvf::kXyz | fvf::kDiffuse | fvf::kTex1;
inline constexpr std::uint32_t kScreenFvf = fvf::kXyzRhw | fvf::kDiffuse | fvf::kTex1;

class DeviceTest : public ::testing::Test {
  protected:
    static constexpr std::uint32_t kSize = 32;

    void SetUp() override {
        std::string error;
        driver_ = Driver::Open(&error);
        ASSERT_TRUE(driver_) << error;
        PresentParameters parameters;
        parameters.backBufferWidth = kSize;
        parameters.backBufferHeight = kSize;
        ASSERT_EQ(driver_->CreateDevice(0, DeviceType::Hardware,
                                        behaviour::kHardwareVertexProcessing, parameters, &device_),
                  base::kOk);
    }

    Device& device() { return *device_; }

    // The back buffer as it is now.
    image::Bitmap Read() {
        CaptureTarget target;
        EXPECT_EQ(device_->Present(nullptr, nullptr, &target), base::kOk);
        return target.pixels;
    }

    template <typename Vertex>
    std::shared_ptr<VertexBuffer> Buffer(const std::vector<Vertex>& vertices, std::uint32_t fvf) {
        std::shared_ptr<VertexBuffer> buffer;
        const auto bytes = static_cast<std::uint32_t>(vertices.size() * sizeof(Vertex));
        EXPECT_EQ(device_->CreateVertexBuffer(bytes, 0, fvf, Pool::Managed, &buffer), base::kOk);
        void* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data), base::kOk);
        std::memcpy(data, vertices.data(), bytes);
        buffer->Unlock();
        return buffer;
    }

    // Draws `vertices` as a fan (a quad is four vertices in screen order).
    template <typename Vertex>
    void DrawFan(const std::vector<Vertex>& vertices, std::uint32_t fvf) {
        auto buffer = Buffer(vertices, fvf);
        device_->SetFvf(fvf);
        device_->SetStreamSource(buffer, 0, sizeof(Vertex));
        ASSERT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleFan, 0,
                                         static_cast<std::uint32_t>(vertices.size() - 2)),
                  base::kOk);
    }

    // A full-target quad at depth z in clip space (identity transforms), clockwise on screen.
    void DrawColorQuad(Color color, float z = 0.5f, float x0 = -1, float y0 = 1, float x1 = 1,
                       float y1 = -1) {
        DrawFan<ColorVertex>(
            {{x0, y0, z, color}, {x1, y0, z, color}, {x1, y1, z, color}, {x0, y1, z, color}},
            kColorFvf);
    }

    // A texture of the given pixels (0xAARRGGBB, rows from the top).
    std::shared_ptr<Texture> MakeTexture(std::uint32_t width, std::uint32_t height,
                                         const std::vector<Color>& pixels,
                                         Format format = Format::A8R8G8B8) {
        std::shared_ptr<Texture> texture;
        EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, Pool::Managed, &texture),
                  base::kOk);
        LockedRect locked;
        EXPECT_EQ(texture->LockRect(0, &locked), base::kOk);
        for (std::uint32_t y = 0; y < height; ++y) {
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch,
                        pixels.data() + y * width, width * 4);
        }
        texture->UnlockRect(0);
        return texture;
    }

    std::shared_ptr<Driver> driver_;
    std::unique_ptr<Device> device_;
};

// Channels of a read-back pixel, each within `tolerance` of the expected ones.
::testing::AssertionResult NearColor(image::Argb actual, image::Argb expected, int tolerance = 1);

// Writes a bitmap as PNG into the folder named by ZR_GFX_DUMP_DIR, when that is set.
void DumpPng(const image::Bitmap& bitmap, const std::string& name);

}  // namespace gfx::testing
