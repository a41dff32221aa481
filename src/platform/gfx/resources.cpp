#include "platform/gfx/resources.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/gfx/backend.h"

namespace gfx {
namespace {

using detail::Core;
using detail::GlObject;

// The rectangle a lock covers: all of a w x h area, or a non-empty rectangle inside it.
bool LockArea(const Rect* rect, std::uint32_t w, std::uint32_t h, Rect* area) {
    const Rect all = {0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
    *area = rect != nullptr ? *rect : all;
    return area->left >= 0 && area->top >= 0 && area->right <= all.right &&
           area->bottom <= all.bottom && area->left < area->right && area->top < area->bottom;
}

}  // namespace

// --- Buffers -------------------------------------------------------------------------------

Buffer::Buffer(std::weak_ptr<Core> core, std::uint32_t size, std::uint32_t usage, Pool pool)
    : core_(std::move(core)), bytes_(size, 0), size_(size), usage_(usage), pool_(pool) {}

Buffer::~Buffer() {
    if (auto core = core_.lock()) {
        core->Unmapped(*this);
        core->Forget(GlObject::Buffer, name_);
    }
}

void Buffer::TakeBackBytes() {
    bytes_.assign(mapped_, mapped_ + size_);
    mapped_ = nullptr;
    keepsCopy_ = true;
    if (auto core = core_.lock()) {
        core->Unmapped(*this);
        core->Forget(GlObject::Buffer, name_);
    }
    // The next draw makes new storage from the copy.
    name_ = 0;
    dirtyBegin_ = dirtyEnd_ = 0;
}

base::HResult Buffer::Lock(std::uint32_t offset, std::uint32_t size, void** data,
                           std::uint32_t flags) {
    if (data == nullptr) {
        return base::kInvalidArg;
    }
    *data = nullptr;
    const std::uint64_t total = size_;
    const std::uint64_t end = size == 0 ? total : std::uint64_t{offset} + size;
    if (locked_ || offset > total || end > total) {
        return kInvalidCall;
    }
    locked_ = true;
    if ((flags & lock::kReadOnly) == 0) {
        if (mapped_ != nullptr) {
            TakeBackBytes();
        }
        ++writes_;
        const auto last = static_cast<std::uint32_t>(end);
        const bool clean = dirtyBegin_ >= dirtyEnd_;
        dirtyBegin_ = clean ? offset : std::min(dirtyBegin_, offset);
        dirtyEnd_ = clean ? last : std::max(dirtyEnd_, last);
    }
    *data = const_cast<std::uint8_t*>(Bytes().data()) + offset;
    return base::kOk;
}

base::HResult Buffer::Unlock() {
    if (!locked_) {
        return kInvalidCall;
    }
    locked_ = false;
    return base::kOk;
}

// One index width at a time, so that the loop is plain enough for the compiler to widen.
template <typename Index>
IndexBuffer::Extent IndexBuffer::ScanExtent(std::uint64_t start, std::uint64_t count) const {
    const std::uint8_t* bytes = Bytes().data() + start * sizeof(Index);
    Index lowest = std::numeric_limits<Index>::max();
    Index highest = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        Index index;
        std::memcpy(&index, bytes + i * sizeof(Index), sizeof(Index));
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    return count == 0 ? Extent{} : Extent{lowest, highest};
}

IndexBuffer::Extent IndexBuffer::ExtentOf(std::uint64_t start, std::uint64_t count) {
    if (knownWrites_ != Writes()) {
        knownWrites_ = Writes();
        knownCount_ = 0;
    }
    for (std::uint32_t k = 0; k < knownCount_; ++k) {
        if (known_[k].start == start && known_[k].count == count) {
            return known_[k].extent;
        }
    }
    const Extent extent = format_ == Format::Index32 ? ScanExtent<std::uint32_t>(start, count)
                                                     : ScanExtent<std::uint16_t>(start, count);
    known_[nextKnown_] = {start, count, extent};
    nextKnown_ = static_cast<std::uint32_t>((nextKnown_ + 1) % known_.size());
    knownCount_ = std::min<std::uint32_t>(knownCount_ + 1, known_.size());
    return extent;
}

// --- Textures ------------------------------------------------------------------------------

Texture::Texture(std::weak_ptr<Core> core, std::uint32_t width, std::uint32_t height,
                 std::uint32_t levels, std::uint32_t usage, Format format, Pool pool)
    : core_(std::move(core)), usage_(usage), format_(format), pool_(pool) {
    const std::uint32_t bytesPerPixel = BytesPerPixel(format);
    for (std::uint32_t i = 0; i < levels; ++i) {
        Level level;
        level.width = std::max(width >> i, 1u);
        level.height = std::max(height >> i, 1u);
        level.bytes.assign(std::size_t{level.width} * level.height * bytesPerPixel, 0);
        levels_.push_back(std::move(level));
    }
}

Texture::~Texture() {
    if (auto core = core_.lock()) {
        core->Forget(GlObject::Texture, name_);
        core->Forget(GlObject::Renderbuffer, depthStencil_);
    }
}

base::HResult Texture::GetLevelDesc(std::uint32_t level, SurfaceDesc* desc) const {
    if (desc == nullptr) {
        return base::kInvalidArg;
    }
    if (level >= levels_.size()) {
        return kInvalidCall;
    }
    desc->format = format_;
    desc->usage = usage_;
    desc->pool = pool_;
    desc->multiSample = 0;
    desc->width = levels_[level].width;
    desc->height = levels_[level].height;
    return base::kOk;
}

void Texture::ReadBack(std::uint32_t index) {
    auto core = core_.lock();
    if (!drawnInto_ || !core || core->backend == nullptr) {
        return;
    }
    Level& level = levels_[index];
    auto surface = GetSurfaceLevel(index);
    const Rect all = {0, 0, static_cast<std::int32_t>(level.width),
                      static_cast<std::int32_t>(level.height)};
    core->backend->ReadColor(*surface, all, level.bytes.data(), std::size_t{level.width} * 4);
}

base::HResult Texture::LockRect(std::uint32_t index, LockedRect* locked, const Rect* rect,
                                std::uint32_t flags) {
    if (locked == nullptr) {
        return base::kInvalidArg;
    }
    *locked = {};
    if (index >= levels_.size() || levels_[index].locked) {
        return kInvalidCall;
    }
    Level& level = levels_[index];
    Rect r;
    if (!LockArea(rect, level.width, level.height, &r)) {
        return kInvalidCall;
    }
    if ((usage_ & usage::kRenderTarget) != 0) {
        ReadBack(index);
    }
    const std::uint32_t bytesPerPixel = BytesPerPixel(format_);
    locked->pitch = static_cast<std::int32_t>(level.width * bytesPerPixel);
    locked->bits = level.bytes.data() + static_cast<std::size_t>(r.top) * locked->pitch +
                   static_cast<std::size_t>(r.left) * bytesPerPixel;
    level.locked = true;
    if ((flags & lock::kReadOnly) == 0) {
        level.dirty = true;
    }
    return base::kOk;
}

base::HResult Texture::UnlockRect(std::uint32_t index) {
    if (index >= levels_.size() || !levels_[index].locked) {
        return kInvalidCall;
    }
    levels_[index].locked = false;
    return base::kOk;
}

std::shared_ptr<Surface> Texture::GetSurfaceLevel(std::uint32_t level) {
    if (level >= levels_.size()) {
        return nullptr;
    }
    return std::shared_ptr<Surface>(new Surface(shared_from_this(), level));
}

// --- Surfaces ------------------------------------------------------------------------------

Surface::Surface(std::weak_ptr<Core> core, const SurfaceDesc& desc, bool lockable)
    : core_(std::move(core)), desc_(desc), lockable_(lockable) {}

Surface::Surface(std::shared_ptr<Texture> texture, std::uint32_t level)
    : core_(texture->core_), lockable_(true), texture_(std::move(texture)), level_(level) {
    texture_->GetLevelDesc(level, &desc_);
}

Surface::~Surface() {
    if (auto core = core_.lock()) {
        core->Forget(GlObject::Renderbuffer, renderbuffer_);
        core->Forget(GlObject::Renderbuffer, matchingDepth_);
    }
}

base::HResult Surface::LockRect(LockedRect* locked, const Rect* rect, std::uint32_t flags) {
    if (locked == nullptr) {
        return base::kInvalidArg;
    }
    *locked = {};
    if (texture_) {
        return texture_->LockRect(level_, locked, rect, flags);
    }
    auto core = core_.lock();
    if (!lockable_ || locked_ || (desc_.usage & usage::kDepthStencil) != 0 || !core ||
        core->backend == nullptr) {
        return kInvalidCall;
    }
    Rect r;
    if (!LockArea(rect, desc_.width, desc_.height, &r)) {
        return kInvalidCall;
    }
    lockCopy_.assign(std::size_t{desc_.width} * desc_.height * 4, 0);
    const std::size_t pitch = std::size_t{desc_.width} * 4;
    if (!core->backend->ReadColor(*this, r, lockCopy_.data() + pitch * r.top + 4 * r.left, pitch)) {
        return kInvalidCall;
    }
    locked->pitch = static_cast<std::int32_t>(pitch);
    locked->bits = lockCopy_.data() + pitch * r.top + 4 * r.left;
    locked_ = true;
    return base::kOk;
}

base::HResult Surface::UnlockRect() {
    if (texture_) {
        return texture_->UnlockRect(level_);
    }
    if (!locked_) {
        return kInvalidCall;
    }
    locked_ = false;
    return base::kOk;
}

}  // namespace gfx
