#include "framework/caption_fonts.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "persistence/resource_settings.h"

namespace framework {

namespace {

constexpr std::uint32_t kStrCaptionFace = 2193;
constexpr std::uint32_t kStrCaptionSize = 2192;
constexpr std::uint32_t kStrSmallSize = 2195;
constexpr std::uint32_t kStrSmallFace = 2196;
constexpr std::uint32_t kStrCaptionOffset = 2198;
constexpr std::uint32_t kStrFallbackFace = 2124;
constexpr std::uint32_t kStrFallbackSizeAndOffset = 2125;
constexpr int kCaptionWeight = 700;
constexpr int kSmallWeight = 100;
constexpr int kFallbackPixelHeight = 12;

// "points;x;y": the numbers before each semicolon, as strtol reads them.
std::vector<int> SplitNumbers(const std::string& text) {
    std::vector<int> numbers;
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        const std::size_t end = text.find(';', start);
        const std::string part = text.substr(start, end == std::string::npos ? end : end - start);
        numbers.push_back(static_cast<int>(std::strtol(part.c_str(), nullptr, 10)));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return numbers;
}

int PixelHeight(int points, int dpi) {
    return static_cast<int>(std::lround(static_cast<double>(points) * dpi / 72.0));
}

QFont MakeFont(const std::string& face, int points, int weight, int dpi) {
    const int height = std::abs(PixelHeight(points, dpi));
    QFont font(QString::fromStdString(face));
    font.setPixelSize(height != 0 ? height : kFallbackPixelHeight);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace

CaptionFonts LoadCaptionFonts(int dpi, ui::Point offset) {
    const std::optional<QFont> caption =
        persistence::CreateFontFromResource(kStrCaptionFace, kStrCaptionSize);
    const std::optional<QFont> small =
        persistence::CreateFontFromResource(kStrSmallFace, kStrSmallSize);
    if (caption && small) {
        if (const auto pair = persistence::LoadIntPairFromResource(kStrCaptionOffset)) {
            offset = {pair->a, pair->b};
        }
        return {*caption, *small, offset};
    }
    const std::string face = persistence::LoadResString(kStrFallbackFace);
    const std::vector<int> numbers =
        SplitNumbers(persistence::LoadResString(kStrFallbackSizeAndOffset));
    const int points = numbers.empty() ? 0 : numbers[0];
    if (numbers.size() >= 3) {
        offset = {numbers[1], numbers[2]};
    }
    const int smallPoints = points > 0 ? points - 1 : points < 0 ? points + 1 : 0;
    return {caption.value_or(MakeFont(face, points, kCaptionWeight, dpi)),
            small.value_or(MakeFont(face, smallPoints, kSmallWeight, dpi)), offset};
}

}  // namespace framework
