#include "dbui/plant_details_values.h"

#include <QPainter>
#include <charconv>

#include "dbui/plant_media.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {

namespace {

constexpr int kFirstCode = 1;
constexpr int kLastCode = 99;

bool IsSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t';
}

std::string MonthName(int month) {
    std::string name;
    GetMonthName(month, name);
    return name;
}

}  // namespace

std::uint32_t HeightClassImage(double upperHeightCm) {
    if (upperHeightCm <= 20) {
        return res::img::PlantHeightClass1;
    }
    if (upperHeightCm <= 100) {
        return res::img::PlantHeightClass2;
    }
    if (upperHeightCm <= 200) {
        return res::img::PlantHeightClass3;
    }
    return res::img::PlantHeightClass4;
}

std::vector<int> ParseCodeList(std::string_view text, int lowest, int highest) {
    std::vector<int> codes;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i])) {
            ++i;
        }
        if (i == text.size()) {
            break;
        }
        int value = 0;
        const auto [stop, error] =
            std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (error != std::errc() || value < lowest || value > highest) {
            break;
        }
        i = static_cast<std::size_t>(stop - text.data());
        // A number runs up to a separator: "3a" is no code.
        if (i < text.size() && !IsSeparator(text[i])) {
            break;
        }
        codes.push_back(value);
    }
    return codes;
}

std::string FormatPlantCodes(std::string_view text, PlantValueTable table) {
    std::string joined;
    for (int code : ParseCodeList(text, kFirstCode, kLastCode)) {
        const std::string name = PlantValueText(table, static_cast<std::uint32_t>(code));
        if (name.empty()) {
            continue;
        }
        joined += joined.empty() ? name : ", " + name;
    }
    return joined;
}

std::string MonthRangeLabel(int from, int to) {
    if (from == 0 && to == 0) {
        return ui::LoadString(res::str::PlantNoMonths);
    }
    if (from == to) {
        return MonthName(from);
    }
    return MonthName(from) + ui::LoadString(res::str::PlantMonthRangeSeparator) + MonthName(to);
}

std::pair<double, double> MonthRangePercent(int from, int to) {
    const auto start = [](int month) {
        return month < 1 || month > 12 ? 0.0 : (month - 1) * 100.0 / 12.0;
    };
    const auto end = [](int month) { return month < 1 || month > 12 ? 0.0 : month * 100.0 / 12.0; };
    return {start(from), end(to)};
}

double GradedValuePercent(int value, int top) {
    if (top < 1 || value < 1) {
        return 0;
    }
    return value >= top ? 100.0 : value * 100.0 / top;
}

QImage FlowerColourSwatches(const QImage& strip, const std::vector<int>& codes) {
    if (codes.empty() || strip.isNull()) {
        return {};
    }
    const int cell = strip.width() / kFlowerColourCount;
    QImage swatches(cell * static_cast<int>(codes.size()), strip.height(), QImage::Format_ARGB32);
    swatches.fill(Qt::transparent);
    QPainter painter(&swatches);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const QRect source((codes[i] - 1) * cell, 0, cell, strip.height());
        painter.drawImage(QPoint(static_cast<int>(i) * cell, 0), strip, source);
    }
    return swatches;
}

}  // namespace dbui
