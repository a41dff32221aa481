#include "framework/platform_services.h"

#include <map>
#include <span>
#include <system_error>
#include <utility>

#include "platform/base/resources.h"
#include "platform/ui/resources.h"

namespace framework {

namespace fs = std::filesystem;

std::optional<fs::path> ResolveShortcut(const fs::path& link) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(link, error))) {
        return std::nullopt;
    }
    const fs::path target = fs::canonical(link, error);
    if (error || !fs::exists(target, error)) {
        return std::nullopt;
    }
    return target;
}

namespace {

// One process-wide cache, used on the user-interface thread only.
std::map<std::pair<const base::ResourceModule*, std::uint32_t>, std::unique_ptr<QImage>>&
ImageCache() {
    static auto* cache = new std::map<std::pair<const base::ResourceModule*, std::uint32_t>,
                                      std::unique_ptr<QImage>>;
    return *cache;
}

// The image's bytes in the module: an image resource, else a page resource of the same id.
std::optional<std::span<const std::uint8_t>> FindImageBytes(std::uint32_t id,
                                                            const base::ResourceModule* module) {
    if (module == nullptr) {
        return std::nullopt;
    }
    for (std::string_view type : {kImageResourceType, kPageResourceType}) {
        if (auto bytes = module->Find(type, id)) {
            return bytes;
        }
    }
    return std::nullopt;
}

std::unique_ptr<QImage> Decode(std::uint32_t id, const base::ResourceModule* module) {
    QImage image;
    if (auto bytes = FindImageBytes(id, module)) {
        image.loadFromData(bytes->data(), static_cast<int>(bytes->size()));
    }
    if (image.isNull()) {
        image = ui::Resources::Get().Image(id);
    }
    if (image.isNull()) {
        return nullptr;
    }
    return std::make_unique<QImage>(std::move(image));
}

const QImage* Cached(std::uint32_t id, const base::ResourceModule* module) {
    if (id == 0) {
        return nullptr;
    }
    auto& cache = ImageCache();
    auto it = cache.find({module, id});
    if (it == cache.end()) {
        std::unique_ptr<QImage> image = Decode(id, module);
        if (!image) {
            return nullptr;
        }
        it = cache.emplace(std::pair(module, id), std::move(image)).first;
    }
    return it->second.get();
}

}  // namespace

std::unique_ptr<QImage> ZFLoadImageResource(std::uint32_t id, const base::ResourceModule* module) {
    const QImage* cached = Cached(id, module);
    return cached != nullptr ? std::make_unique<QImage>(cached->copy()) : nullptr;
}

const QImage* ZFLoadImageResourceShared(std::uint32_t id, const base::ResourceModule* module) {
    return Cached(id, module);
}

void FreeImageResourceCache() {
    ImageCache().clear();
}

}  // namespace framework
