#include "dbui/plant_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/sql/database.h"

namespace dbui {

std::optional<double> PlantFieldNumber(const sql::Statement& row, int column) {
    switch (row.TypeOf(column)) {
        case sql::FieldType::Long:
            return static_cast<double>(*row.GetLong(column));
        case sql::FieldType::Single:
            return static_cast<double>(*row.GetSingle(column));
        case sql::FieldType::Double:
            return *row.GetDouble(column);
        case sql::FieldType::Text: {
            const std::string text = *row.GetText(column);
            const char* begin = text.data();
            const char* end = text.data() + text.size();
            while (begin != end && *begin == ' ') {
                ++begin;
            }
            double value = 0;
            const auto [stop, error] = std::from_chars(begin, end, value);
            if (error != std::errc() || stop == begin) {
                return std::nullopt;
            }
            return value;
        }
        case sql::FieldType::Null:
        case sql::FieldType::Binary:
            break;
    }
    return std::nullopt;
}

int PlantFieldInteger(const sql::Statement& row, int column) {
    const std::optional<double> value = PlantFieldNumber(row, column);
    if (!value || !std::isfinite(*value)) {
        return 0;
    }
    constexpr double kLimit = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(*value, -kLimit, kLimit));
}

std::string PlantFieldText(const sql::Statement& row, int column) {
    if (row.TypeOf(column) == sql::FieldType::Text) {
        return *row.GetText(column);
    }
    const std::optional<double> value = PlantFieldNumber(row, column);
    if (!value) {
        return {};
    }
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace dbui
