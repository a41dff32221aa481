#pragma once
// Device resources: vertex and index buffers, textures with their mip levels, and surfaces
// (render targets and depth-stencil buffers).
//
// Textures keep a CPU copy of every byte: a lock hands out that copy, an unlock marks it
// changed, and the device uploads what changed the next time it draws with it. Buffers do the
// same until they are first drawn; from then on, where the driver maps buffers persistently,
// a buffer's bytes are the driver's own storage, mapped for reading, so that a large model is
// held once rather than twice. A lock that may write takes the bytes back into a copy of the
// buffer's own, which it keeps from then on (what is written after drawing tends to be written
// again), and the next draw uploads it to new storage. So locks never wait for the GPU,
// reading back a buffer or a managed texture level gives the bytes last written, and nothing
// is lost when a device is reset. Sizes are kept as given (no rounding to powers of two).
// Resources are held by shared_ptr; one that outlives its device gets its bytes back as a CPU
// copy and is simply no longer drawn.
//
// Texture and surface pixels are rows from the top; 32-bit formats are B, G, R, A in memory.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gfx/types.h"

namespace gfx {

namespace detail {
struct Core;
class Backend;
}  // namespace detail

struct LockedRect {
    std::int32_t pitch = 0;  // bytes from one row to the next
    void* bits = nullptr;    // the first byte of the locked rectangle
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    std::uint32_t usage = 0;
    Pool pool = Pool::Default;
    MultiSample multiSample = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Bytes per pixel of a colour or bump format; 0 for formats textures cannot have.
std::uint32_t BytesPerPixel(Format format);
// Whether a depth format carries stencil bits (D24S8, D24X4S4, D15S1).
bool HasStencilBits(Format format);

// What vertex and index buffers share: a byte array that the CPU can always read.
class Buffer {
  public:
    std::uint32_t Size() const { return size_; }
    std::uint32_t Usage() const { return usage_; }
    Pool GetPool() const { return pool_; }

    // Locks `size` bytes from `offset` (size 0: to the end). A range outside the buffer, or a
    // second lock, fails with kInvalidCall. Unless the lock is read-only, the range is
    // uploaded before the next draw that uses the buffer.
    base::HResult Lock(std::uint32_t offset, std::uint32_t size, void** data,
                       std::uint32_t flags = 0);
    base::HResult Unlock();
    // The bytes last written, for readers such as picking; valid until the next lock that may
    // write or the end of the device.
    std::span<const std::uint8_t> Bytes() const {
        return mapped_ != nullptr ? std::span<const std::uint8_t>(mapped_, size_)
                                  : std::span<const std::uint8_t>(bytes_);
    }

    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

  protected:
    Buffer(std::weak_ptr<detail::Core> core, std::uint32_t size, std::uint32_t usage, Pool pool);
    // Counts the locks that may have written to the buffer.
    std::uint32_t Writes() const { return writes_; }

  private:
    friend class detail::Backend;
    friend struct detail::Core;
    // Copies the mapped bytes into `bytes_` and lets go of the mapped storage.
    void TakeBackBytes();

    std::weak_ptr<detail::Core> core_;
    std::vector<std::uint8_t> bytes_;  // empty while `mapped_` holds the bytes
    const std::uint8_t* mapped_ = nullptr;
    std::uint32_t size_ = 0;
    bool keepsCopy_ = false;  // written after it was mapped: never mapped again
    std::uint32_t usage_ = 0;
    Pool pool_ = Pool::Managed;
    bool locked_ = false;
    std::uint32_t writes_ = 0;
    std::uint32_t dirtyBegin_ = 0, dirtyEnd_ = 0;  // bytes not yet uploaded
    std::uint32_t name_ = 0;                       // GL buffer, made on first draw
};

class VertexBuffer : public Buffer {
  public:
    std::uint32_t Fvf() const { return fvf_; }

  private:
    friend class Device;
    VertexBuffer(std::weak_ptr<detail::Core> core, std::uint32_t size, std::uint32_t usage,
                 std::uint32_t fvf, Pool pool)
        : Buffer(std::move(core), size, usage, pool), fvf_(fvf) {}
    std::uint32_t fvf_ = 0;
};

class IndexBuffer : public Buffer {
  public:
    Format IndexFormat() const { return format_; }

    // The lowest and highest of `count` indices from index `start`, which must lie inside the
    // buffer. The ranges of the last few draws are remembered until the buffer is written, so
    // that an index buffer drawn once per object is read once.
    struct Extent {
        std::uint32_t lowest = 0, highest = 0;
    };
    Extent ExtentOf(std::uint64_t start, std::uint64_t count);
    // How many ranges' extents are remembered.
    static constexpr std::size_t kKnownExtents = 8;

  private:
    friend class Device;
    IndexBuffer(std::weak_ptr<detail::Core> core, std::uint32_t size, std::uint32_t usage,
                Format format, Pool pool)
        : Buffer(std::move(core), size, usage, pool), format_(format) {}
    Format format_ = Format::Index16;
    template <typename Index>
    Extent ScanExtent(std::uint64_t start, std::uint64_t count) const;
    struct KnownExtent {
        std::uint64_t start = 0, count = 0;
        Extent extent;
    };
    std::array<KnownExtent, kKnownExtents> known_{};
    std::uint32_t knownCount_ = 0, nextKnown_ = 0;
    std::uint32_t knownWrites_ = 0;  // the buffer's writes when the known extents were found
};

class Surface;

class Texture : public std::enable_shared_from_this<Texture> {
  public:
    std::uint32_t LevelCount() const { return static_cast<std::uint32_t>(levels_.size()); }
    // The description of a level; a level beyond the last gives kInvalidCall.
    base::HResult GetLevelDesc(std::uint32_t level, SurfaceDesc* desc) const;
    // Locks a rectangle of a level (null: the whole level). A render-target texture is read
    // back from the device first. Locking a level twice gives kInvalidCall.
    base::HResult LockRect(std::uint32_t level, LockedRect* locked, const Rect* rect = nullptr,
                           std::uint32_t flags = 0);
    base::HResult UnlockRect(std::uint32_t level);
    // A surface for the level, for SetRenderTarget or for reading it.
    std::shared_ptr<Surface> GetSurfaceLevel(std::uint32_t level);

    Format GetFormat() const { return format_; }
    std::uint32_t Usage() const { return usage_; }
    Pool GetPool() const { return pool_; }

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

  private:
    friend class Device;
    friend class Surface;
    friend class detail::Backend;
    struct Level {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint8_t> bytes;
        bool dirty = true;
        bool locked = false;
    };
    Texture(std::weak_ptr<detail::Core> core, std::uint32_t width, std::uint32_t height,
            std::uint32_t levels, std::uint32_t usage, Format format, Pool pool);
    // Brings the CPU copy of a render-target level up to date with what was drawn into it.
    void ReadBack(std::uint32_t level);

    std::weak_ptr<detail::Core> core_;
    std::vector<Level> levels_;
    std::uint32_t usage_ = 0;
    Format format_ = Format::A8R8G8B8;
    Pool pool_ = Pool::Managed;
    std::uint32_t name_ = 0;          // GL texture, made on first draw
    std::uint32_t depthStencil_ = 0;  // the matching depth-stencil of a render target
    bool drawnInto_ = false;          // the GPU copy is newer than the CPU copy
};

// A render target or depth-stencil surface: the device's own back buffer and its depth
// buffer, an off-screen surface, or one level of a texture.
class Surface {
  public:
    SurfaceDesc GetDesc() const { return desc_; }
    // Reads the surface back and locks it. Depth-stencil surfaces, and render targets not made
    // lockable, give kInvalidCall; multisampled contents are resolved first.
    base::HResult LockRect(LockedRect* locked, const Rect* rect = nullptr, std::uint32_t flags = 0);
    base::HResult UnlockRect();
    // The texture whose level this is, else null.
    std::shared_ptr<Texture> GetContainer() const { return texture_; }
    std::uint32_t ContainerLevel() const { return level_; }

    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

  private:
    friend class Device;
    friend class Texture;
    friend class detail::Backend;
    Surface(std::weak_ptr<detail::Core> core, const SurfaceDesc& desc, bool lockable);
    Surface(std::shared_ptr<Texture> texture, std::uint32_t level);

    std::weak_ptr<detail::Core> core_;
    SurfaceDesc desc_;
    bool lockable_ = false;
    bool locked_ = false;
    std::shared_ptr<Texture> texture_;
    std::uint32_t level_ = 0;
    std::vector<std::uint8_t> lockCopy_;
    std::uint32_t renderbuffer_ = 0;   // GL renderbuffer of a surface that is not a texture level
    std::uint32_t matchingDepth_ = 0;  // depth-stencil used when the set one does not fit
    // The size of the GL storage behind `renderbuffer_` and `matchingDepth_`: the top left part
    // of the surface drawn or read so far, rounded up. A back buffer is as large as the
    // display, and a window mostly uses a part of it.
    std::uint32_t storageWidth_ = 0;
    std::uint32_t storageHeight_ = 0;
};

}  // namespace gfx
