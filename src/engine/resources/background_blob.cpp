#include "engine/resources/background_blob.h"

#include <algorithm>
#include <cstring>

#include "engine/resources/texture.h"
#include "engine/resources/texture_sources.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/text_encoding.h"

namespace {

constexpr char kMagic[4] = {'Z', 'V', 'B', 'G'};
constexpr std::size_t kMainNameFlagOffset = 115;
constexpr std::size_t kMinimumRecordSize = 96;
constexpr std::size_t kRecordNameOffset = 96;
constexpr std::uint32_t kRecordKindBase = 1000;
constexpr std::uint32_t kKindWithAlternateColour = 1001;
constexpr std::uint32_t kKindWithOption3 = 1004;

std::string SourceName(const Texture_* texture) {
    return texture != nullptr ? base::EncodeStoredText(texture->LoadedName()) : std::string();
}

Texture_* TextureFromStoredName(const std::string& storedName) {
    if (storedName.empty()) {
        return nullptr;
    }
    Texture_* texture = nullptr;
    CreateTextureFromFile(base::DecodeStoredText(storedName), nullptr, &texture, true);
    return texture;
}

}  // namespace

std::array<std::uint8_t, kBackgroundHeaderSize> WriteBackgroundHeader(const BackgroundSettings& s,
                                                                      bool mainNameFollows) {
    base::ByteWriter out;
    out.Bytes(kMagic, 4);
    out.U32(kBackgroundHeaderSize);
    out.U32(s.kind);
    for (const ColourF* colour : {&s.colour1, &s.colour2, &s.colour3, &s.colour4}) {
        WriteColour(out, *colour);
    }
    out.U32(static_cast<std::uint32_t>(s.images.size()));
    out.F32(s.heightFactor);
    out.F32(s.rotationAngle);
    out.F32(s.angle);
    out.F32(s.verticalFieldOfView);
    out.U8(s.cropped);
    out.U8(s.fieldOfViewFit);
    for (float value : s.cropRectangle) {
        out.F32(value);
    }
    out.U8(s.stretched);
    out.U8(mainNameFollows ? 1 : 0);
    out.U32(s.wordH);
    out.U32(s.wordI);
    out.U32(s.wordJ);
    out.U32(s.wordK);
    out.Zeros(kBackgroundHeaderSize - out.size());
    std::array<std::uint8_t, kBackgroundHeaderSize> header{};
    std::memcpy(header.data(), out.bytes().data(), kBackgroundHeaderSize);
    return header;
}

void ApplyBackgroundHeader(std::span<const std::uint8_t, kBackgroundHeaderSize> header,
                           std::uint32_t headerSize, BackgroundSettings& s) {
    base::ByteReader in(header.data(), header.size());
    in.Seek(8);
    s.kind = in.U32();
    for (ColourF* colour : {&s.colour1, &s.colour2, &s.colour3, &s.colour4}) {
        *colour = ReadColour(in);
    }
    in.U32();  // the image count, read with the names
    s.heightFactor = in.F32();
    s.rotationAngle = in.F32();
    s.angle = in.F32();
    s.verticalFieldOfView = in.F32();
    s.cropped = in.U8();
    s.fieldOfViewFit = in.U8();
    for (float& value : s.cropRectangle) {
        value = in.F32();
    }
    if (headerSize != kBackgroundHeaderSize) {
        return;  // an older header ends before the rest
    }
    s.stretched = in.U8();
    in.U8();
    s.wordH = in.U32();
    s.wordI = in.U32();
    s.wordJ = in.U32();
    s.wordK = in.U32();
}

std::vector<std::uint8_t> WriteBackgroundBlob(const BackgroundSettings& settings,
                                              BackgroundNameVisitor* visitor) {
    const std::string mainName = SourceName(settings.mainTexture);
    const bool mainNameFollows = !mainName.empty();
    const auto header = WriteBackgroundHeader(settings, mainNameFollows);
    base::ByteWriter out;
    out.Bytes(header.data(), header.size());
    const auto writeName = [&](const std::string& name) {
        out.CString(name);
        if (visitor != nullptr) {
            visitor->VisitName(name, 0);
        }
    };
    if (mainNameFollows) {
        writeName(mainName);
    }
    for (const Texture_* image : settings.images) {
        writeName(SourceName(image));
    }
    return out.Take();
}

bool LoadBackgroundBlob(std::span<const std::uint8_t> blob, BackgroundSettings& settings,
                        std::uint32_t* consumed) {
    settings = BackgroundSettings{};
    if (consumed != nullptr) {
        *consumed = 0;
    }
    base::ByteReader in(blob);
    const auto magic = in.Bytes(4);
    const std::uint32_t headerSize = in.U32();
    if (!in.ok() || std::memcmp(magic.data(), kMagic, 4) != 0 || headerSize < 8 ||
        headerSize > blob.size()) {
        return false;
    }
    std::array<std::uint8_t, kBackgroundHeaderSize> header{};
    std::memcpy(header.data(), blob.data(), std::min(headerSize, kBackgroundHeaderSize));
    base::ByteReader fields(header.data(), header.size());
    fields.Seek(76);
    const std::uint32_t imageCount = fields.U32();
    const bool mainNameFollows =
        header[kMainNameFlagOffset] != 0 && headerSize > kMainNameFlagOffset;

    // Every name is at least its NUL: a count beyond the bytes left cannot be true.
    in.Seek(headerSize);
    if (!in.CanRead(std::uint64_t{imageCount} + (mainNameFollows ? 1 : 0))) {
        return false;
    }
    std::vector<std::string> names;
    const std::size_t nameCount = imageCount + (mainNameFollows ? 1u : 0u);
    for (std::size_t i = 0; i < nameCount; ++i) {
        names.push_back(in.CString());
        if (!in.ok()) {
            return false;
        }
    }

    BackgroundSettings read;
    ApplyBackgroundHeader(header, headerSize, read);
    std::size_t next = 0;
    if (mainNameFollows) {
        read.mainTexture = TextureFromStoredName(names[next++]);
    }
    for (; next < names.size(); ++next) {
        read.images.push_back(TextureFromStoredName(names[next]));
    }
    settings = std::move(read);
    if (consumed != nullptr) {
        *consumed = static_cast<std::uint32_t>(in.position());
    }
    return true;
}

void ReleaseBackgroundTextures(BackgroundSettings& settings) {
    for (Texture_*& image : settings.images) {
        ReleaseTexture(image);
        image = nullptr;
    }
    settings.images.clear();
    ReleaseTexture(settings.mainTexture);
    settings.mainTexture = nullptr;
}

BackgroundSettings CopyBackgroundSettings(const BackgroundSettings& settings) {
    BackgroundSettings copy = settings;
    for (Texture_* image : copy.images) {
        AddRefTexture(image);
    }
    AddRefTexture(copy.mainTexture);
    return copy;
}

float ComputeSettingsValue(float* a, float* b, float* c) {
    if (a == nullptr || b == nullptr || c == nullptr) {
        return 0;
    }
    const float largest = std::max({*a, *b, *c});
    if (largest <= 1.0f) {
        return 1.0f;
    }
    *a /= largest;
    *b /= largest;
    *c /= largest;
    return largest;
}

base::HResult FillSettingsBlock(std::span<const std::uint8_t> record,
                                BackgroundSettings& settings) {
    if (record.size() < kMinimumRecordSize) {
        return base::kFail;
    }
    settings = BackgroundSettings{};
    base::ByteReader in(record);
    std::array<float, 24> floats{};
    const std::uint32_t kind = in.U32() + kRecordKindBase;
    for (std::size_t i = 1; i < floats.size(); ++i) {
        floats[i] = in.F32();
    }
    const auto colourAt = [&floats](std::size_t first) {
        ColourF c{floats[first], floats[first + 1], floats[first + 2], 1.0f};
        ComputeSettingsValue(&c.r, &c.g, &c.b);
        return c;
    };
    settings.kind = kind;
    settings.colour1 = colourAt(kind == kKindWithAlternateColour ? 7 : 1);
    settings.colour2 = colourAt(4);
    settings.colour3 = colourAt(13);
    settings.colour4 = colourAt(10);
    settings.verticalFieldOfView = floats[16];
    settings.heightFactor = floats[18];
    if (kind == kKindWithOption3) {
        settings.stretched = 1;
    }
    std::uint32_t hasImage = 0;
    std::memcpy(&hasImage, record.data() + 92, 4);
    if (hasImage != 0) {
        base::ByteReader names(record.subspan(kRecordNameOffset));
        const std::string name = names.CString();
        if (names.ok()) {
            if (Texture_* texture = TextureFromStoredName(name)) {
                settings.images.push_back(texture);
            }
        }
    }
    return base::kOk;
}
