#include "dbui/plant_query.h"

#include <charconv>
#include <cmath>

namespace dbui {
namespace {

constexpr std::array<const char*, kPlantSizeCount> kSizePieces = {
    "[Wuchshöhe von (in cm)] >= ?", "[Wuchshöhe bis (in cm)] <= ?",
    "[Durchmesser von (in cm)] >= ?", "[Durchmesser bis (in cm)] <= ?"};

constexpr std::array<const char*, kPlantPropertyCount> kPropertyPieces = {
    "[Schnittblume] = ?", "[Giftig] = ?", "[Duft] = ?", "[Pflegeleicht] = ?"};

constexpr std::array<const char*, kPlantMonthCount> kMonthPieces = {
    "[Blütezeit von (Monat)] >= ?",        "[Blütezeit bis (Monat)] <= ?",
    "[Aussaat Freiland von (Monat)] >= ?", "[Aussaat Freiland bis (Monat)] <= ?",
    "[Erntezeit von (Monat)] >= ?",        "[Erntezeit bis (Monat)] <= ?"};

// A list field matches its code as one element: the field, padded with a blank on both
// sides, holds the code with no digit before or after it.
constexpr std::array<const char*, kPlantCodeCount> kCodePieces = {
    "(' ' || [Blütenfarbe] || ' ') LIKE ?",
    "(' ' || [Bodenart] || ' ') LIKE ?",
    "[Lebensform] = ?",
    "[Gruppe] = ?",
    "[Lichtanspruch] = ?",
    "[Wasserbedarf] = ?",
    "[Nährstoffbedarf] = ?",
    "[Klimazone] = ?"};
constexpr bool IsCodeList(int code) {
    return code == kFlowerColour || code == kSoil;
}

class ConditionText {
  public:
    void Add(std::string piece, std::vector<sql::Value> args) {
        condition_.text += condition_.text.empty() ? "" : " AND ";
        condition_.text += piece;
        for (sql::Value& arg : args) {
            condition_.args.push_back(std::move(arg));
        }
    }
    PlantCondition Take() { return std::move(condition_); }

  private:
    PlantCondition condition_;
};

}  // namespace

std::optional<double> ParsePlantSize(const std::string& text) {
    std::string number = text;
    const std::size_t first = number.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    number = number.substr(first, number.find_last_not_of(" \t") - first + 1);
    for (char& c : number) {
        c = c == ',' ? '.' : c;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<PlantCondition> BuildPlantCondition(const PlantCriteria& criteria,
                                                  const PlantAnswerTexts& answers,
                                                  PlantSize* refusedSize) {
    ConditionText condition;
    if (!criteria.germanName.empty()) {
        condition.Add("[Art (deutsch)] LIKE ?", {criteria.germanName + "*"});
    } else if (!criteria.latinName.empty()) {
        condition.Add("[Art (lateinisch)] LIKE ?", {criteria.latinName + "*"});
    }
    for (int size = 0; size < kPlantSizeCount; ++size) {
        const std::string& text = criteria.sizes[static_cast<std::size_t>(size)];
        if (text.empty()) {
            continue;
        }
        const auto value = ParsePlantSize(text);
        if (!value) {
            if (refusedSize != nullptr) {
                *refusedSize = static_cast<PlantSize>(size);
            }
            return std::nullopt;
        }
        condition.Add(kSizePieces[static_cast<std::size_t>(size)], {*value});
    }
    if (criteria.frost != 0) {
        std::string group;
        std::vector<sql::Value> values;
        for (const auto& [bit, text] :
             {std::pair{kFrostHardy, &answers.yes}, std::pair{kFrostNotHardy, &answers.no},
              std::pair{kFrostPartlyHardy, &answers.partly}}) {
            if (criteria.frost & bit) {
                group += group.empty() ? "" : " OR ";
                group += "([Frosthärte] = ?)";
                values.push_back(*text);
            }
        }
        if (!group.empty()) {
            condition.Add("(" + group + ")", std::move(values));
        }
    }
    for (int property = 0; property < kPlantPropertyCount; ++property) {
        const PlantAnswer answer = criteria.properties[static_cast<std::size_t>(property)];
        if (answer != PlantAnswer::kAny) {
            condition.Add(kPropertyPieces[static_cast<std::size_t>(property)],
                          {answer == PlantAnswer::kYes ? answers.yes : answers.no});
        }
    }
    for (int month = 0; month < kPlantMonthCount; ++month) {
        if (const std::uint32_t value = criteria.months[static_cast<std::size_t>(month)]) {
            condition.Add(kMonthPieces[static_cast<std::size_t>(month)], {std::int64_t{value}});
        }
    }
    for (int code = 0; code < kPlantCodeCount; ++code) {
        const std::uint32_t value = criteria.codes[static_cast<std::size_t>(code)];
        if (value == 0) {
            continue;
        }
        sql::Value arg = IsCodeList(code)
                             ? sql::Value("*[!0-9]" + std::to_string(value) + "[!0-9]*")
                             : sql::Value(std::int64_t{value});
        condition.Add(kCodePieces[static_cast<std::size_t>(code)], {std::move(arg)});
    }
    return condition.Take();
}

std::string PlantSearchTail(const std::string& condition, std::uint32_t pictureFilter) {
    std::string where = condition;
    const char* picture = pictureFilter == kPlantsWithPicture ? "NR IN (SELECT ID FROM Images)"
                          : pictureFilter == kPlantsWithoutAnyPicture
                              ? "[rep 2DBild] IS NULL AND NR NOT IN (SELECT ID FROM Images)"
                          : pictureFilter == kPlantsWithoutPicture
                              ? "NR NOT IN (SELECT ID FROM Images)"
                              : nullptr;
    if (picture != nullptr) {
        where += where.empty() ? "" : " AND ";
        where += picture;
    }
    return " FROM Tabelle1" + (where.empty() ? std::string() : " WHERE " + where) + ";";
}

}  // namespace dbui
