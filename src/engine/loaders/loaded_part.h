#pragma once
// The base of every engine resource that can come from a file: textures, materials and models.
//
// A part is counted (1 after construction) and ends its life through LoadedPart_::Release, which
// hands it to the registry's caches: a part made from a shared block is parked in the root's
// released-part cache and revived when the same name is loaded again.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/scratch_file.h"

class Loader_;
class LoadedPart_;

// A reference-counted object that an application hangs on a part under a key.
class PartUserObject {
  public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;

  protected:
    ~PartUserObject() = default;
};

// Resource kinds: what a loader and a block are for.
enum ResourceKind : std::uint32_t {
    kKindTexture = 0,
    kKindMaterial = 1,
    kKindObjectFile = 2,
    kKindModelPath = 3,
    kKindContainerData = 4,
};

// A block's kept bytes while they lie in the scratch file instead of memory.
class AsideBytes {
  public:
    AsideBytes() = default;
    AsideBytes(std::shared_ptr<base::ScratchFile> file, std::uint64_t offset, std::uint64_t size)
        : file_(std::move(file)), offset_(offset), size_(size) {}
    ~AsideBytes() { Reset(); }
    AsideBytes(const AsideBytes&) = delete;
    AsideBytes& operator=(const AsideBytes&) = delete;
    AsideBytes& operator=(AsideBytes&& other) noexcept {
        Reset();
        file_ = std::move(other.file_);
        offset_ = other.offset_;
        size_ = other.size_;
        return *this;
    }

    bool holds() const { return file_ != nullptr; }
    bool Read(std::uint8_t* out) const { return file_->Read(offset_, {out, size_}); }
    void Reset() {
        if (file_ != nullptr) {
            file_->Discard(offset_, size_);
        }
        file_.reset();
    }

  private:
    std::shared_ptr<base::ScratchFile> file_;
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
};

// One file or memory blob as a loader delivered it.
struct LoadedDataStruct_TYP {
    static constexpr std::uint32_t kStale = 0x1;    // no longer found by lookups
    static constexpr std::uint32_t kPrivate = 0x2;  // never cached; owned by its part alone

    std::uint32_t kind = 0;
    std::uint32_t flags = 0;
    std::uint8_t* data = nullptr;    // null when the loader gave 0 bytes or once freed
    std::uint32_t size = 0;          // kept after the bytes are freed: the cache counts it
    Loader_* loader = nullptr;       // null for memory blocks and after the loader left
    std::string requestName;         // upper case; empty for memory blocks
    std::string resolvedName;        // upper case; where the loader found it, or the given name
    std::uintptr_t loaderName = 0;   // handed back to the loader's free callback
    std::uintptr_t loaderValue = 0;  // likewise
    LoadedPart_* part = nullptr;     // the part built from this block
    bool engineOwned = false;        // data copied by the engine (else the loader frees it)
    // A loader's bytes kept out of memory: `data` is null until they are asked for, then points
    // at `readBack`. The loader's share (its name) stays with it until the block is freed.
    AsideBytes aside;
    std::unique_ptr<std::uint8_t[]> readBack;

    bool IsStale() const { return (flags & kStale) != 0; }
    bool IsPrivate() const { return (flags & kPrivate) != 0; }
};

// The block's bytes, read back into memory first when they were set aside; null when it has
// none or they cannot be read back.
const std::uint8_t* KeptBytes(LoadedDataStruct_TYP& block);

class LoadedPart_ {
  public:
    LoadedPart_() = default;
    explicit LoadedPart_(LoadedDataStruct_TYP* data) : loadedData_(data) {}
    LoadedPart_(const LoadedPart_&) = delete;
    LoadedPart_& operator=(const LoadedPart_&) = delete;
    virtual ~LoadedPart_();

    // Drops the part's device objects; a parked part holds none.
    virtual void ReleaseDeviceObjects() {}

    void AddRef() { ++refCount_; }
    std::int32_t refCount() const { return refCount_; }

    // Drops one reference and returns the new count (0 once the part is parked or gone).
    static std::int32_t Release(LoadedPart_* part);

    LoadedDataStruct_TYP* loadedData() const { return loadedData_; }
    void set_loadedData(LoadedDataStruct_TYP* data) { loadedData_ = data; }

    // Gives the part its name (upper case), making it a private block when it has none.
    void SetName(std::string_view name);

    // The name under which the block is shared (resolved, else requested); empty without one.
    std::string LoadedName() const;

    // Keyed user objects: storing takes a reference on the new object and drops the old one.
    void SetUserObject(std::uint32_t key, PartUserObject* object);
    PartUserObject* GetUserObject(std::uint32_t key) const;

  private:
    friend class AllLoaders_;
    std::int32_t refCount_ = 1;
    LoadedDataStruct_TYP* loadedData_ = nullptr;
    std::map<std::uint32_t, PartUserObject*> userObjects_;
};
