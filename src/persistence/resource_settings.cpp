#include "persistence/resource_settings.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/ui/resources.h"

namespace persistence {
namespace {

constexpr std::uint32_t kDialogFaceNameString = 2124;
constexpr std::uint8_t kDefaultCharSet = 1;
constexpr std::uint8_t kTrueTypeOnlyPrecision = 7;
constexpr std::uint8_t kAntialiasedQuality = 4;
constexpr std::uint8_t kVariablePitchSwiss = 0x22;

StringResourceSource& Source() {
    static StringResourceSource source;
    return source;
}

// strtol in base 10 over a view: the number and where it stopped; `end` equals `start` when
// there was no number.
struct Parsed {
    std::int32_t value = 0;
    std::size_t end = 0;
};
Parsed ParseLong(std::string_view text, std::size_t start) {
    const std::string copy(text.substr(std::min(start, text.size())));
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(copy.c_str(), &end, 10);
    const long clamped = std::clamp<long>(value, INT32_MIN, INT32_MAX);
    return {static_cast<std::int32_t>(clamped),
            start + static_cast<std::size_t>(end - copy.c_str())};
}

// Rounds as the system's multiply-divide does: to the nearest, halves away from zero.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    const std::int64_t product = std::int64_t{a} * b;
    const std::int64_t half = c / 2;
    return static_cast<std::int32_t>(product >= 0 ? (product + half) / c : (product - half) / c);
}

std::optional<std::string> Load(std::uint32_t id) {
    auto text = Source() ? Source()(id) : ui::Resources::Get().String(id);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

void SetStringResourceSource(StringResourceSource source) {
    Source() = std::move(source);
}

std::string LoadResString(std::uint32_t id) {
    return Load(id).value_or(std::string());
}

std::string GetSecondLine(std::string_view text) {
    const std::size_t first = text.find('\n');
    if (first == std::string_view::npos) {
        return std::string(text);
    }
    const std::string_view rest = text.substr(first + 1);
    if (!rest.empty()) {
        return std::string(rest.substr(0, rest.find('\n')));
    }
    return std::string(text.substr(0, first));
}

std::string LoadResStringTip(std::uint32_t id) {
    return GetSecondLine(LoadResString(id));
}

std::optional<IntPair> ParseIntPair(std::string_view text, std::int32_t* partial) {
    const Parsed a = ParseLong(text, 0);
    if (a.value == 0) {
        return std::nullopt;
    }
    if (partial != nullptr) {
        *partial = a.value;
    }
    // Exactly one separating character, which must be there.
    if (a.end >= text.size()) {
        return std::nullopt;
    }
    const Parsed b = ParseLong(text, a.end + 1);
    if (b.value == 0) {
        return std::nullopt;
    }
    return IntPair{a.value, b.value};
}

std::optional<std::uint32_t> ParseColorRef(std::string_view text) {
    std::uint32_t channels[3] = {};
    std::size_t position = 0;
    for (int i = 0; i < 3; ++i) {
        const Parsed number = ParseLong(text, position);
        if (number.end == position) {
            return std::nullopt;
        }
        channels[i] = static_cast<std::uint32_t>(number.value) & 0xFFu;
        position = number.end;
        const bool last = i == 2;
        if (last) {
            if (position != text.size()) {
                return std::nullopt;
            }
        } else {
            if (position >= text.size() || text[position] != ';') {
                return std::nullopt;
            }
            ++position;
        }
    }
    return channels[0] | channels[1] << 8 | channels[2] << 16;
}

std::optional<IntPair> LoadIntPairFromResource(std::uint32_t id) {
    const auto text = Load(id);
    return text ? ParseIntPair(*text) : std::nullopt;
}

IntPair GetSizeFromResourceOr(std::uint32_t id, IntPair fallback) {
    return LoadIntPairFromResource(id).value_or(fallback);
}

std::optional<std::uint32_t> LoadColorRefFromResource(std::uint32_t id) {
    const auto text = Load(id);
    return text ? ParseColorRef(*text) : std::nullopt;
}

std::optional<std::uint32_t> LoadColorFromResource(std::uint32_t id) {
    const auto colorRef = LoadColorRefFromResource(id);
    if (!colorRef) {
        return std::nullopt;
    }
    return ColorRefToOpaqueArgb(*colorRef);
}

std::uint32_t GetColorFromResourceOr(std::uint32_t id, std::uint32_t fallbackArgb) {
    return LoadColorFromResource(id).value_or(fallbackArgb);
}

std::optional<LogFont> LogFontFromResource(std::uint32_t faceId, std::uint32_t sizeId, int dpi) {
    const auto face = Load(faceId);
    const auto size = LoadIntPairFromResource(sizeId);
    if (!face || !size) {
        return std::nullopt;
    }
    LogFont font;
    font.height = -MulDiv(size->a, dpi, 72);
    font.weight = size->b;
    font.charSet = kDefaultCharSet;
    font.outPrecision = kTrueTypeOnlyPrecision;
    font.quality = kAntialiasedQuality;
    font.SetFaceName(*face);
    return font;
}

QFont ToQFont(const LogFont& logFont) {
    QFont font(QString::fromStdString(logFont.FaceName()));
    if (logFont.height != 0) {
        font.setPixelSize(std::abs(logFont.height));
    }
    if (logFont.weight > 0) {
        font.setWeight(static_cast<QFont::Weight>(std::clamp(logFont.weight, 1, 1000)));
    }
    font.setItalic(logFont.italic != 0);
    font.setUnderline(logFont.underline != 0);
    font.setStrikeOut(logFont.strikeOut != 0);
    if (logFont.quality == kAntialiasedQuality) {
        font.setStyleStrategy(QFont::PreferAntialias);
    }
    return font;
}

std::optional<QFont> CreateFontFromResource(std::uint32_t faceId, std::uint32_t sizeId) {
    int dpi = 96;
    if (qGuiApp != nullptr && QGuiApplication::primaryScreen() != nullptr) {
        dpi = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    }
    const auto font = LogFontFromResource(faceId, sizeId, dpi);
    if (!font) {
        return std::nullopt;
    }
    return ToQFont(*font);
}

const LogFont& GetDefaultDialogFont() {
    static const LogFont font = [] {
        LogFont f;
        if (qGuiApp != nullptr) {
            f.SetFaceName(
                QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString());
        }
        f.height = -11;
        f.weight = kNormalWeight;
        f.charSet = kDefaultCharSet;
        f.outPrecision = kTrueTypeOnlyPrecision;
        f.pitchAndFamily = kVariablePitchSwiss;
        if (const auto face = Load(kDialogFaceNameString)) {
            f.SetFaceName(*face);
        }
        return f;
    }();
    return font;
}

}  // namespace persistence
