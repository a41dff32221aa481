#include "persistence/material_services.h"

#include "engine/resources/material.h"
#include "engine/resources/material_blob.h"
#include "engine/resources/texture.h"
#include "engine/resources/texture_sources.h"
#include "engine/zv_api.h"
#include "persistence/extended_info.h"
#include "persistence/handle_helpers.h"
#include "persistence/material_clipboard.h"

// Qt last: its keyword macros must not reach the headers above.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace zoruvis {
namespace {

// The key under which engine objects carry their extended information.
constexpr std::uint32_t kExtendedInfoKey = 0x58465049;  // "IPFX"
constexpr std::size_t kMaxPastedText = 1023;
constexpr float kDefaultGrey = 0.66f;

CXFPExtendedInfo* ExtInfoOf(LoadedPart_* part) {
    PartUserObject* object = nullptr;
    if (part == nullptr || ZVGetPartUserObject(part, kExtendedInfoKey, &object) != base::kOk) {
        return nullptr;
    }
    return dynamic_cast<CXFPExtendedInfo*>(object);
}

bool SetExtInfo(LoadedPart_* part, const std::string& text) {
    if (part == nullptr) {
        return false;
    }
    CXFPExtendedInfo* info = ExtInfoOf(part);
    if (info == nullptr) {
        info = new CXFPExtendedInfo;
        if (ZVSetPartUserObject(part, kExtendedInfoKey, info) != base::kOk) {
            delete info;
            return false;
        }
    }
    info->SetText(text);
    return true;
}

bool GetExtInfo(LoadedPart_* part, std::string& out) {
    const CXFPExtendedInfo* info = ExtInfoOf(part);
    if (info == nullptr) {
        return false;
    }
    out = info->text();
    return true;
}

}  // namespace

std::optional<MaterialDesc> GetMaterialDesc(const zvhMaterialWrapper& material) {
    MaterialDesc desc;
    if (!material.IsValid() || ZVGetMaterialDesc(material.Get(), &desc) != base::kOk) {
        return std::nullopt;
    }
    return desc;
}

std::optional<std::vector<std::uint8_t>> MaterialToBlob(const zvhMaterialWrapper& material) {
    const auto desc = GetMaterialDesc(material);
    if (!desc) {
        return std::nullopt;
    }
    return WriteMaterialDescBlob(*desc);
}

bool MaterialMatchesBlob(const zvhMaterialWrapper& material, std::span<const std::uint8_t> blob) {
    // Compared as stored: fields a blob does not carry do not count.
    const auto ownBlob = MaterialToBlob(material);
    const auto held = ownBlob ? ReadMaterialDescBlob(*ownBlob) : std::nullopt;
    const auto other = ReadMaterialDescBlob(blob);
    std::uint8_t equal = 0;
    return held && other && ZVCompareMaterialDescs(&*held, &*other, &equal) == base::kOk &&
           equal != 0;
}

std::optional<float> GetMaterialFactorIfSet(const zvhMaterialWrapper& material) {
    std::uint8_t set = 0;
    float factor = 0;
    if (!material.IsValid() || !ZVGetMaterialFactor(material, &set, &factor) || set == 0) {
        return std::nullopt;
    }
    return factor;
}

bool MakeMaterialUnique(zvhMaterialWrapper& material) {
    const auto desc = GetMaterialDesc(material);
    if (!desc) {
        return false;
    }
    zvhMaterialWrapper copy(*desc);
    if (!copy.IsValid()) {
        return false;
    }
    material = std::move(copy);
    return true;
}

bool SetExtInfoString(const zvhMaterialWrapper& material, const std::string& text) {
    return SetExtInfo(material.Get(), text);
}

bool GetExtInfoString(const zvhMaterialWrapper& material, std::string& out) {
    return GetExtInfo(material.Get(), out);
}

std::string GetExtInfoStringValue(const zvhMaterialWrapper& material) {
    std::string text;
    GetExtInfoString(material, text);
    return text;
}

bool SetExtInfoString(const zvhTextureWrapper& texture, const std::string& text) {
    return SetExtInfo(texture.Get(), text);
}

bool GetExtInfoString(const zvhTextureWrapper& texture, std::string& out) {
    return GetExtInfo(texture.Get(), out);
}

bool IsTextureWriteProtected(const zvhTextureWrapper& texture) {
    std::uint8_t protect = 0;
    return texture.IsValid() && ZVGetTextureWriteProtect(texture.Get(), &protect) == base::kOk &&
           protect != 0;
}

base::HResult CreateTextureFromImage(const image::Bitmap& image, bool ownFormat,
                                     zvhTextureWrapper& out) {
    if (image.empty()) {
        return base::kFail;
    }
    TextureLoadParams params;
    params.width = static_cast<std::uint32_t>(image.width);
    params.height = static_cast<std::uint32_t>(image.height);
    if (ownFormat) {
        params.format = kDirectFormat;
        params.filter = kLoadFilterBox;
        params.mipFilter = kLoadFilterNone;
        params.colourKey = 0;  // nothing keyed
    } else {
        params.format = static_cast<std::uint32_t>(gfx::Format::A8R8G8B8);
        params.filter = kLoadFilterTriangle;
        params.mipFilter = kLoadFilterTriangle;
        params.colourKey = kLoadKeyOpaqueBlack;
    }
    Texture_* texture = nullptr;
    const base::HResult result = ZVCreateTextureFromPixels(
        image.pixels.data(), nullptr, params.width, params.height, &params, &texture, nullptr);
    if (!base::Failed(result) && texture != nullptr) {
        out.Attach(texture, false);
    }
    return result;
}

zvhMaterialWrapper MakeDefaultMaterial() {
    return zvhMaterialWrapper(kDefaultGrey, kDefaultGrey, kDefaultGrey, 1.0f);
}

zvhMaterialWrapper MakeWhiteMaterial(float alpha) {
    return zvhMaterialWrapper(1.0f, 1.0f, 1.0f, alpha);
}

zvhMaterialWrapper MakeColorMaterial(float r, float g, float b) {
    return zvhMaterialWrapper(r, g, b, 1.0f);
}

bool CopyMaterialToClipboard(const zvhMaterialWrapper& material) {
    const auto blob = MaterialToBlob(material);
    if (!blob || qGuiApp == nullptr) {
        return false;
    }
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(persistence::kMaterialClipboardFormat),
                  QByteArray(reinterpret_cast<const char*>(blob->data()),
                             static_cast<qsizetype>(blob->size())));
    if (const std::string text = GetExtInfoStringValue(material); !text.empty()) {
        data->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

zvhMaterialWrapper PasteMaterialFromClipboard() {
    if (qGuiApp == nullptr) {
        return {};
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString format = QString::fromLatin1(persistence::kMaterialClipboardFormat);
    if (data == nullptr || !data->hasFormat(format)) {
        return {};
    }
    const QByteArray blob = data->data(format);
    zvhMaterialWrapper material(nullptr, reinterpret_cast<const std::uint8_t*>(blob.constData()),
                                static_cast<std::uint32_t>(blob.size()));
    if (material.IsValid() && data->hasText()) {
        std::string text = data->text().toStdString();
        if (!text.empty()) {
            // Cut at a character boundary, never inside one.
            std::size_t length = std::min(text.size(), kMaxPastedText);
            while (length < text.size() && length > 0 &&
                   (static_cast<unsigned char>(text[length]) & 0xC0u) == 0x80u) {
                --length;
            }
            text.resize(length);
            SetExtInfoString(material, text);
        }
    }
    return material;
}

std::vector<zvhMaterialWrapper> CollectDuplicatedMaterials(
    const std::vector<zvhMaterialWrapper>& materials) {
    std::vector<zvhMaterialWrapper> kept;
    for (const zvhMaterialWrapper& material : materials) {
        if (!material.IsValid()) {
            continue;
        }
        const bool known = std::any_of(kept.begin(), kept.end(), [&](const auto& held) {
            std::uint8_t same = 0;
            return held.Get() == material.Get() ||
                   (ZVCompareMaterials(held.Get(), material.Get(), &same) == base::kOk &&
                    same != 0);
        });
        if (!known) {
            kept.push_back(material);
        }
    }
    return kept;
}

}  // namespace zoruvis
