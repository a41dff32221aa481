#include "engine/resources/filter_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/base/byte_reader.h"

namespace {

constexpr std::int32_t kStatusNoPipl = -1;
constexpr std::uint32_t kMaxPiplCount = 256;
constexpr std::size_t kEntryPointBufferSize = 255;
constexpr std::uint16_t kHighestMajorVersion = 4;
constexpr std::int32_t kMaxSpace = 100000000;
constexpr std::uint32_t kHostSignature = 'Z' << 24 | 'O' << 16 | 'R' << 8 | 'U';
constexpr std::int32_t kResolution72Dpi = 0x00608000;
constexpr std::int16_t kTileSide = 256;
constexpr int kHighestPlane = 3;
// The byte of a B, G, R, A pixel that holds each plane.
constexpr int kPlaneByte[4] = {2, 1, 0, 3};

PSFilter_* g_running = nullptr;

struct HandleRegistry {
    std::set<FilterHandle> handles;
    bool Owns(FilterHandle handle) const { return handles.count(handle) != 0; }
};
HandleRegistry& Handles() {
    static HandleRegistry registry;
    return registry;
}

}  // namespace

struct FilterHandleRecord {
    void* data = nullptr;
    std::int32_t size = 0;
};

namespace {

std::int16_t BufferAllocate(std::int32_t size, FilterBufferId* id) {
    if (id == nullptr || size < 0) {
        return kFilterErrorHandle;
    }
    *id = std::malloc(static_cast<std::size_t>(std::max(size, 1)));
    return *id != nullptr ? 0 : kFilterErrorHandle;
}
void* BufferLock(FilterBufferId id, std::uint8_t) {
    return id;
}
void BufferUnlock(FilterBufferId) {}
void BufferRelease(FilterBufferId id) {
    std::free(id);
}
std::int32_t BufferSpace() {
    return kMaxSpace;
}

FilterHandle HandleCreate(std::int32_t size) {
    if (size < 0) {
        return nullptr;
    }
    auto* record = new FilterHandleRecord;
    record->data = std::calloc(static_cast<std::size_t>(std::max(size, 1)), 1);
    record->size = size;
    if (record->data == nullptr) {
        delete record;
        return nullptr;
    }
    Handles().handles.insert(record);
    return record;
}
void HandleDispose(FilterHandle handle) {
    // Handles the host did not make are not the host's to free.
    if (!Handles().Owns(handle)) {
        return;
    }
    Handles().handles.erase(handle);
    std::free(handle->data);
    delete handle;
}
std::int32_t HandleGetSize(FilterHandle handle) {
    return Handles().Owns(handle) ? handle->size : 0;
}
std::int16_t HandleSetSize(FilterHandle handle, std::int32_t size) {
    if (!Handles().Owns(handle) || size < 0) {
        return kFilterErrorHandle;
    }
    void* grown = std::realloc(handle->data, static_cast<std::size_t>(std::max(size, 1)));
    if (grown == nullptr) {
        return kFilterErrorHandle;
    }
    handle->data = grown;
    handle->size = size;
    return 0;
}
void* HandleLock(FilterHandle handle, std::uint8_t) {
    return Handles().Owns(handle) ? handle->data : nullptr;
}
void HandleUnlock(FilterHandle) {}
void HandleRecoverSpace(std::int32_t) {}
void HandleDisposeRegular(FilterHandle) {}

const FilterBufferProcs kBufferProcs = {
    2, 5, BufferAllocate, BufferLock, BufferUnlock, BufferRelease, BufferSpace};
const FilterHandleProcs kHandleProcs = {1,
                                        8,
                                        HandleCreate,
                                        HandleDispose,
                                        HandleGetSize,
                                        HandleSetSize,
                                        HandleLock,
                                        HandleUnlock,
                                        HandleRecoverSpace,
                                        HandleDisposeRegular};

std::uint8_t HostAbort() {
    return g_running == nullptr || g_running->Abort() ? 1 : 0;
}
void HostProgress(std::int32_t done, std::int32_t total) {
    if (g_running != nullptr) {
        g_running->Progress(done, total);
    }
}
std::int16_t HostAdvanceState() {
    if (g_running == nullptr) {
        return kFilterErrorNoFilterRunning;
    }
    return g_running->AdvanceState();
}
void HostNothing(std::int16_t, intptr_t*) {}
void HostNoEvent(void*) {}

std::int16_t HostDisplayPixels(const FilterPixelMap* source, const FilterRect* rect,
                               std::int32_t row, std::int32_t column, void* rawTarget) {
    auto* target = static_cast<FilterDisplayTarget*>(rawTarget);
    if (target == nullptr || target->pixels == nullptr || source == nullptr ||
        source->rowBytes == 0 || source->baseAddr == nullptr || rect == nullptr) {
        return kFilterErrorDisplay;
    }
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    const auto* base = static_cast<const std::uint8_t*>(source->baseAddr);
    const bool grey = source->imageMode == kFilterModeGrey;
    if (!grey && source->imageMode != kFilterModeRgb) {
        return 0;
    }
    const std::int32_t colBytes =
        source->colBytes != 0 ? source->colBytes : (grey ? std::int32_t{1} : std::int32_t{3});
    const std::int32_t planeBytes = source->planeBytes != 0 ? source->planeBytes : 1;
    for (int y = 0; y < height; ++y) {
        const std::int32_t ty = row + y;
        if (ty < 0 || ty >= target->height) {
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const std::int32_t tx = column + x;
            if (tx < 0 || tx >= target->width) {
                continue;
            }
            // The grey path starts at the rectangle's left column, the colour path at the
            // map's first; neither offsets rows.
            const int sourceColumn = grey ? rect->left + x : x;
            const std::uint8_t* pixel = base + static_cast<std::ptrdiff_t>(y) * source->rowBytes +
                                        static_cast<std::ptrdiff_t>(sourceColumn) * colBytes;
            const std::uint32_t r = pixel[0];
            const std::uint32_t g = grey ? r : pixel[planeBytes];
            const std::uint32_t b = grey ? r : pixel[2 * planeBytes];
            target->pixels[static_cast<std::ptrdiff_t>(ty) * target->rowPixels + tx] =
                0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    return 0;
}

bool IsEmpty(const FilterRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The rectangle within the image; empty when it lies outside.
FilterRect ClipToImage(const FilterRect& r, std::int32_t width, std::int32_t height) {
    FilterRect clipped;
    clipped.top = static_cast<std::int16_t>(std::clamp<std::int32_t>(r.top, 0, height));
    clipped.left = static_cast<std::int16_t>(std::clamp<std::int32_t>(r.left, 0, width));
    clipped.bottom = static_cast<std::int16_t>(std::clamp<std::int32_t>(r.bottom, 0, height));
    clipped.right = static_cast<std::int16_t>(std::clamp<std::int32_t>(r.right, 0, width));
    if (IsEmpty(clipped)) {
        clipped = FilterRect{};
    }
    return clipped;
}

bool ValidPlanes(std::int16_t lo, std::int16_t hi) {
    return lo >= 0 && lo <= hi && hi <= kHighestPlane;
}

// Copies the planes lo to hi of a rectangle (already within the image) between an image and an
// interleaved plug-in buffer of (hi - lo + 1) bytes per pixel.
void CopyImagePlanes(const FilterRect& r, std::int16_t lo, std::int16_t hi, std::uint8_t* image,
                     std::int32_t rowBytes, std::uint8_t* buffer, bool towardsPlugin) {
    const int planes = hi - lo + 1;
    const int width = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = image + static_cast<std::ptrdiff_t>(y) * rowBytes;
        std::uint8_t* bufferRow = buffer + static_cast<std::ptrdiff_t>(y - r.top) * width * planes;
        for (int x = r.left; x < r.right; ++x) {
            for (int p = 0; p < planes; ++p) {
                std::uint8_t& pixelByte = row[x * 4 + kPlaneByte[lo + p]];
                std::uint8_t& bufferByte = bufferRow[(x - r.left) * planes + p];
                if (towardsPlugin) {
                    bufferByte = pixelByte;
                } else {
                    pixelByte = bufferByte;
                }
            }
        }
    }
}

std::uint8_t* PlaneBuffer(const FilterRect& r, std::int16_t lo, std::int16_t hi,
                          std::int32_t* rowBytes) {
    const std::size_t planes = static_cast<std::size_t>(hi - lo + 1);
    const auto width = static_cast<std::size_t>(r.right - r.left);
    const auto height = static_cast<std::size_t>(r.bottom - r.top);
    *rowBytes = static_cast<std::int32_t>(width * planes);
    return static_cast<std::uint8_t*>(
        std::calloc(std::max<std::size_t>(width * height * planes, 1), 1));
}

std::string PascalString(std::span<const std::uint8_t> data) {
    if (data.empty()) {
        return {};
    }
    const std::size_t length = std::min<std::size_t>(data[0], data.size() - 1);
    std::string text(reinterpret_cast<const char*>(data.data() + 1), length);
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace

std::optional<PiplInfo> ParsePipl(std::span<const std::uint8_t> bytes) {
    base::ByteReader reader(bytes);
    reader.U16();
    const std::uint32_t version = reader.U32();
    const std::uint32_t count = reader.U32();
    if (!reader.ok() || version != 0 || !reader.CanRead(count, 16)) {
        return std::nullopt;
    }
    PiplInfo info;
    for (std::uint32_t i = 0; i < count; ++i) {
        reader.Skip(4);  // vendor
        const std::uint32_t key = reader.U32();
        reader.U32();  // id
        const std::uint32_t length = reader.U32();
        const std::span<const std::uint8_t> data = reader.Bytes(length);
        if (!reader.ok()) {
            return std::nullopt;
        }
        base::ByteReader value(data);
        switch (key) {
            case kPiplKeyKind:
                if (value.U32() != kFilterKind || !value.ok()) {
                    return std::nullopt;
                }
                break;
            case kPiplKeyEntryPoint: {
                const std::size_t n = std::min(data.size(), kEntryPointBufferSize);
                info.entryPoint.assign(reinterpret_cast<const char*>(data.data()), n);
                info.entryPoint.resize(std::strlen(info.entryPoint.c_str()));
                break;
            }
            case kPiplKeyVersion: {
                const std::uint16_t minor = value.U16();
                const std::uint16_t major = value.U16();
                if (!value.ok() || major > kHighestMajorVersion ||
                    (major == kHighestMajorVersion && minor != 0)) {
                    return std::nullopt;
                }
                break;
            }
            case kPiplKeyCategory:
                info.category = PascalString(data);
                break;
            case kPiplKeyName:
                info.name = PascalString(data);
                break;
            default:
                break;
        }
    }
    if (info.entryPoint.empty() || info.category.empty() || info.name.empty()) {
        return std::nullopt;
    }
    return info;
}

PSFilter_::PSFilter_(const std::string& fileName) {
    module_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) {
        std::error_code error;
        status_ = std::filesystem::exists(fileName, error) ? ENOEXEC : ENOENT;
        return;
    }
    auto pipl = reinterpret_cast<FilterPiplFunction>(dlsym(module_, "ZenorFilterPipl"));
    for (std::uint32_t index = 0; pipl != nullptr && index < kMaxPiplCount; ++index) {
        std::uint32_t size = 0;
        const std::uint8_t* bytes = pipl(index, &size);
        if (bytes == nullptr) {
            break;
        }
        std::optional<PiplInfo> parsed = ParsePipl({bytes, size});
        if (!parsed) {
            continue;
        }
        auto entry = reinterpret_cast<FilterEntryPoint>(dlsym(module_, parsed->entryPoint.c_str()));
        if (entry != nullptr) {
            info_ = std::move(*parsed);
            entry_ = entry;
            status_ = 0;
            return;
        }
    }
    status_ = kStatusNoPipl;
}

PSFilter_::~PSFilter_() {
    FreeBuffers();
    HandleDispose(parameters_);
    if (module_ != nullptr) {
        dlclose(module_);
    }
}

void PSFilter_::FreeBuffers() {
    std::free(inBuffer_);
    std::free(outBuffer_);
    inBuffer_ = nullptr;
    outBuffer_ = nullptr;
}

std::int16_t PSFilter_::Call(std::int16_t selector) {
    std::int16_t result = 0;
    entry_(selector, &record_, &data_, &result);
    return result;
}

void PSFilter_::PrepareRecord() {
    if (recordPrepared_) {
        return;
    }
    recordPrepared_ = true;
    record_.serialNumber = 0;
    record_.abortProc = HostAbort;
    record_.progressProc = HostProgress;
    record_.maxSpace = kMaxSpace;
    record_.hostSig = kHostSignature;
    record_.hostProc = HostNothing;
    record_.processEvent = HostNoEvent;
    record_.platformData = nullptr;
    record_.bufferProcs = &kBufferProcs;
    record_.handleProcs = &kHandleProcs;
    record_.displayPixels = HostDisplayPixels;
    record_.advanceState = HostAdvanceState;
    record_.imageMode = kFilterModeRgb;
    record_.background[3] = 255;
    record_.foreground[3] = 255;
    record_.dummyPlaneValue = -1;
    record_.supportsAbsolute = 1;
    record_.inLayerPlanes = record_.outLayerPlanes = record_.absLayerPlanes = 3;
    record_.inTransparencyMask = record_.outTransparencyMask = record_.absTransparencyMask = 1;
    record_.inPlaneBytes = record_.outPlaneBytes = 1;
    const FilterPoint tile{kTileSide, kTileSide};
    record_.inTileSize = record_.absTileSize = record_.outTileSize = record_.maskTileSize = tile;
    record_.depth = 8;
}

std::int16_t PSFilter_::RunParameters() {
    PrepareRecord();
    const std::int16_t result = Call(kFilterSelectorParameters);
    if (parameters_ != record_.parameters) {
        HandleDispose(parameters_);
    }
    parameters_ = record_.parameters;
    return result;
}

std::int16_t PSFilter_::RunPrepare() {
    PrepareRecord();
    progress_ = 0;
    record_.planes = 3;
    record_.imageSize = {static_cast<std::int16_t>(height_), static_cast<std::int16_t>(width_)};
    record_.wholeSize = record_.imageSize;
    record_.floatCoord = record_.imageSize;
    record_.filterRect = {0, 0, static_cast<std::int16_t>(height_),
                          static_cast<std::int16_t>(width_)};
    record_.imageHRes = record_.imageVRes = kResolution72Dpi;
    record_.parameters = parameters_;
    record_.inRect = record_.outRect = record_.maskRect = FilterRect{};
    stopRequested_ = false;
    return Call(kFilterSelectorPrepare);
}

std::int16_t PSFilter_::Run() {
    const std::int16_t started = Call(kFilterSelectorStart);
    if (started != 0) {
        return started;
    }
    while (!IsEmpty(record_.inRect) || !IsEmpty(record_.outRect) ||
           (record_.haveMask && !IsEmpty(record_.maskRect))) {
        const std::int16_t advanced = AdvanceState();
        if (advanced != 0) {
            Call(kFilterSelectorFinish);
            return advanced;
        }
        const std::int16_t continued = Call(kFilterSelectorContinue);
        if (continued != 0) {
            Call(kFilterSelectorFinish);
            return continued;
        }
    }
    return AdvanceState();
}

std::int16_t PSFilter_::Apply(bool reuseParameters, FilterProgressCallback progress,
                              std::uint32_t cookie, const std::uint8_t* pixels, std::int32_t width,
                              std::int32_t height, std::int32_t rowBytes, std::uint8_t* work) {
    if (entry_ == nullptr) {
        return kFilterErrorNoFilterRunning;
    }
    g_running = this;
    source_ = pixels;
    work_ = work;
    width_ = width;
    height_ = height;
    rowBytes_ = rowBytes;
    callback_ = progress;
    cookie_ = cookie;
    std::int16_t result = 0;
    if (!reuseParameters || parameters_ == nullptr) {
        result = RunParameters();
    }
    if (result >= 0) {
        result = RunPrepare();
        if (result >= 0) {
            result = Run();
        }
    }
    FreeBuffers();
    record_.inData = record_.outData = nullptr;
    g_running = nullptr;
    return result;
}

std::int16_t PSFilter_::AdvanceState() {
    std::free(inBuffer_);
    inBuffer_ = nullptr;
    record_.inData = nullptr;
    if (outBuffer_ != nullptr) {
        CopyImagePlanes(keptOutRect_, keptOutLo_, keptOutHi_, work_, rowBytes_, outBuffer_, false);
        std::free(outBuffer_);
        outBuffer_ = nullptr;
        record_.outData = nullptr;
    }
    if (!IsEmpty(record_.inRect)) {
        if (!ValidPlanes(record_.inLoPlane, record_.inHiPlane)) {
            return kFilterErrorBadPlaneRange;
        }
        record_.inRect = ClipToImage(record_.inRect, width_, height_);
        inBuffer_ =
            PlaneBuffer(record_.inRect, record_.inLoPlane, record_.inHiPlane, &record_.inRowBytes);
        CopyImagePlanes(record_.inRect, record_.inLoPlane, record_.inHiPlane,
                        const_cast<std::uint8_t*>(source_), rowBytes_, inBuffer_, true);
        record_.inData = inBuffer_;
    }
    if (!IsEmpty(record_.outRect)) {
        if (!ValidPlanes(record_.outLoPlane, record_.outHiPlane)) {
            return kFilterErrorBadPlaneRange;
        }
        record_.outRect = ClipToImage(record_.outRect, width_, height_);
        outBuffer_ = PlaneBuffer(record_.outRect, record_.outLoPlane, record_.outHiPlane,
                                 &record_.outRowBytes);
        CopyImagePlanes(record_.outRect, record_.outLoPlane, record_.outHiPlane, work_, rowBytes_,
                        outBuffer_, true);
        record_.outData = outBuffer_;
        keptOutRect_ = record_.outRect;
        keptOutLo_ = record_.outLoPlane;
        keptOutHi_ = record_.outHiPlane;
    }
    return 0;
}

void PSFilter_::Progress(std::int32_t done, std::int32_t total) {
    progress_ = total != 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
    if (callback_ != nullptr) {
        stopRequested_ = !callback_(progress_, cookie_);
    }
}

bool PSFilter_::Abort() {
    if (callback_ == nullptr) {
        return false;
    }
    if (stopRequested_) {
        return true;
    }
    return !callback_(progress_, cookie_);
}
